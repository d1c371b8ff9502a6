#pragma once
// The backend for a desktop session: the X11 backend whenever an X display is reachable,
// else the SDL2 backend when a Wayland display is named (SDL2 speaks Wayland natively).
// Built with ORVANTA_DESKTOP_SDL_ONLY (a test-only variant) it always opens the SDL2 one,
// so the same program runs its window tests on either.

#include <memory>
#include <string>

#include "platform/host/backend.h"

namespace orv::backends {

// Throws std::runtime_error with a one-line reason when no display can be opened.
// `program` prefixes what the SDL2 backend prints when its display is lost.
std::unique_ptr<host::Backend> OpenDesktopBackend(const std::string& program);

}  // namespace orv::backends
