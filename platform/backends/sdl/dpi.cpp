/*
 * Computes dots per inch, across and down, from an X11 screen's size in pixels and millimetres.
 */
#include "platform/backends/sdl/dpi.h"

#include <X11/Xlib.h>

namespace orv::backends::sdl {

std::optional<Dpi> X11WindowScreenDpi(Display* display, ::Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0 || attributes.screen == nullptr) {
    return std::nullopt;
  }
  const Screen* screen = attributes.screen;
  const int width = WidthOfScreen(screen);
  const int width_mm = WidthMMOfScreen(screen);
  const int height = HeightOfScreen(screen);
  const int height_mm = HeightMMOfScreen(screen);
  // A zero millimetre size would divide by zero below.
  if (width <= 0 || width_mm <= 0 || height <= 0 || height_mm <= 0) return std::nullopt;
  // An inch is 25.4 mm: 1920 pixels over 508 mm give 96.
  return Dpi{static_cast<float>(width) * 25.4f / static_cast<float>(width_mm),
             static_cast<float>(height) * 25.4f / static_cast<float>(height_mm)};
}

}  // namespace orv::backends::sdl
