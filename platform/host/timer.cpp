/*
 * Keeps a timer's next due time in deadline_ and decides when it moves. The loop asks Deadline()
 * when to wake and TakeIfDue() whether to run the handler, and both apply the same live skip to
 * the same deadline. SetEnabled settles a skip before it changes anything; SetInterval drops it,
 * because the due time starts afresh there.
 */
#include "platform/host/timer.h"

#include <chrono>

#include "platform/host/host_services.h"
#include "platform/host/seam.h"
#include "platform/model/failure.h"
#include "platform/raster/raster.h"

namespace orv::host {

Timer::Timer(HostServices& host, const UserControl* control, const ConstituentDefinition& d,
             Clock::time_point now)
    : host_(&host),
      control_(control),
      name_(d.name),
      handler_(name_ + "_Timer"),
      interval_(d.interval),
      enabled_(d.enabled),
      deadline_(now + std::chrono::milliseconds(d.interval)) {}

model::Boolean Timer::Enabled() const {
  CheckFault(control_, name_ + ".Enabled");
  return model::ToBool(enabled_);
}

void Timer::SetEnabled(model::Boolean enabled) {
  if (skip_) EndSkip(host_->Now());
  CheckFault(control_, name_ + ".Enabled");
  const bool on = enabled != model::kFalse;
  // Only the change from off to on starts a full interval; setting True on a running timer keeps
  // its phase.
  if (on && !enabled_) deadline_ = host_->Now() + std::chrono::milliseconds(interval_);
  enabled_ = on;
}

std::int32_t Timer::Interval() const { return interval_; }

void Timer::SetInterval(std::int32_t milliseconds) {
  // 0 is accepted, but Running() is then false, so even an enabled timer does not fire.
  if (milliseconds < 0 || milliseconds > 65535) {
    throw model::Failure(model::ErrorNumber::kInvalidPropertyValue);
  }
  skip_.reset();
  interval_ = milliseconds;
  if (enabled_) deadline_ = host_->Now() + std::chrono::milliseconds(interval_);
}

void Timer::SkipFiringsBefore(WallClock::time_point instant) {
  HostServices& host = *host_;
  EndSkip(host.Now());
  if (host.firings() == Firings::kEvery || !Running()) return;
  const ClockReading now{host.TimeOfDay(), host.Now()};
  // The instant came from an earlier reading; if the wall clock was set since, it no longer
  // says where the frame changes.
  if (host.LastClockReading() && !ClocksAgree(*host.LastClockReading(), now)) {
    host.CancelSkips();
    return;
  }
  if (instant <= now.wall) return;
  // The bound lies kFiringLateness before the instant, so a firing due just short of it is kept.
  skip_ = Skip{MonotonicInstant(instant, now.wall, now.mono) - kFiringLateness,
               raster::DrawingStateVersion()};
}

// Only reports: a skip that no longer stands stays in skip_ until TakeIfDue or EndSkip settles the
// deadline.
const Timer::Skip* Timer::LiveSkip() const {
  if (!skip_ || host_->firings() == Firings::kEvery) return nullptr;
  const HostSeam* seam = Seam();
  if (skip_->drawing_version != raster::DrawingStateVersion() ||
      (seam != nullptr && seam->FaultsPending())) {
    return nullptr;
  }
  return &*skip_;
}

void Timer::EndSkip(Clock::time_point now) {
  if (skip_ && Running()) {
    deadline_ = PassOverRepeats(deadline_, std::chrono::milliseconds(interval_), now,
                                Clock::time_point::max());
  }
  skip_.reset();
}

// The wait sleeps through the firings a skip leaves out.
std::optional<Clock::time_point> Timer::Deadline() const {
  if (!Running()) return std::nullopt;
  if (const Skip* skip = LiveSkip()) {
    // deadline_ itself stays put. Due at 1000 ms with interval 250 and until 1900, the answer is
    // 2000.
    return FirstDueAtOrAfter(deadline_, std::chrono::milliseconds(interval_), skip->until);
  }
  return deadline_;
}

bool Timer::TakeIfDue(Clock::time_point now) {
  if (!Running()) return false;
  const auto interval = std::chrono::milliseconds(interval_);
  if (const Skip* skip = LiveSkip()) {
    deadline_ = PassOverRepeats(deadline_, interval, now, skip->until);
  } else if (skip_) {
    EndSkip(now);  // a skip a fault has ended since the loop last looked
  }
  if (deadline_ > now) return false;
  // Cleared before the handler runs, so that the handler can set a new skip.
  skip_.reset();
  deadline_ += interval;
  // Due at 1000 with interval 100: taken at 1030 the next is 1100, in phase; taken at 1250, 1100
  // has passed, so it becomes 1350 and the missed firings are dropped.
  if (deadline_ <= now) deadline_ = now + interval;
  return true;
}

}  // namespace orv::host
