#pragma once
// The backend for a desktop session: the X11 backend whenever an X display is reachable,
// else the Wayland backend when a Wayland display is named.

#include <memory>
#include <string>

#include "platform/backends/common/program.h"
#include "platform/host/backend.h"

namespace orv::backends {

// Throws std::runtime_error with a one-line reason when no display can be opened.
// Its name and class are its X11 windows' WM_CLASS; its app id is its Wayland windows'.
std::unique_ptr<host::Backend> OpenDesktopBackend(const ProgramIdentity& program);

}  // namespace orv::backends
