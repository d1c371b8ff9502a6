#pragma once
// The drawing functions of one implementation, so that one table of cases runs on each: our
// raster layer everywhere, and on Windows the platform's own functions beside it.

#include <string>
#include <vector>

#include "platform/raster/raster.h"
#include "platform/raster/types.h"

namespace orv::raster::test {

using ModuleLCDComponent::ColorRef;
using ModuleLCDComponent::Handle;
using ModuleLCDComponent::Long;
using ModuleLCDComponent::RECT;

struct Drawing {
  const char* name;  // "Ours", "Platform"
  Long (*BitBlt)(Handle, Long, Long, Long, Long, Handle, Long, Long, Long);
  Handle (*CreateCompatibleBitmap)(Handle, Long, Long);
  Handle (*CreateCompatibleDC)(Handle);
  Handle (*CreateSolidBrush)(ColorRef);
  Long (*DeleteDC)(Handle);
  Long (*DeleteObject)(Handle);
  Handle (*SelectObject)(Handle, Handle);
  ColorRef (*SetPixel)(Handle, Long, Long, ColorRef);
  Long (*FillRect)(Handle, const RECT&, Handle);
  Long (*SetRect)(RECT&, Long, Long, Long, Long);
  Long (*OleTranslateColor)(ColorRef, Handle, ColorRef&);

  // A context like the control's hDC, that bitmaps are made compatible with (for ours the
  // screen, 0; for the platform a memory context holding a 32-bit DIB section), and its end.
  Handle (*DisplayContext)();
  void (*ReleaseDisplayContext)(Handle);
  // The pixel at (x, y) of the bitmap selected into a memory context, 0x00RRGGBB.
  Pixel (*PixelAt)(Handle dc, Long x, Long y);
  // The system colour table OleTranslateColor reads, 0x00BBGGRR.
  ColorRef (*SystemColour)(int index);
};

const Drawing& Ours();
// Ours, and on Windows the platform's.
std::vector<const Drawing*> Implementations();

}  // namespace orv::raster::test
