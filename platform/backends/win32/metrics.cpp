// The screen as the host measures it: twips per pixel from the system's logical DPI.

#include <windows.h>

#include "platform/backends/win32/win32_backend.h"

namespace orv::backends {

host::ScreenMetrics Win32Backend::Metrics() {
  host::ScreenMetrics m;
  HDC screen = GetDC(nullptr);
  const int dpi_x = GetDeviceCaps(screen, LOGPIXELSX);
  const int dpi_y = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  m.twips_per_pixel_x = host::TwipsPerPixelAt(static_cast<float>(dpi_x));
  m.twips_per_pixel_y = host::TwipsPerPixelAt(static_cast<float>(dpi_y));
  m.width = GetSystemMetrics(SM_CXSCREEN);
  m.height = GetSystemMetrics(SM_CYSCREEN);
  return m;
}

}  // namespace orv::backends
