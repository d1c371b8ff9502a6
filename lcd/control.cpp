// The class as the host registers it: its published members, its handlers, its definition.

#include "embedded/LCD_json.h"
#include "lcd/LCD.h"
#include "platform/model/failure.h"
#include "platform/raster/ModuleLCDComponent.h"

namespace orv {
namespace {

using namespace ModuleLCDComponent;
using host::Member;
using host::MemberKind;

// Turns an LCD method into a plain function pointer, as a constexpr table entry needs: the method
// is a template argument, so nothing is captured. The cast is unchecked; `c` must be an LCD, which
// holds while the table describes LCDs only.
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
    {"AccessibleName", MemberKind::kProperty,
     "Returns/sets the name assistive technology gives the control; empty: the time it shows.",
     ";Misc", -2, 0, nullptr},
    {"AccessibleDescription", MemberKind::kProperty,
     "Returns/sets what assistive technology says of the control.", ";Misc", -2, 0, nullptr},
    {"Clear", MemberKind::kMethod, "Clears the contents of the control.", "", 0, 0,
     &Invoke<&LCD::Clear>},
    {"Show", MemberKind::kMethod, "Shows the contents of the control.", "", 0, 0,
     &Invoke<&LCD::Show>},
    {"Click", MemberKind::kEvent,
     "Occurs when the user presses and then releases a mouse button over an object.", "", 0,
     LCD::kClickEvent, nullptr},
    {"DblClick", MemberKind::kEvent,
     "Occurs when the user presses and releases a mouse button and then presses and releases "
     "it again over an object.",
     "", 0, LCD::kDblClickEvent, nullptr},
};

}  // namespace

// The handler captures `this`, so it must not run once the control is gone; the destructor stops a
// timer still running.
LCD::LCD() {
  Bind("TimerLCD_Timer", [this] { TimerLCD_Timer(); });
}

// A control let go without Clear still gives its drawing objects back.
LCD::~LCD() {
  // A zero m_hMemDC means no surface is held, so neither the timer nor the surface is touched.
  if (m_hMemDC == 0) return;
  try {
    // Stopped before the surface is released, since a tick draws into it. A Failure is swallowed
    // because one leaving a destructor would end the program, and the release below must still
    // happen.
    TimerLCD().SetEnabled(model::kFalse);
  } catch (const model::Failure&) {
  }
  ReleaseSurface();
}

// The check is static, so a stored value can be judged without an instance; the lambda makes a new
// LCD at each call.
host::ControlClass LCD::Class(std::string class_id) {
  return {std::move(class_id), embedded::LCD_json, [] { return std::make_unique<LCD>(); },
          &LCD::CheckStoredProperty};
}

// The span views a constant table with static lifetime, shared by all instances, so it outlives
// the control.
std::span<const Member> LCD::Members() const { return kMembers; }

}  // namespace orv
