/*
 * Reads DISPLAY and WAYLAND_DISPLAY to decide what to try, and takes a std::runtime_error from the
 * X11 constructor as the signal to fall back.
 */
#include "platform/backends/desktop/choice.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/backends/x11/x11_backend.h"

namespace orv::backends {
namespace {

bool Set(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to an empty value counts as unset.
  return value != nullptr && *value != '\0';
}

}  // namespace

std::unique_ptr<host::Backend> ChooseDesktopBackend(const ProgramIdentity& program,
                                                    WaylandOpener open_wayland) {
  if (!Set("DISPLAY") && Set("WAYLAND_DISPLAY")) return open_wayland(program);
  try {
    return std::make_unique<X11Backend>(program);
  } catch (const std::runtime_error&) {
    // With no Wayland display named, the X11 failure itself reaches the caller.
    if (!Set("WAYLAND_DISPLAY")) throw;
  }
  // An X display is named but cannot be reached.
  return open_wayland(program);
}

}  // namespace orv::backends
