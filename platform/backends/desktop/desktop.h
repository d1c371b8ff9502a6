#pragma once
// The backend for a desktop session: the X11 backend whenever an X display is reachable,
// else the SDL2 backend when a Wayland display is named (SDL2 speaks Wayland natively).
// Built with ORVANTA_DESKTOP_SDL_ONLY (a test-only variant) it always opens the SDL2 one,
// so the same program runs its window tests on either.

#include <memory>
#include <string>

#include "platform/backends/common/program.h"
#include "platform/host/backend.h"

namespace orv::backends {

// Throws std::runtime_error with a one-line reason when no display can be opened.
// The program's name prefixes what the SDL2 backend prints when its display is lost; its
// name and class are its windows' WM_CLASS.
std::unique_ptr<host::Backend> OpenDesktopBackend(const ProgramIdentity& program);

}  // namespace orv::backends
