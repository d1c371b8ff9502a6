#pragma once
// The drawing functions the control uses, and nothing else. Handles and colours are 32-bit;
// coordinates and sizes are signed 32-bit. Where a colour's high byte is not 0 (the renderer
// may pass -1 on), a drawing call uses its low 24 bits. A context of 0, a stale handle or a
// handle of the wrong kind makes a call draw nothing and fail: it returns 0 (SetPixel -1).

#include "platform/raster/types.h"

namespace ModuleLCDComponent {

// Copies a block from hSrcDC at (xSrc, ySrc) to hDestDC at (x, y), clipped at both ends: a
// block partly outside the source lands correspondingly shifted. The two may be one context.
// Only SRCCOPY is supported (anything else returns 0); a width or height of 0 or less copies
// nothing and succeeds. Nonzero on success.
Long BitBlt(Handle hDestDC, Long x, Long y, Long nWidth, Long nHeight, Handle hSrcDC, Long xSrc,
            Long ySrc, Long dwRop);

// A bitmap in the display's format, its pixels black, compatible with hdc (0 for the screen,
// or any live context); 0 on failure (including a size of 0 or less, or too large to
// allocate).
Handle CreateCompatibleBitmap(Handle hdc, Long nWidth, Long nHeight);

// A memory context with the shared 1 x 1 default bitmap and the default (white) brush
// selected; hdc may be 0 (the screen).
Handle CreateCompatibleDC(Handle hdc);

Handle CreateSolidBrush(ColorRef crColor);

// Frees a memory context; the bitmap selected into it becomes free to delete.
// A context owned by the host cannot be deleted. Nonzero on success.
Long DeleteDC(Handle hdc);

// Frees a brush or a bitmap; nonzero on success. An object still selected into a context is
// not deleted (0). The default bitmap and brush are never deleted, but the call succeeds.
Long DeleteObject(Handle hObject);

// Selects a bitmap or brush into a context and returns the object of that kind it displaced
// (at first the default bitmap or brush). A bitmap sits in one context at a time, and never
// in a host-bound one: selecting it there returns 0.
Handle SelectObject(Handle hdc, Handle hObject);

// Paints one pixel; returns the colour set (its low 24 bits), or -1 when nothing was painted.
ColorRef SetPixel(Handle hdc, Long x, Long y, ColorRef crColor);

// Paints left <= x < right, top <= y < bottom with the brush's colour, clipped to the
// context's surface. Nonzero on success, an empty or inverted rectangle included.
Long FillRect(Handle hdc, const RECT& lpRect, Handle hBrush);

// Stores the four values. Nonzero.
Long SetRect(RECT& lpRect, Long X1, Long Y1, Long X2, Long Y2);

// A plain colour (high byte 0) is returned as it is; a system colour (high byte 0x80, low byte
// an index, nothing between) through the system-colour table. Returns 0 on success, nonzero
// on failure (an index outside the table, any other high byte, a palette other than 0), and
// then leaves pccolorref as it was.
Long OleTranslateColor(ColorRef OLE_COLOR, Handle hPalette, ColorRef& pccolorref);

}  // namespace ModuleLCDComponent
