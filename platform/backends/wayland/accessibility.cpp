// The accessibility bridge on Wayland. A client is not told where its window is on the
// screen, so the bridge gives positions within the window.

#include "platform/a11y/atspi.h"
#include "platform/backends/wayland/wayland_backend.h"

namespace orv::backends {

std::unique_ptr<host::AccessibilityBridge> WaylandBackend::OpenAccessibility(
    host::AccessibleHost& host) {
  return a11y::OpenAtSpi(host, *this, program_.name, {});
}

}  // namespace orv::backends
