// The control's composition: always 33 pixels high, with the two border shapes following its
// edges.

#include "lcd/LCD.h"

namespace orv {
namespace {

constexpr float kHeightPixels = 33;

}  // namespace

void LCD::UserControl_Resize() {
  const float twips_per_pixel = GetScreen().TwipsPerPixelY();
  SetHeight(model::CheckedSingle(static_cast<double>(twips_per_pixel) * kHeightPixels));
  ShapeBorder(0).SetWidth(ScaleWidth());
  ShapeBorder(0).SetHeight(ScaleHeight());
  ShapeBorder(1).SetWidth(model::CheckedSingle(static_cast<double>(ScaleWidth()) - 2.0));
  ShapeBorder(1).SetHeight(model::CheckedSingle(static_cast<double>(ScaleHeight()) - 2.0));
}

}  // namespace orv
