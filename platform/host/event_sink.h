#pragma once
// Handlers found by name, "<Object>_<Event>", matched regardless of case: how a window or a
// control's code is reached by the host and by a control's RaiseEvent.

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::host {

class EventSink {
 public:
  virtual ~EventSink() = default;
  // Runs the handler bound to handler_name; false when none is bound.
  bool CallHandler(std::string_view handler_name);

 protected:
  void Bind(std::string handler_name, std::function<void()> handler);

 private:
  std::vector<std::pair<std::string, std::function<void()>>> handlers_;
};

}  // namespace orv::host
