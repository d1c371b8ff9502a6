#pragma once
// The drawing functions the control uses, and nothing else. Handles and colours are 32-bit;
// coordinates and sizes are signed 32-bit. Where a colour's high byte is not 0 (the renderer
// may pass -1 on), a drawing call uses its low 24 bits. A context of 0, a stale handle or a
// handle of the wrong kind makes a call draw nothing and return 0.

#include "platform/raster/types.h"

namespace ModuleLCDComponent {

// Copies a block from hSrcDC at (xSrc, ySrc) to hDestDC at (x, y), clipped at both ends.
// Only SRCCOPY is supported; width or height of 0 or less copies nothing. Nonzero on success.
Long BitBlt(Handle hDestDC, Long x, Long y, Long nWidth, Long nHeight, Handle hSrcDC, Long xSrc,
            Long ySrc, Long dwRop);

// A bitmap in the display's format, compatible with hdc; 0 on failure (including a size of
// 0 or less, or too large to allocate).
Handle CreateCompatibleBitmap(Handle hdc, Long nWidth, Long nHeight);

// A memory context with a 1 x 1 default bitmap selected; hdc may be 0 (the screen).
Handle CreateCompatibleDC(Handle hdc);

Handle CreateSolidBrush(ColorRef crColor);

// Frees a memory context; the bitmap selected into it becomes free to delete.
// A context owned by the host cannot be deleted. Nonzero on success.
Long DeleteDC(Handle hdc);

// Frees a brush or a bitmap. A bitmap still selected into a context is not deleted.
Long DeleteObject(Handle hObject);

// Selects a bitmap or brush into a context and returns the object of that kind it displaced.
Handle SelectObject(Handle hdc, Handle hObject);

// Paints one pixel; returns the colour set, or -1 when nothing was painted.
ColorRef SetPixel(Handle hdc, Long x, Long y, ColorRef crColor);

// Paints left <= x < right, top <= y < bottom with the brush's colour. Nonzero on success.
Long FillRect(Handle hdc, const RECT& lpRect, Handle hBrush);

// Stores the four values. Nonzero.
Long SetRect(RECT& lpRect, Long X1, Long Y1, Long X2, Long Y2);

// A plain colour (high byte 0) is returned as it is; a system colour (high byte 0x80, low byte
// an index) through the system-colour table. Returns 0 on success, nonzero on failure.
Long OleTranslateColor(ColorRef OLE_COLOR, Handle hPalette, ColorRef& pccolorref);

}  // namespace ModuleLCDComponent
