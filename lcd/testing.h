#pragma once
// The control's private side, for its tests, fuzz target and benchmarks only: the painters,
// the tick, the colour translation, the members and the constituents.

#include <vector>

#include "lcd/LCD.h"

namespace orv {

class LCDTestAccess {
 public:
  using Integer = LCD::Integer;
  using Long = LCD::Long;

  static void DrawHorizontalSegment(LCD& c, Integer x, Integer y) { c.DrawHorizontalSegment(x, y); }
  static void DrawVerticalSegment(LCD& c, Integer x, Integer y) { c.DrawVerticalSegment(x, y); }
  static void DrawColon(LCD& c, Integer x, Integer y) { c.DrawColon(x, y); }
  static void Tick(LCD& c) { c.TimerLCD_Timer(); }
  static Long TranslateColor(LCD& c, ModuleLCDComponent::ColorRef color) {
    return c.TranslateColor(color, 0);
  }

  static Long& hMemDC(LCD& c) { return c.m_hMemDC; }
  static Long& hBitmap(LCD& c) { return c.m_hBitmap; }
  static Long hOldBitmap(const LCD& c) { return c.m_hOldBitmap; }
  static Long& Alignment(LCD& c) { return c.m_Alignment; }
  static Long BorderStyle(const LCD& c) { return c.m_BorderStyle; }
  static LCD::Boolean Enabled(const LCD& c) { return c.m_Enabled; }
  static const std::vector<model::Value>& Glyphs(const LCD& c) { return c.m_Glyphs; }

  static host::Timer& Timer(LCD& c) { return c.TimerLCD(); }
  static host::Shape& Shape(LCD& c, Integer index) { return c.ShapeBorder(index); }
};

}  // namespace orv
