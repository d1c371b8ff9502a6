// The control's composition: always 33 pixels high, times Zoom, with the two border shapes
// following its edges, each ring Zoom pixels thick.

#include "lcd/LCD.h"

namespace orv {
namespace {

constexpr float kHeightPixels = 33;

}  // namespace

void LCD::UserControl_Resize() {
  const float twips_per_pixel = GetScreen().TwipsPerPixelY();
  const auto zoom = static_cast<double>(m_Zoom);
  SetHeight(model::CheckedSingle(static_cast<double>(twips_per_pixel) * kHeightPixels * zoom));
  ShapeBorder(0).SetWidth(ScaleWidth());
  ShapeBorder(0).SetHeight(ScaleHeight());
  ShapeBorder(1).SetWidth(model::CheckedSingle(static_cast<double>(ScaleWidth()) - 2.0 * zoom));
  ShapeBorder(1).SetHeight(model::CheckedSingle(static_cast<double>(ScaleHeight()) - 2.0 * zoom));
  // At zoom 1 the rings stay as the control's definition draws them.
  if (m_Zoom == 1 && ShapeBorder(0).BorderWidth() == 1) return;
  for (Integer ring = 0; ring < 2; ++ring) {
    ShapeBorder(ring).SetBorderWidth(model::To16(m_Zoom));
    ShapeBorder(ring).SetLeft(static_cast<float>(ring * m_Zoom));
    ShapeBorder(ring).SetTop(static_cast<float>(ring * m_Zoom));
  }
}

// A new zoom makes the control its new height, and a running clock's surface its new size.
void LCD::ApplyZoom() {
  UserControl_Resize();
  if (m_hMemDC == 0) return;
  ReleaseSurface();
  MakeSurface();
}

}  // namespace orv
