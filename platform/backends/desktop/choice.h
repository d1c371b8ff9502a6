#pragma once
// The choice between the X11 and the Wayland backend, for both ways of reaching the Wayland
// one: linked in (desktop.cpp, orv_desktop) or loaded as a module (wayland_module.cpp, the
// program's).

#include <memory>

#include "platform/backends/common/program.h"
#include "platform/host/backend.h"

namespace orv::backends {

using WaylandOpener = std::unique_ptr<host::Backend> (*)(const ProgramIdentity& program);

// The X11 backend whenever an X display is reachable, else `open_wayland`'s where a Wayland
// display is named; throws std::runtime_error with a one-line reason when neither opens.
std::unique_ptr<host::Backend> ChooseDesktopBackend(const ProgramIdentity& program,
                                                    WaylandOpener open_wayland);

}  // namespace orv::backends
