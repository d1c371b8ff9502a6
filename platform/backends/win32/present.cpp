// Putting the composed picture on screen: the changed rows go straight to the window's
// context; the whole picture is kept for WM_PAINT, in the memory the host composes into.

#include <windows.h>

#include <algorithm>

#include "platform/backends/win32/win32_backend.h"

namespace orv::backends {

raster::Pixel* Win32Backend::LendPixels(host::WindowId window) {
  Window* const found = windows_.Get(window);
  return found == nullptr || found->hwnd == nullptr ? nullptr : found->shown.data();
}

void Win32Backend::Present(host::WindowId window, const host::ClientPicture& pixels,
                           host::PixelRect changed) {
  Window* const found = windows_.Get(window);
  if (found == nullptr || found->hwnd == nullptr) return;
  Window& w = *found;
  if (pixels.width != w.width || pixels.height != w.height) return;
  if (pixels.pixels != w.shown.data()) {  // (lent, the host composed it there)
    std::copy_n(pixels.pixels, w.shown.size(), w.shown.begin());
  }
  w.presented = true;

  const std::int32_t x0 = std::max(changed.x, 0), y0 = std::max(changed.y, 0);
  const std::int32_t x1 = std::min(changed.x + changed.width, w.width);
  const std::int32_t y1 = std::min(changed.y + changed.height, w.height);
  if (x0 >= x1 || y0 >= y1) return;
  // The changed rows as a top-down image of their own, whole rows wide.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w.width;
  info.bmiHeader.biHeight = -(y1 - y0);
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  HDC dc = GetDC(w.hwnd);
  SetDIBitsToDevice(dc, x0, y0, static_cast<DWORD>(x1 - x0), static_cast<DWORD>(y1 - y0), x0, 0,
                    0, static_cast<UINT>(y1 - y0),
                    w.shown.data() + static_cast<std::size_t>(y0) * static_cast<std::size_t>(w.width),
                    &info, DIB_RGB_COLORS);
  ReleaseDC(w.hwnd, dc);
}

}  // namespace orv::backends
