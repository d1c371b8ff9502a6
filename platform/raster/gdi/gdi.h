#pragma once
// The eleven drawing functions as the platform provides them (gdi32, user32, oleaut32), with
// the signatures of ModuleLCDComponent: 32-bit handles, sign-extended to the platform's, as it
// guarantees that its handles fit 32 bits. Windows only. module.cpp binds ModuleLCDComponent
// to these in the Windows program; tests call both these and our layer side by side.

#include "platform/raster/types.h"

namespace orv::gdi {

using ModuleLCDComponent::ColorRef;
using ModuleLCDComponent::Handle;
using ModuleLCDComponent::Long;
using ModuleLCDComponent::RECT;

Long BitBlt(Handle hDestDC, Long x, Long y, Long nWidth, Long nHeight, Handle hSrcDC, Long xSrc,
            Long ySrc, Long dwRop);
Handle CreateCompatibleBitmap(Handle hdc, Long nWidth, Long nHeight);
Handle CreateCompatibleDC(Handle hdc);
Handle CreateSolidBrush(ColorRef crColor);
Long DeleteDC(Handle hdc);
Long DeleteObject(Handle hObject);
Handle SelectObject(Handle hdc, Handle hObject);
ColorRef SetPixel(Handle hdc, Long x, Long y, ColorRef crColor);
Long FillRect(Handle hdc, const RECT& lpRect, Handle hBrush);
Long SetRect(RECT& lpRect, Long X1, Long Y1, Long X2, Long Y2);
Long OleTranslateColor(ColorRef OLE_COLOR, Handle hPalette, ColorRef& pccolorref);

}  // namespace orv::gdi
