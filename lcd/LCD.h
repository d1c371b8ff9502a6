#pragma once
// LCD: a liquid-crystal seven-segment clock. On every tick of its timer it composes the time
// of day on an off-screen surface (digits as seven segments, colons as two dots) and copies
// the frame into itself, inside a two-line border drawn by two shapes.
//
// A container calls Show when it is ready and Clear before it lets the control go; between
// the two the control's timer runs every 50 ms, and each tick tells the host that the ticks
// before the frame can change would draw the same frame, so the host leaves them out.
//
// By default the control shows the host's regional time text in black on yellow-green, 33
// pixels high. Format, TimeZone and Text choose what it shows instead, Zoom its size,
// ForeColor and BackColor its colours, BlinkColon a colon lit only in the first half of each
// second. A bad value is error 380 ("Invalid property value"); in a window's definition the
// loader refuses it (Class's check_property).

#include <optional>
#include <span>
#include <string>
#include <string_view>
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
  // "" shows the host's regional time text. Otherwise a pattern of strftime's conversions
  // %H %I %k %l %M %S %p %d %e %m %y %Y %R %T %%, taken in TimeZone; letters a seven-segment
  // cell can show are drawn too.
  const std::string& Format() const;
  void SetFormat(const std::string& newValue);
  // "" is the user's zone; otherwise an IANA name ("Asia/Tokyo") of the system's database.
  const std::string& TimeZone() const;
  void SetTimeZone(const std::string& newValue);
  // When not empty, shown in place of the time (a countdown, a counter).
  const std::string& Text() const;
  void SetText(const std::string& newValue);
  // 1 to 16: every pixel of the picture, the border included, as a Zoom x Zoom block; the
  // control is 33 x Zoom pixels high.
  Long Zoom() const;
  void SetZoom(Long newValue);
  // The segments and colons; colours are 0x00BBGGRR, or 0x80 and a system colour's index.
  Long ForeColor() const;
  void SetForeColor(Long newValue);
  // The face (the host's BackColor, read as UserControl::BackColor), stored with the rest.
  void SetBackColor(Long newValue);
  // Colons lit only in the first half of each second.
  Boolean BlinkColon() const;
  void SetBlinkColon(Boolean newValue);

  // What is wrong with a stored value of one of the checked properties, naming it and the
  // value; nothing for a good value or another key. The class hands it to the loader.
  static std::optional<std::string> CheckStoredProperty(std::string_view key,
                                                        const model::Value& value);

  // The event numbers RaiseEvent gives the container.
  static constexpr Long kClickEvent = 1;
  static constexpr Long kDblClickEvent = 2;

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

  // One reading of the clock behind a frame, for the colon's blink and the next change.
  struct FrameClock;

  void TimerLCD_Timer();
  std::string FrameText(FrameClock& clock);
  Integer PlacedStart(Integer width);
  void DrawCharacter(std::string_view c, bool letters, Integer x, Integer y);
  bool ColonLit(const FrameClock& clock) const;
  host::WallClock::time_point NextFrameChange(const FrameClock& clock);
  Integer Scaled(Integer pixels) const;
  void Written(std::string_view property);
  void ApplyZoom();
  void MakeSurface();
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
  static const PersistedProperty kPersistedProperties[10];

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
  std::string m_Format;
  std::string m_TimeZone;
  std::string m_Text;
  Long m_Zoom = 1;
  Long m_ForeColor = 0;
  Boolean m_BlinkColon = model::kFalse;
  Long m_InkColor = 0;  // ForeColor as the tick translated it, for the painters
};

}  // namespace orv
