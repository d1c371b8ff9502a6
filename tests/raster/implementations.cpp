/*
 * Fills one table of function pointers per drawing implementation, so that the same cases can run
 * against each. The raster layer is listed on every platform; on Windows the GDI functions follow
 * it, with a display context built here. A display context goes back to the table that made it,
 * since each table has its own way of ending one.
 */
#include "tests/raster/implementations.h"

#include "platform/raster/ModuleLCDComponent.h"

#ifdef _WIN32
#include "platform/raster/gdi/gdi.h"

#include <windows.h>
#endif

namespace orv::raster::test {

namespace M = ModuleLCDComponent;

const Drawing& Ours() {
  static const Drawing ours{
      "Ours", M::BitBlt, M::CreateCompatibleBitmap, M::CreateCompatibleDC, M::CreateSolidBrush,
      M::DeleteDC, M::DeleteObject, M::SelectObject, M::SetPixel, M::FillRect, M::SetRect,
      M::OleTranslateColor,
      [] { return Handle{0}; },
      [](Handle) {},
      [](Handle dc, Long x, Long y) { return SurfaceOf(dc)->at(x, y); },
      SystemColor,
  };
  return ours;
}

#ifdef _WIN32
namespace {

// Widening through intptr_t sign-extends a negative Handle, which undoes the narrowing at the end
// of MakeDisplayContext.
HDC ToHdc(Handle h) { return reinterpret_cast<HDC>(static_cast<std::intptr_t>(h)); }

// A memory context with a 32-bit DIB section selected, as the host makes a control's hDC.
Handle MakeDisplayContext() {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = 8;
  // A negative height makes the rows run top-down, so y = 0 is the first row in memory.
  info.bmiHeader.biHeight = -8;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, dib);
  return static_cast<Handle>(reinterpret_cast<std::intptr_t>(dc));
}

void ReleaseDisplayContext(Handle h) {
  HDC dc = ToHdc(h);
  // Asked for before DeleteDC, because the context is the only record of which DIB section it
  // holds.
  HGDIOBJ dib = GetCurrentObject(dc, OBJ_BITMAP);
  DeleteDC(dc);  // lets go of the DIB section
  DeleteObject(dib);
}

const Drawing& Platform() {
  static const Drawing platform{
      "Platform", gdi::BitBlt, gdi::CreateCompatibleBitmap, gdi::CreateCompatibleDC,
      gdi::CreateSolidBrush, gdi::DeleteDC, gdi::DeleteObject, gdi::SelectObject, gdi::SetPixel,
      gdi::FillRect, gdi::SetRect, gdi::OleTranslateColor,
      MakeDisplayContext,
      ReleaseDisplayContext,
      [](Handle dc, Long x, Long y) {
        // GetPixel answers 0x00BBGGRR; ToPixel turns that into the 0x00RRGGBB that PixelAt
        // promises.
        return ToPixel(static_cast<ColorRef>(GetPixel(ToHdc(dc), x, y)));
      },
      [](int index) { return static_cast<ColorRef>(GetSysColor(index)); },
  };
  return platform;
}

}  // namespace
#endif

std::vector<const Drawing*> Implementations() {
#ifdef _WIN32
  return {&Ours(), &Platform()};
#else
  return {&Ours()};
#endif
}

}  // namespace orv::raster::test
