/*
 * Converts twips to whole pixels or himetric, rounding through model::Round32, and turns window
 * colours into raster pixels.
 */
#include "platform/host/screen_units.h"

#include "platform/host/backend.h"
#include "platform/model/numeric.h"
#include "platform/raster/ModuleLCDComponent.h"

namespace orv::host {

std::int32_t TwipsToPixels(double twips, float twips_per_pixel) {
  return model::Round32(twips / static_cast<double>(twips_per_pixel));
}

std::int32_t TwipsToHimetric(double twips) {
  constexpr double kHimetricPerInch = 2540.0;
  return model::Round32(twips * kHimetricPerInch / kTwipsPerInch);
}

// Window colours may be system-colour references; the screen needs their RGB.
raster::Pixel ScreenPixel(ModuleLCDComponent::ColorRef color) {
  ModuleLCDComponent::ColorRef rgb = color;
  // On a nonzero result the colour goes on as it came, whatever the call left in rgb.
  if (ModuleLCDComponent::OleTranslateColor(color, 0, rgb) != 0) rgb = color;
  return raster::ToPixel(rgb);
}

}  // namespace orv::host
