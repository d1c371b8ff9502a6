#pragma once
// Close requests a backend owes the host (a stop signal asks for every window), each window
// once, handed out in order.

#include <algorithm>
#include <deque>
#include <optional>

#include "platform/host/backend.h"

namespace orv::backends {

class CloseQueue {
 public:
  void Add(host::WindowId id) {
    if (std::find(pending_.begin(), pending_.end(), id) == pending_.end()) pending_.push_back(id);
  }
  template <typename Table>
  void AddAll(const Table& windows) {
    for (const auto& [id, window] : windows.all()) Add(id);
  }
  // The window closed: nothing is owed for it any more.
  void Forget(host::WindowId id) { std::erase(pending_, id); }
  std::optional<host::CloseRequest> Take() {
    if (pending_.empty()) return std::nullopt;
    const host::WindowId id = pending_.front();
    pending_.pop_front();
    return host::CloseRequest{id};
  }

 private:
  std::deque<host::WindowId> pending_;
};

}  // namespace orv::backends
