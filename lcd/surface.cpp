// The off-screen surface and the run state: Show makes the surface and starts the timer,
// Clear stops the timer and frees the surface.

#include "lcd/LCD.h"
#include "platform/raster/ModuleLCDComponent.h"

namespace orv {

using namespace ModuleLCDComponent;

void LCD::Show() {
  if (TimerLCD().Enabled() != model::kFalse || m_hMemDC != 0) return;
  MakeSurface();
  // The timer starts only once the surface is complete, so no tick meets a partial one.
  if (m_hBitmap != 0) TimerLCD().SetEnabled(model::kTrue);
}

void LCD::MakeSurface() {
  m_hMemDC = CreateCompatibleDC(hDC());
  if (m_hMemDC == 0) return;
  const Handle dc = hDC();
  const float width = ScaleWidth();
  const float height = ScaleHeight();
  m_hBitmap = CreateCompatibleBitmap(dc, model::Round32(width), model::Round32(height));
  if (m_hBitmap == 0) return;
  m_hOldBitmap = SelectObject(m_hMemDC, m_hBitmap);
}

void LCD::Clear() {
  TimerLCD().SetEnabled(model::kFalse);
  Cls();
  ReleaseSurface();
}

void LCD::ReleaseSurface() {
  if (m_hMemDC == 0) return;
  if (m_hBitmap != 0) {
    m_hBitmap = SelectObject(m_hMemDC, m_hOldBitmap);
    DeleteObject(m_hBitmap);
    m_hBitmap = 0;
  }
  DeleteDC(m_hMemDC);
  m_hMemDC = 0;
}

void LCD::UserControl_Terminate() {}

}  // namespace orv
