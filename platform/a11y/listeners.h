#pragma once
// Who listens to which events, as the registry tells it (GetRegisteredEvents, then its
// EventListenerRegistered and EventListenerDeregistered signals), so an event nobody listens
// to is never sent.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::a11y {

class Listeners {
 public:
  void Add(std::string bus, std::string event);
  void Remove(std::string_view bus, std::string_view event);
  void Clear() { listeners_.clear(); }

  // Whether anyone listens to the event ("object:text-changed:insert"). A listener's event
  // names a class, a kind and a detail, each optional ("object:", "object:text-changed"),
  // and clients spell them either way ("Object:TextChanged:insert").
  bool Wanted(std::string_view event) const;

 private:
  std::vector<std::pair<std::string, std::string>> listeners_;
};

}  // namespace orv::a11y
