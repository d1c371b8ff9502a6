#pragma once
// An accessibility bridge as the loop runs it: its descriptor joins the wait beside the
// display's, its deadline the timers', and it runs between handlers (accessibility.h has
// what it reads of the host).

#include <chrono>
#include <optional>

namespace orv::host {

class AccessibilityBridge {
 public:
  virtual ~AccessibilityBridge() = default;
  // The descriptor the loop waits on beside the display's, and for what (poll's POLLIN,
  // POLLOUT); -1 once the bridge has nothing to wait for.
  virtual int fd() const = 0;
  virtual short events() const = 0;
  // When the bridge must run again though nothing came (its own timeouts, an event held
  // back to keep to one a second).
  virtual std::optional<std::chrono::steady_clock::time_point> Deadline() const = 0;
  // Reads and answers what came, and tells listeners what changed; never blocks.
  virtual void Process() = 0;
};

}  // namespace orv::host
