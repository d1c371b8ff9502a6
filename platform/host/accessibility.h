#pragma once
// The seam between the host and an accessibility bridge (platform/a11y/): what the host tells
// a bridge of its windows and controls, what a bridge may ask of it, and how the bridge's
// connection joins the one loop. A backend opens the bridge (Backend::OpenAccessibility) only
// where the desktop says assistive technology runs; otherwise none exists and nothing of it
// costs anything.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/accessibility_bridge.h"
#include "platform/host/backend.h"

namespace orv::host {

struct AccessibleControl {
  std::string name;  // "LCD1"
  std::string text;  // what it shows, as text
  std::string accessible_name;  // empty: the text names it
  std::string description;
  PixelRect rect;    // in the window's client pixels
  bool enabled = true;
};

struct AccessibleWindow {
  WindowId id = 0;
  std::string caption;
  std::int32_t client_width = 0, client_height = 0;
  std::vector<AccessibleControl> controls;
};

// What a bridge may ask of the host, on the loop's thread, between handlers.
class AccessibleHost {
 public:
  virtual std::vector<AccessibleWindow> AccessibleWindows() const = 0;
  // The control's click, as a left press and release on it would (nothing when disabled).
  virtual void ClickControl(WindowId window, std::size_t control) = 0;

 protected:
  ~AccessibleHost() = default;
};

}  // namespace orv::host
