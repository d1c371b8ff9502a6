/*
 * Hands out stored twips-per-pixel metrics; both reads first pass the seam's fault check with no
 * control.
 */
#include "platform/host/screen.h"

#include "platform/host/seam.h"

namespace orv::host {

float Screen::TwipsPerPixelY() const {
  CheckFault(nullptr, "TwipsPerPixelY");
  return metrics_.twips_per_pixel_y;
}

float Screen::TwipsPerPixelX() const {
  CheckFault(nullptr, "TwipsPerPixelX");
  return metrics_.twips_per_pixel_x;
}

}  // namespace orv::host
