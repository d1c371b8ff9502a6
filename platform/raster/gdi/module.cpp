// On Windows the control draws with the platform's own functions.

#include "platform/raster/ModuleLCDComponent.h"
#include "platform/raster/gdi/gdi.h"
#include "platform/raster/raster.h"

namespace ModuleLCDComponent {
namespace {

// A creation that failed is one the host must hear of: a frame drawn without it may not be
// taken as the frame to repeat.
Handle Counted(Handle made) {
  if (made == 0) orv::raster::NoteFailedCreation();
  return made;
}

}  // namespace

Long BitBlt(Handle hDestDC, Long x, Long y, Long nWidth, Long nHeight, Handle hSrcDC, Long xSrc,
            Long ySrc, Long dwRop) {
  return orv::gdi::BitBlt(hDestDC, x, y, nWidth, nHeight, hSrcDC, xSrc, ySrc, dwRop);
}
Handle CreateCompatibleBitmap(Handle hdc, Long nWidth, Long nHeight) {
  return Counted(orv::gdi::CreateCompatibleBitmap(hdc, nWidth, nHeight));
}
Handle CreateCompatibleDC(Handle hdc) { return Counted(orv::gdi::CreateCompatibleDC(hdc)); }
Handle CreateSolidBrush(ColorRef crColor) { return Counted(orv::gdi::CreateSolidBrush(crColor)); }
Long DeleteDC(Handle hdc) { return orv::gdi::DeleteDC(hdc); }
Long DeleteObject(Handle hObject) { return orv::gdi::DeleteObject(hObject); }
Handle SelectObject(Handle hdc, Handle hObject) { return orv::gdi::SelectObject(hdc, hObject); }
ColorRef SetPixel(Handle hdc, Long x, Long y, ColorRef crColor) {
  return orv::gdi::SetPixel(hdc, x, y, crColor);
}
Long FillRect(Handle hdc, const RECT& lpRect, Handle hBrush) {
  return orv::gdi::FillRect(hdc, lpRect, hBrush);
}
Long SetRect(RECT& lpRect, Long X1, Long Y1, Long X2, Long Y2) {
  return orv::gdi::SetRect(lpRect, X1, Y1, X2, Y2);
}
Long OleTranslateColor(ColorRef OLE_COLOR, Handle hPalette, ColorRef& pccolorref) {
  return orv::gdi::OleTranslateColor(OLE_COLOR, hPalette, pccolorref);
}

}  // namespace ModuleLCDComponent
