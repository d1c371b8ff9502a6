#pragma once
// The screen's density as twips per pixel.

#include <X11/Xlib.h>

#include <optional>

namespace orv::backends::sdl {

struct Dpi {
  float horizontal = 0.0f;
  float vertical = 0.0f;
};

// The X server's own resolution of the screen `window` is on, from the size it keeps in
// millimetres: what Xvfb -dpi and xrandr --dpi set, and what X clients take as the screen's
// DPI. (SDL's figure comes from the monitor, RandR outputs, which Xvfb reports without a
// size, so it is only a fallback; and SDL may put the window on another screen than the
// default one DISPLAY names, ":0.1".)
std::optional<Dpi> X11WindowScreenDpi(Display* display, ::Window window);

}  // namespace orv::backends::sdl
