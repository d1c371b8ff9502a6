#include "platform/backends/desktop/desktop.h"

#include "platform/backends/desktop/choice.h"
#include "platform/backends/wayland/wayland_backend.h"

namespace orv::backends {

// Both backends linked in.
std::unique_ptr<host::Backend> OpenDesktopBackend(const ProgramIdentity& program) {
  return ChooseDesktopBackend(program, [](const ProgramIdentity& p) -> std::unique_ptr<host::Backend> {
    return std::make_unique<WaylandBackend>(p);
  });
}

}  // namespace orv::backends
