/*
 * Picks the X11 or Wayland backend from DISPLAY and WAYLAND_DISPLAY, trying X11 first unless
 * Wayland's variable alone is set.
 */
#include "platform/backends/desktop/desktop.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/backends/wayland/wayland_backend.h"
#include "platform/backends/x11/x11_backend.h"

namespace orv::backends {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<host::Backend> OpenDesktopBackend(const ProgramIdentity& program) {
  if (!Set("DISPLAY") && Set("WAYLAND_DISPLAY")) return std::make_unique<WaylandBackend>(program);
  try {
    return std::make_unique<X11Backend>(program);
  } catch (const std::runtime_error&) {
    // With no Wayland display to fall back on, the X11 backend's own error reaches the caller,
    // even when neither variable is set.
    if (!Set("WAYLAND_DISPLAY")) throw;
  }
  // An X display is named but cannot be reached.
  return std::make_unique<WaylandBackend>(program);
}

}  // namespace orv::backends
