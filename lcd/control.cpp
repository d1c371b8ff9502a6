// The control's run state (Show, Clear), its properties, persistence and events, its
// resize, and the class as the host registers it.

#include "lcd/LCD.h"
#include "platform/model/failure.h"
#include "platform/raster/ModuleLCDComponent.h"

namespace orv::embedded {
extern const std::string_view LCD_json;
}

namespace orv {
namespace {

using namespace ModuleLCDComponent;
using host::Member;
using host::MemberKind;
using model::Value;

constexpr float kHeightPixels = 33;

template <void (LCD::*method)()>
void Invoke(host::UserControl& c) {
  (static_cast<LCD&>(c).*method)();
}

// The published members, in order; the late-bound call finds Show and Clear here.
constexpr Member kMembers[] = {
    {"Alignment", MemberKind::kProperty,
     "Returns/sets the alignment of a CheckBox or OptionButton, or a control's text.", ";Misc", -2,
     0, nullptr},
    {"BorderStyle", MemberKind::kProperty, "Returns/sets the border style for an object.",
     ";Appearance", -5, 0, nullptr},
    {"Enabled", MemberKind::kProperty,
     "Returns/sets a value that determines whether an object can respond to user-generated "
     "events.",
     ";Behavior", -6, 0, nullptr},
    {"Clear", MemberKind::kMethod, "Clears the contents of the control.", "", 0, 0,
     &Invoke<&LCD::Clear>},
    {"Show", MemberKind::kMethod, "Shows the contents of the control.", "", 0, 0,
     &Invoke<&LCD::Show>},
    {"Click", MemberKind::kEvent,
     "Occurs when the user presses and then releases a mouse button over an object.", "", 0, 1,
     nullptr},
    {"DblClick", MemberKind::kEvent,
     "Occurs when the user presses and releases a mouse button and then presses and releases "
     "it again over an object.",
     "", 0, 2, nullptr},
};

constexpr Long kClickEvent = 1;
constexpr Long kDblClickEvent = 2;

}  // namespace

LCD::LCD() {
  Bind("TimerLCD_Timer", [this] { TimerLCD_Timer(); });
}

// A control let go without Clear still gives its drawing objects back.
LCD::~LCD() {
  if (m_hMemDC == 0) return;
  try {
    TimerLCD().SetEnabled(model::kFalse);
  } catch (const model::Failure&) {
  }
  ReleaseSurface();
}

host::ControlClass LCD::Class(std::string class_id) {
  return {std::move(class_id), embedded::LCD_json, [] { return std::make_unique<LCD>(); }};
}

std::span<const Member> LCD::Members() const { return kMembers; }

// --- run state ---------------------------------------------------------------------------

void LCD::Show() {
  if (TimerLCD().Enabled() != model::kFalse || m_hMemDC != 0) return;
  m_hMemDC = CreateCompatibleDC(hDC());
  if (m_hMemDC == 0) return;
  const Handle dc = hDC();
  const float width = ScaleWidth();
  const float height = ScaleHeight();
  m_hBitmap = CreateCompatibleBitmap(dc, model::Round32(width), model::Round32(height));
  if (m_hBitmap == 0) return;
  m_hOldBitmap = SelectObject(m_hMemDC, m_hBitmap);
  // The timer starts only once the surface is complete, so no tick meets a partial one.
  TimerLCD().SetEnabled(model::kTrue);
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

// --- properties --------------------------------------------------------------------------

LCD::Long LCD::Alignment() const { return m_Alignment; }

void LCD::SetAlignment(Long newValue) {
  m_Alignment = newValue;
  PropertyChanged("Alignment");
  ApplyProperties();
}

LCD::Long LCD::BorderStyle() const { return m_BorderStyle; }

void LCD::SetBorderStyle(Long newValue) {
  if (newValue < 0 || newValue > 1) return;
  m_BorderStyle = newValue;
  PropertyChanged("BorderStyle");
  ApplyProperties();
}

LCD::Boolean LCD::Enabled() const { return m_Enabled; }

void LCD::SetEnabled(Boolean newValue) {
  m_Enabled = newValue;
  PropertyChanged("Enabled");
  ApplyProperties();
}

void LCD::ApplyProperties() {
  UserControl::SetEnabled(m_Enabled);
  ShapeBorder(0).SetBorderStyle(model::To16(m_BorderStyle));
  ShapeBorder(1).SetBorderStyle(model::To16(m_BorderStyle));
}

void LCD::UserControl_InitProperties() {
  m_Alignment = 0;
  m_BorderStyle = 1;
  m_Enabled = model::kTrue;
  ApplyProperties();
}

// Goes on past every failure: an entry that cannot be read leaves its member as it was.
void LCD::UserControl_ReadProperties(host::PropertyBag& PropBag) {
  using model::RunStep;
  RunStep([&] { m_Alignment = PropBag.ReadProperty("Alignment", Value::Int16(0)).ToInt32(); });
  RunStep([&] { m_BorderStyle = PropBag.ReadProperty("BorderStyle", Value::Int16(1)).ToInt32(); });
  RunStep([&] { m_Enabled = PropBag.ReadProperty("Enabled", Value::Bool(true)).ToBoolean(); });
  RunStep([&] { ApplyProperties(); });
}

void LCD::UserControl_WriteProperties(host::PropertyBag& PropBag) {
  PropBag.WriteProperty("Alignment", Value::Int32(m_Alignment), Value::Int16(0));
  PropBag.WriteProperty("BorderStyle", Value::Int32(m_BorderStyle), Value::Int16(1));
  PropBag.WriteProperty("Enabled", Value::Bool(m_Enabled != model::kFalse), Value::Bool(true));
}

void LCD::UserControl_Click() { RaiseEvent(kClickEvent); }

void LCD::UserControl_DblClick() { RaiseEvent(kDblClickEvent); }

// --- composition -------------------------------------------------------------------------

// The control is always 33 pixels high; the two shapes follow its edges.
void LCD::UserControl_Resize() {
  const float twips_per_pixel = GetScreen().TwipsPerPixelY();
  SetHeight(model::CheckedSingle(static_cast<double>(twips_per_pixel) * kHeightPixels));
  ShapeBorder(0).SetWidth(ScaleWidth());
  ShapeBorder(0).SetHeight(ScaleHeight());
  ShapeBorder(1).SetWidth(model::CheckedSingle(static_cast<double>(ScaleWidth()) - 2.0));
  ShapeBorder(1).SetHeight(model::CheckedSingle(static_cast<double>(ScaleHeight()) - 2.0));
}

}  // namespace orv
