#pragma once
// Twips and colours as the screen takes them.

#include <cstdint>

#include "platform/raster/raster.h"

namespace orv::host {

// A position or size in twips as whole pixels, half to even; Failure(kOverflow) past 32 bits.
std::int32_t TwipsToPixels(double twips, float twips_per_pixel);

// A size in twips as the whole hundredths of a millimetre (himetric) it measures.
std::int32_t TwipsToHimetric(double twips);

// A colour as the screen shows it: system-colour references resolved to their RGB.
raster::Pixel ScreenPixel(ModuleLCDComponent::ColorRef color);

// A window's background: the system's button-face colour.
inline constexpr auto kWindowBackground = static_cast<ModuleLCDComponent::ColorRef>(0x8000000Fu);

}  // namespace orv::host
