/*
 * Hands the shared chooser a function that constructs the Wayland backend, so that backend is
 * built only if the chooser calls the function.
 */
#include "platform/backends/desktop/desktop.h"

#include "platform/backends/desktop/choice.h"
#include "platform/backends/wayland/wayland_backend.h"

namespace orv::backends {
namespace {

std::unique_ptr<host::Backend> OpenWayland(const ProgramIdentity& program) {
  return std::make_unique<WaylandBackend>(program);
}

}  // namespace

// Both backends linked in.
std::unique_ptr<host::Backend> OpenDesktopBackend(const ProgramIdentity& program) {
  return ChooseDesktopBackend(program, OpenWayland);
}

}  // namespace orv::backends
