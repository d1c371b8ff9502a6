#pragma once
// A backend's windows by the ids it gives the host: ids count up from 1 and are never reused.

#include <map>
#include <utility>

#include "platform/host/backend.h"

namespace orv::backends {

template <typename Window>
class WindowTable {
 public:
  host::WindowId Add(Window window) {
    const host::WindowId id = next_id_++;
    windows_.emplace(id, std::move(window));
    return id;
  }
  // The id the next Add gives, for a window that must know its id when it is made.
  host::WindowId NextId() const { return next_id_; }
  // The window of that id, or nullptr once it was removed (or never was).
  Window* Get(host::WindowId id) {
    const auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
  }
  const Window* Get(host::WindowId id) const {
    const auto it = windows_.find(id);
    return it == windows_.end() ? nullptr : &it->second;
  }
  // Throws std::out_of_range for an id it never gave.
  Window& at(host::WindowId id) { return windows_.at(id); }
  const Window& at(host::WindowId id) const { return windows_.at(id); }
  void Remove(host::WindowId id) { windows_.erase(id); }
  void Clear() { windows_.clear(); }

  // The first window `is` holds true of, and its id; nullptr when none.
  template <typename Predicate>
  Window* Find(Predicate is, host::WindowId* id) {
    for (auto& [key, window] : windows_) {
      if (is(window)) {
        *id = key;
        return &window;
      }
    }
    return nullptr;
  }

  // In the order of their ids.
  const std::map<host::WindowId, Window>& all() const { return windows_; }
  auto begin() { return windows_.begin(); }
  auto end() { return windows_.end(); }

 private:
  std::map<host::WindowId, Window> windows_;
  host::WindowId next_id_ = 1;
};

}  // namespace orv::backends
