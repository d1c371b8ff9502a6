#pragma once
// LCD: a liquid-crystal seven-segment clock. On every tick of its timer it composes the time
// of day on an off-screen surface (digits as seven segments, colons as two dots) and copies
// the frame into itself, inside a two-line border drawn by two shapes.
//
// A container calls Show when it is ready and Clear before it lets the control go; between
// the two the control's timer runs every 50 ms, and each tick tells the host that the ticks
// before the time text can change would draw the same frame, so the host leaves them out.

#include <span>
#include <string>
#include <vector>

#include "platform/host/project.h"
#include "platform/host/user_control.h"
#include "platform/model/numeric.h"
#include "platform/model/value.h"
#include "platform/raster/types.h"

namespace orv {

class LCD : public host::UserControl {
 public:
  using Long = model::Int32;
  using Integer = model::Int16;
  using Boolean = model::Boolean;

  LCD();
  ~LCD() override;

  // The class as a host registers it; class_id names it in window definitions.
  static host::ControlClass Class(std::string class_id = "ProjectOrvanta.LCD");

  // Properties: 0 left, 1 right, 2 centre (other values are held unchanged).
  Long Alignment() const;
  void SetAlignment(Long newValue);
  // 0 no border, 1 the two-line border; other values are ignored.
  Long BorderStyle() const;
  void SetBorderStyle(Long newValue);
  // Whether the control takes clicks; the clock runs either way.
  Boolean Enabled() const;
  void SetEnabled(Boolean newValue);
  // What assistive technology calls the clock (empty: the time it shows) and says of it.
  std::string AccessibleName() const;
  void SetAccessibleName(std::string newValue);
  std::string AccessibleDescription() const;
  void SetAccessibleDescription(std::string newValue);

  void Clear();
  void Show();

  std::span<const host::Member> Members() const override;

  void UserControl_Initialize() override;
  void UserControl_InitProperties() override;
  void UserControl_ReadProperties(host::PropertyBag& PropBag) override;
  void UserControl_WriteProperties(host::PropertyBag& PropBag) override;
  void UserControl_Resize() override;
  void UserControl_Click() override;
  void UserControl_DblClick() override;
  void UserControl_Terminate() override;

 private:
  friend class LCDTestAccess;  // lcd/testing.h: the tests' way to the painters and members

  void TimerLCD_Timer();
  Long TranslateColor(ModuleLCDComponent::ColorRef color, Long palette);
  void DrawHorizontalSegment(Integer x, Integer y);
  void DrawVerticalSegment(Integer x, Integer y);
  void DrawColon(Integer x, Integer y);
  void ApplyProperties();
  void ReleaseSurface();
  // accessible.cpp: the two accessibility properties, stored after the others.
  void ApplyAccessible();
  void InitAccessibleProperties();
  void ReadAccessibleProperties(host::PropertyBag& PropBag);
  void WriteAccessibleProperties(host::PropertyBag& PropBag);

  // The persisted property set, declared once (properties.cpp): read, written and initialised
  // by walking it.
  struct PersistedProperty;
  static const PersistedProperty kPersistedProperties[3];

  host::Timer& TimerLCD() { return TimerNamed("TimerLCD"); }
  host::Shape& ShapeBorder(Integer index) { return ShapeAt("ShapeBorder", index); }

  Long m_Alignment = 0;
  Long m_BorderStyle = 0;
  Boolean m_Enabled = model::kFalse;
  std::string m_AccessibleName;
  std::string m_AccessibleDescription;
  std::vector<model::Value> m_Glyphs;
  Long m_hBitmap = 0;
  Long m_hMemDC = 0;
  Long m_hOldBitmap = 0;
};

}  // namespace orv
