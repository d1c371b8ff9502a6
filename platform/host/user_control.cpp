/*
 * Carries out what a control asks of its host by working on the ControlSite that holds the
 * control's state. A member first finds the site, and those that tests can make fail then call
 * CheckFault before they touch the value. Changes that may show in the next frame cancel the
 * timers' skips ahead of that check, so a failed call ends them too. TimeText records the time it
 * read, and NextTimeTextChange derives from it the instant a timer may skip to. RaiseEvent,
 * CallByName and DescribeMembers work from the table that Members() returns.
 */
#include "platform/host/user_control.h"

#include <algorithm>
#include <utility>

#include "platform/host/control_site.h"
#include "platform/host/control_surface.h"
#include "platform/host/host_services.h"
#include "platform/host/screen_units.h"
#include "platform/host/seam.h"
#include "platform/model/failure.h"
#include "platform/model/names.h"

namespace orv::host {

using model::ErrorNumber;
using model::Failure;

namespace {

// The site is attached after the control's class has made the object, so a member that needs it
// fails with kObjectRequired when called from a derived constructor.
ControlSite& SiteOf(const UserControl& control) {
  ControlSite* site = control.site();
  if (site == nullptr) throw Failure(ErrorNumber::kObjectRequired, "control is not sited");
  return *site;
}

}  // namespace

// Defined here and not in the header, because unique_ptr<ControlSite> needs the complete type to
// destroy the site.
UserControl::UserControl() = default;

// The site gives the surface and its context back.
UserControl::~UserControl() = default;

const std::string& UserControl::Name() const { return SiteOf(*this).name; }

float UserControl::ScaleWidth() const {
  const ControlSite& s = SiteOf(*this);
  CheckFault(this, "ScaleWidth");
  if (const HostSeam* seam = Seam()) {
    // A size set by a test stands in for the pixel size and may be fractional; first is the width,
    // second the height.
    if (const auto size = seam->ScaleSize(*this)) return size->first;
  }
  return static_cast<float>(s.width);
}

float UserControl::ScaleHeight() const {
  const ControlSite& s = SiteOf(*this);
  CheckFault(this, "ScaleHeight");
  if (const HostSeam* seam = Seam()) {
    if (const auto size = seam->ScaleSize(*this)) return size->second;
  }
  return static_cast<float>(s.height);
}

ModuleLCDComponent::Handle UserControl::hDC() const {
  const ControlSite& s = SiteOf(*this);
  CheckFault(this, "hDC");
  return s.dc;
}

ModuleLCDComponent::ColorRef UserControl::BackColor() const {
  const ControlSite& s = SiteOf(*this);
  CheckFault(this, "BackColor");
  return s.back_color;
}

void UserControl::SetBackColor(ModuleLCDComponent::ColorRef color) {
  ControlSite& s = SiteOf(*this);
  s.CancelSkips();
  CheckFault(this, "BackColor");
  // Only the colour is stored; the pixels stay as they are until Cls or other drawing uses it.
  s.back_color = color;
}

float UserControl::Height() const {
  const ControlSite& s = SiteOf(*this);
  CheckFault(this, "Height");
  return s.height_twips;
}

void UserControl::SetHeight(float twips) {
  ControlSite& s = SiteOf(*this);
  CheckFault(this, "Height");
  const std::int32_t pixels = TwipsToPixels(twips, s.host->screen().TwipsPerPixelY());
  // Refused before the site is touched, so a failed call leaves the old height in place.
  if (pixels < 0) throw Failure(ErrorNumber::kInvalidPropertyValue);
  // Only the height: the width stays as the container left it, so a nested resize that sets
  // the same height again ends here.
  if (s.Resize(s.width_twips, twips, s.width, pixels)) {
    s.host->RunHandler(*this, "UserControl_Resize", [this] { UserControl_Resize(); });
  }
}

model::Boolean UserControl::Enabled() const {
  const ControlSite& s = SiteOf(*this);
  CheckFault(this, "Enabled");
  return s.enabled;
}

void UserControl::SetEnabled(model::Boolean enabled) {
  ControlSite& s = SiteOf(*this);
  CheckFault(this, "Enabled");
  // Any value other than kFalse is stored as kTrue, so readers see just the two.
  s.enabled = enabled != model::kFalse ? model::kTrue : model::kFalse;
}

void UserControl::Cls() {
  ControlSite& s = SiteOf(*this);
  s.CancelSkips();
  CheckFault(this, "Cls");
  std::fill(s.surface->pixels.begin(), s.surface->pixels.end(), ScreenPixel(s.back_color));
  ++s.surface->version;
  // On Windows the context draws into its own bitmap, which is copied back over the surface before
  // composition. Without this push the old picture would return.
  PushControlSurface(s.dc, *s.surface);
}

void UserControl::PropertyChanged(std::string_view property_name) {
  ControlSite& s = SiteOf(*this);
  // Whatever was written may show in the next frame, even when the marking fails.
  s.CancelSkips();
  CheckFault(this, "PropertyChanged");
  // The name is recorded only when a seam is present; otherwise the call does no more than end the
  // skips.
  if (HostSeam* seam = Seam()) seam->PropertyChanged(*this, property_name);
}

void UserControl::RaiseEvent(std::int32_t event_number) {
  ControlSite& s = SiteOf(*this);
  CheckFault(this, "RaiseEvent");
  // The number must belong to a published event. For a control LCD1 and an event Click the handler
  // called is "LCD1_Click"; with no event sink the call returns quietly, while an unknown number
  // fails.
  for (const Member& m : Members()) {
    if (m.kind == MemberKind::kEvent && m.event_number == event_number) {
      if (s.events != nullptr) s.events->CallHandler(s.name + "_" + std::string(m.name));
      return;
    }
  }
  throw Failure(ErrorNumber::kInvalidProcedureCall,
                "no event number " + std::to_string(event_number));
}

// Gives a reference into the site's list and throws for an unknown name, so callers have no null
// to check.
Timer& UserControl::TimerNamed(std::string_view name) {
  ControlSite& s = SiteOf(*this);
  for (auto& t : s.timers) {
    if (model::SameName(t->Name(), name)) return *t;
  }
  throw Failure(ErrorNumber::kObjectRequired, "no timer " + std::string(name));
}

// Both name and index must match, since the shapes of an array share one name.
Shape& UserControl::ShapeAt(std::string_view name, std::int32_t index) {
  ControlSite& s = SiteOf(*this);
  for (auto& shape : s.shapes) {
    if (model::SameName(shape->Name(), name) && shape->Index() == index) return *shape;
  }
  throw Failure(ErrorNumber::kSubscriptOutOfRange,
                "no shape " + std::string(name) + "(" + std::to_string(index) + ")");
}

const Screen& UserControl::GetScreen() const { return SiteOf(*this).host->screen(); }

std::string UserControl::TimeText() const {
  ControlSite& s = SiteOf(*this);
  CheckFault(this, "TimeText");
  // Wall and monotonic time are read as a pair, so that Timer::SkipFiringsBefore can compare it
  // with a later pair and notice that the wall clock was set.
  const ClockReading reading{s.host->TimeOfDay(), s.host->Now()};
  s.host->NoteClockReading(reading);
  // Kept even when a test supplies the text, so NextTimeTextChange still follows the real reading.
  s.time_read = reading.wall;
  if (const HostSeam* seam = Seam()) {
    if (auto text = seam->TimeText(*this)) return s.shown_text = *text;
  }
  return s.shown_text = s.host->TimeText(reading.wall);
}

// Holds until the next TimeText call, which overwrites it, so a control with its own wording must
// call this after TimeText.
void UserControl::ShowsText(std::string text) { SiteOf(*this).shown_text = std::move(text); }

void UserControl::SetAccessibleName(std::string name) {
  SiteOf(*this).accessible_name = std::move(name);
}

void UserControl::SetAccessibleDescription(std::string description) {
  SiteOf(*this).accessible_description = std::move(description);
}

// Unlike TimeText it leaves time_read and shown_text alone, so NextTimeTextChange does not follow
// this reading.
WallClock::time_point UserControl::ReadTimeOfDay() const {
  ControlSite& s = SiteOf(*this);
  CheckFault(this, "TimeOfDay");
  const ClockReading reading{s.host->TimeOfDay(), s.host->Now()};
  s.host->NoteClockReading(reading);
  return reading.wall;
}

WallClock::time_point UserControl::NextTimeTextChange() const {
  const ControlSite& s = SiteOf(*this);
  // Counts from the time last shown, not from now: text read at 12:00:05.3 may change at 12:00:06.
  // If that has already passed, SkipFiringsBefore sets no skip. Before the first TimeText the
  // current time is used.
  return NextWholeSecond(s.time_read ? *s.time_read : s.host->TimeOfDay());
}

void CallByName(UserControl& control, std::string_view method) {
  // A method may change anything the control shows.
  if (control.site() != nullptr) control.site()->CancelSkips();
  for (const Member& m : control.Members()) {
    // A method entry without an invoke function is passed over and ends in kMemberNotFound like an
    // unpublished name.
    if (m.kind == MemberKind::kMethod && model::SameName(m.name, method) && m.invoke != nullptr) {
      m.invoke(control);
      return;
    }
  }
  throw Failure(ErrorNumber::kMemberNotFound,
                       "Object doesn't support this property or method: " + std::string(method));
}

std::string DescribeMembers(const UserControl& control) {
  std::string out;
  for (const Member& m : control.Members()) {
    const char* kind = m.kind == MemberKind::kProperty ? "property"
                       : m.kind == MemberKind::kMethod ? "method"
                                                       : "event";
    out += std::string(m.name) + "  " + kind;
    if (!m.category.empty()) {
      out += "  " + std::string(m.category) + " (" + std::to_string(m.category_number) + ")";
    }
    // The number shown is the one RaiseEvent takes.
    if (m.kind == MemberKind::kEvent) out += "  #" + std::to_string(m.event_number);
    out += "  " + std::string(m.description) + "\n";
  }
  return out;
}

}  // namespace orv::host
