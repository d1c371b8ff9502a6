#pragma once
// A window mapped with its first picture in place. An unmapped window keeps none of what is
// drawn into it, so the picture becomes the window's background before the map: the server
// paints it as part of the map, and no unpainted window is ever on screen.

#include <X11/Xlib.h>

struct SDL_Surface;

namespace orv::backends::sdl {

// False when the surface's format is not the window's (the window then maps as it is and
// paints at its first expose).
bool SetBackgroundPicture(Display* display, ::Window window, const SDL_Surface& picture);
// After the map: later exposures are painted from the client's pixels, not a stale picture.
void ClearBackgroundPicture(Display* display, ::Window window);

}  // namespace orv::backends::sdl
