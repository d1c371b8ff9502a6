/*
 * Forwards each drawing call to the Windows function of the same name, converting handles, colours
 * and rectangles on the way in and results on the way out; it keeps no state between calls.
 */
#include "platform/raster/gdi/gdi.h"

#include <windows.h>
#include <olectl.h>

#include <cstdint>

namespace orv::gdi {

namespace {

template <typename H>
H To(Handle h) {
  // Widening the signed value first copies its sign into the upper half: in a 64-bit build -2
  // becomes 0xFFFFFFFFFFFFFFFE, where an unsigned step would give 0x00000000FFFFFFFE.
  return reinterpret_cast<H>(static_cast<std::intptr_t>(h));
}
// Keeps the low 32 bits, so a null handle comes back as 0.
Handle From(const void* h) { return static_cast<Handle>(reinterpret_cast<std::intptr_t>(h)); }
COLORREF Color(ColorRef c) { return static_cast<COLORREF>(c); }

}  // namespace

Long BitBlt(Handle hDestDC, Long x, Long y, Long nWidth, Long nHeight, Handle hSrcDC, Long xSrc,
            Long ySrc, Long dwRop) {
  // The leading :: picks the global function; without it the name finds this wrapper.
  return ::BitBlt(To<HDC>(hDestDC), x, y, nWidth, nHeight, To<HDC>(hSrcDC), xSrc, ySrc,
                  static_cast<DWORD>(dwRop));
}

Handle CreateCompatibleBitmap(Handle hdc, Long nWidth, Long nHeight) {
  return From(::CreateCompatibleBitmap(To<HDC>(hdc), nWidth, nHeight));
}

Handle CreateCompatibleDC(Handle hdc) { return From(::CreateCompatibleDC(To<HDC>(hdc))); }

Handle CreateSolidBrush(ColorRef crColor) { return From(::CreateSolidBrush(Color(crColor))); }

Long DeleteDC(Handle hdc) { return ::DeleteDC(To<HDC>(hdc)); }

Long DeleteObject(Handle hObject) { return ::DeleteObject(To<HGDIOBJ>(hObject)); }

Handle SelectObject(Handle hdc, Handle hObject) {
  return From(::SelectObject(To<HDC>(hdc), To<HGDIOBJ>(hObject)));
}

ColorRef SetPixel(Handle hdc, Long x, Long y, ColorRef crColor) {
  // On failure CLR_INVALID, 0xFFFFFFFF, comes out as -1.
  return static_cast<ColorRef>(::SetPixel(To<HDC>(hdc), x, y, Color(crColor)));
}

Long FillRect(Handle hdc, const RECT& lpRect, Handle hBrush) {
  const ::RECT r{lpRect.Left, lpRect.Top, lpRect.Right, lpRect.Bottom};
  return ::FillRect(To<HDC>(hdc), &r, To<HBRUSH>(hBrush));
}

Long SetRect(RECT& lpRect, Long X1, Long Y1, Long X2, Long Y2) {
  ::RECT r{};
  const Long result = ::SetRect(&r, X1, Y1, X2, Y2);
  lpRect = RECT{r.left, r.top, r.right, r.bottom};
  return result;
}

Long OleTranslateColor(ColorRef OLE_COLOR, Handle hPalette, ColorRef& pccolorref) {
  COLORREF rgb = static_cast<COLORREF>(pccolorref);
  const HRESULT hr =
      ::OleTranslateColor(static_cast<::OLE_COLOR>(OLE_COLOR), To<HPALETTE>(hPalette), &rgb);
  // Any other result leaves the caller's colour as it was.
  if (hr == S_OK) pccolorref = static_cast<ColorRef>(rgb);
  return static_cast<Long>(hr);
}

}  // namespace orv::gdi
