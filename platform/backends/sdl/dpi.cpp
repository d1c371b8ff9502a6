#include "platform/backends/sdl/dpi.h"

#include <X11/Xlib.h>

#include <cmath>

namespace orv::backends::sdl {

float TwipsPerPixel(float dpi) {
  if (!(dpi >= 1.0f) || !std::isfinite(dpi)) return 15.0f;
  return 1440.0f / std::round(dpi);
}

std::optional<Dpi> X11ScreenDpi() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  const int screen = XDefaultScreen(display);
  const int width = XDisplayWidth(display, screen);
  const int width_mm = XDisplayWidthMM(display, screen);
  const int height = XDisplayHeight(display, screen);
  const int height_mm = XDisplayHeightMM(display, screen);
  XCloseDisplay(display);
  if (width <= 0 || width_mm <= 0 || height <= 0 || height_mm <= 0) return std::nullopt;
  return Dpi{static_cast<float>(width) * 25.4f / static_cast<float>(width_mm),
             static_cast<float>(height) * 25.4f / static_cast<float>(height_mm)};
}

}  // namespace orv::backends::sdl
