#include "platform/host/timer.h"

#include <chrono>

#include "platform/host/application.h"
#include "platform/host/control_site.h"
#include "platform/host/faults.h"
#include "platform/model/failure.h"

namespace orv::host {

Timer::Timer(ControlSite& site, const ConstituentDefinition& d, Clock::time_point now)
    : site_(&site),
      name_(d.name),
      handler_(name_ + "_Timer"),
      interval_(d.interval),
      enabled_(d.enabled),
      deadline_(now + std::chrono::milliseconds(d.interval)) {}

model::Boolean Timer::Enabled() const {
  CheckFault(site_->control, name_ + ".Enabled");
  return model::ToBool(enabled_);
}

void Timer::SetEnabled(model::Boolean enabled) {
  CheckFault(site_->control, name_ + ".Enabled");
  const bool on = enabled != model::kFalse;
  if (on && !enabled_) deadline_ = site_->app->backend().Now() + std::chrono::milliseconds(interval_);
  enabled_ = on;
}

std::int32_t Timer::Interval() const { return interval_; }

void Timer::SetInterval(std::int32_t milliseconds) {
  if (milliseconds < 0 || milliseconds > 65535) {
    throw model::Failure(model::ErrorNumber::kInvalidPropertyValue);
  }
  interval_ = milliseconds;
  if (enabled_) deadline_ = site_->app->backend().Now() + std::chrono::milliseconds(interval_);
}

std::optional<Clock::time_point> Timer::Deadline() const {
  if (!Running()) return std::nullopt;
  return deadline_;
}

bool Timer::TakeIfDue(Clock::time_point now) {
  if (!Running() || deadline_ > now) return false;
  const auto interval = std::chrono::milliseconds(interval_);
  deadline_ += interval;
  if (deadline_ <= now) deadline_ = now + interval;
  return true;
}

}  // namespace orv::host
