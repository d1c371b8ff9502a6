#include <algorithm>
#include <cmath>
#include <ctime>

#include "platform/host/faults.h"
#include "platform/host/site.h"
#include "platform/model/failure.h"
#include "platform/model/numeric.h"

namespace orv::host {

using model::ErrorNumber;
using model::Failure;

namespace {

ControlSite& SiteOf(const UserControl& control) {
  ControlSite* site = control.site();
  if (site == nullptr) throw Failure(ErrorNumber::kObjectRequired, "control is not sited");
  return *site;
}

}  // namespace

std::int32_t TwipsToPixels(double twips, float twips_per_pixel) {
  return model::Round32(twips / static_cast<double>(twips_per_pixel));
}

// --- EventSink ---------------------------------------------------------------------------

bool EventSink::Dispatch(std::string_view handler_name) {
  for (auto& [name, handler] : handlers_) {
    if (SameName(name, handler_name)) {
      handler();
      return true;
    }
  }
  return false;
}

bool EventSink::Handles(std::string_view handler_name) const {
  return std::any_of(handlers_.begin(), handlers_.end(),
                     [&](const auto& h) { return SameName(h.first, handler_name); });
}

void EventSink::Bind(std::string handler_name, std::function<void()> handler) {
  handlers_.emplace_back(std::move(handler_name), std::move(handler));
}

// --- ControlSite -------------------------------------------------------------------------

void ControlSite::Reallocate() {
  auto fresh = raster::MakeSurface(std::max(width, 1), std::max(height, 1),
                                   raster::ToPixel(back_color));
  if (!fresh) throw Failure(ErrorNumber::kOutOfMemory, "cannot allocate the surface of " + name);
  surface = std::move(fresh);
  if (dc == 0) {
    dc = raster::BindSurfaceContext(surface);
  } else {
    raster::RebindSurfaceContext(dc, surface);
  }
  scale_overridden = false;
  ++look_version;
  CancelSkips();
}

void ControlSite::CancelSkips() {
  for (auto& t : timers) {
    if (t->skip_) t->EndSkip(app->backend().Now());
  }
}

// --- Timer -------------------------------------------------------------------------------

Timer::Timer(ControlSite& site, std::string name, std::int32_t interval, bool enabled)
    : site_(&site),
      name_(std::move(name)),
      handler_(name_ + "_Timer"),
      interval_(interval),
      enabled_(enabled) {}

model::Boolean Timer::Enabled() const {
  CheckFault(site_->control, name_ + ".Enabled");
  return model::ToBool(enabled_);
}

void Timer::EndSkip(Clock::time_point now) {
  if (skip_ && enabled_ && interval_ > 0) {
    deadline_ = PassOverRepeats(deadline_, std::chrono::milliseconds(interval_), now,
                                Clock::time_point::max());
  }
  skip_.reset();
}

void Timer::SetEnabled(model::Boolean enabled) {
  EndSkip(site_->app->backend().Now());
  CheckFault(site_->control, name_ + ".Enabled");
  const bool on = enabled != model::kFalse;
  if (on && !enabled_) deadline_ = site_->app->backend().Now() + std::chrono::milliseconds(interval_);
  enabled_ = on;
}

std::int32_t Timer::Interval() const { return interval_; }

void Timer::SetInterval(std::int32_t milliseconds) {
  if (milliseconds < 0 || milliseconds > 65535) throw Failure(ErrorNumber::kInvalidPropertyValue);
  skip_.reset();
  interval_ = milliseconds;
  if (enabled_) deadline_ = site_->app->backend().Now() + std::chrono::milliseconds(interval_);
}

void Timer::SkipFiringsBefore(WallClock::time_point instant) {
  Application& app = *site_->app;
  EndSkip(app.backend().Now());
  if (app.firings() == Application::Firings::kEvery || !enabled_ || interval_ <= 0) return;
  const ClockReading now{app.backend().TimeOfDay(), app.backend().Now()};
  // The instant came from an earlier reading; if the wall clock was set since, it no longer
  // says where the frame changes.
  if (app.clock_reading_ && !ClocksAgree(*app.clock_reading_, now)) {
    app.CancelSkips();
    return;
  }
  if (instant <= now.wall) return;
  skip_ = Skip{MonotonicInstant(instant, now.wall, now.mono) - kFiringLateness,
               raster::DrawingStateVersion()};
}

// --- Shape -------------------------------------------------------------------------------

Shape::Shape(ControlSite& site, const ConstituentDefinition& d)
    : site_(&site),
      name_(d.name),
      index_(d.index.value_or(-1)),  // not an element of a control array
      // A user control's own definition is laid out at the design density of 15 twips per
      // pixel, so its constituents keep their pixel positions on any display.
      left_(static_cast<float>(model::Round32(d.left / 15.0))),
      top_(static_cast<float>(model::Round32(d.top / 15.0))),
      width_(static_cast<float>(model::Round32(d.width / 15.0))),
      height_(static_cast<float>(model::Round32(d.height / 15.0))),
      border_color_(d.border_color),
      border_style_(model::To16(d.border_style)) {}

namespace {
std::string ShapeMember(const Shape& s, const char* member) {
  return s.Name() + "(" + std::to_string(s.Index()) + ")." + member;
}
}  // namespace

void Shape::SetBorderStyle(model::Int16 style) {
  CheckFault(site_->control, ShapeMember(*this, "BorderStyle"));
  border_style_ = style;
  ++site_->look_version;
}

void Shape::SetWidth(float pixels) {
  CheckFault(site_->control, ShapeMember(*this, "Width"));
  width_ = pixels;
  ++site_->look_version;
}

void Shape::SetHeight(float pixels) {
  CheckFault(site_->control, ShapeMember(*this, "Height"));
  height_ = pixels;
  ++site_->look_version;
}

// --- UserControl -------------------------------------------------------------------------

UserControl::UserControl() = default;

UserControl::~UserControl() {
  if (site_ && site_->dc != 0) raster::ReleaseSurfaceContext(site_->dc);
}

const std::string& UserControl::Name() const { return SiteOf(*this).name; }

float UserControl::ScaleWidth() const {
  const ControlSite& s = SiteOf(*this);
  CheckFault(this, "ScaleWidth");
  return s.scale_overridden ? s.scale_width : static_cast<float>(s.width);
}

float UserControl::ScaleHeight() const {
  const ControlSite& s = SiteOf(*this);
  CheckFault(this, "ScaleHeight");
  return s.scale_overridden ? s.scale_height : static_cast<float>(s.height);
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
  s.back_color = color;
}

float UserControl::Height() const {
  const ControlSite& s = SiteOf(*this);
  CheckFault(this, "Height");
  return s.height_twips;
}

float UserControl::Width() const { return SiteOf(*this).width_twips; }

void UserControl::SetHeight(float twips) {
  ControlSite& s = SiteOf(*this);
  CheckFault(this, "Height");
  const std::int32_t pixels = TwipsToPixels(twips, s.app->screen().TwipsPerPixelY());
  if (pixels < 0) throw Failure(ErrorNumber::kInvalidPropertyValue);
  // Only the height: the width stays as the container left it, so a nested resize that sets
  // the same height again ends here.
  s.height_twips = twips;
  if (pixels == s.height) return;
  s.height = pixels;
  s.Reallocate();
  s.app->RunHandler(*this, "UserControl_Resize", [this] { UserControl_Resize(); });
}

model::Boolean UserControl::Enabled() const {
  const ControlSite& s = SiteOf(*this);
  CheckFault(this, "Enabled");
  return s.enabled;
}

void UserControl::SetEnabled(model::Boolean enabled) {
  ControlSite& s = SiteOf(*this);
  CheckFault(this, "Enabled");
  s.enabled = enabled != model::kFalse ? model::kTrue : model::kFalse;
}

void UserControl::Cls() {
  ControlSite& s = SiteOf(*this);
  s.CancelSkips();
  CheckFault(this, "Cls");
  std::fill(s.surface->pixels.begin(), s.surface->pixels.end(), raster::ToPixel(s.back_color));
  ++s.surface->version;
}

void UserControl::PropertyChanged(std::string_view property_name) {
  ControlSite& s = SiteOf(*this);
  // Whatever was written may show in the next frame, even when the marking fails.
  s.CancelSkips();
  CheckFault(this, "PropertyChanged");
  for (const auto& name : s.changed_properties) {
    if (SameName(name, property_name)) return;
  }
  s.changed_properties.emplace_back(property_name);
}

void UserControl::RaiseEvent(std::int32_t event_number) {
  ControlSite& s = SiteOf(*this);
  CheckFault(this, "RaiseEvent");
  for (const Member& m : Members()) {
    if (m.kind == MemberKind::kEvent && m.event_number == event_number) {
      if (s.form != nullptr) s.form->Dispatch(s.name + "_" + std::string(m.name));
      return;
    }
  }
  throw Failure(ErrorNumber::kInvalidProcedureCall,
                "no event number " + std::to_string(event_number));
}

Timer& UserControl::TimerNamed(std::string_view name) {
  ControlSite& s = SiteOf(*this);
  for (auto& t : s.timers) {
    if (SameName(t->Name(), name)) return *t;
  }
  throw Failure(ErrorNumber::kObjectRequired, "no timer " + std::string(name));
}

Shape& UserControl::ShapeAt(std::string_view name, std::int32_t index) {
  ControlSite& s = SiteOf(*this);
  for (auto& shape : s.shapes) {
    if (SameName(shape->Name(), name) && shape->Index() == index) return *shape;
  }
  throw Failure(ErrorNumber::kSubscriptOutOfRange,
                "no shape " + std::string(name) + "(" + std::to_string(index) + ")");
}

const Screen& UserControl::GetScreen() const { return SiteOf(*this).app->screen(); }

std::string UserControl::TimeText() const {
  ControlSite& s = SiteOf(*this);
  CheckFault(this, "TimeText");
  Backend& backend = s.app->backend();
  const ClockReading reading{backend.TimeOfDay(), backend.Now()};
  s.app->clock_reading_ = reading;
  s.time_read = reading.wall;
  if (s.time_text) return *s.time_text;
  return FormatTimeOfDay(reading.wall);
}

WallClock::time_point UserControl::NextTimeTextChange() const {
  const ControlSite& s = SiteOf(*this);
  return NextWholeSecond(s.time_read ? *s.time_read : s.app->backend().TimeOfDay());
}

float Screen::TwipsPerPixelY() const {
  CheckFault(nullptr, "TwipsPerPixelY");
  return metrics_.twips_per_pixel_y;
}

float Screen::TwipsPerPixelX() const {
  CheckFault(nullptr, "TwipsPerPixelX");
  return metrics_.twips_per_pixel_x;
}

// --- late-bound call ---------------------------------------------------------------------

void CallByName(UserControl& control, std::string_view method) {
  // A method may change anything the control shows.
  if (control.site() != nullptr) control.site()->CancelSkips();
  for (const Member& m : control.Members()) {
    if (m.kind == MemberKind::kMethod && SameName(m.name, method) && m.invoke != nullptr) {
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
    if (m.kind == MemberKind::kEvent) out += "  #" + std::to_string(m.event_number);
    out += "  " + std::string(m.description) + "\n";
  }
  return out;
}

std::string FormatTimeOfDay(WallClock::time_point when) {
  const std::time_t t = WallClock::to_time_t(when);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) throw Failure(ErrorNumber::kInvalidProcedureCall);
  // %X can be long in some locales; grow the buffer rather than truncate.
  for (std::size_t size = 64; size <= 4096; size *= 4) {
    std::string text(size, '\0');
    const std::size_t n = std::strftime(text.data(), text.size(), "%X", &local);
    if (n > 0) {
      text.resize(n);
      return text;
    }
  }
  return {};
}

}  // namespace orv::host
