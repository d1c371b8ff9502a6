#include "platform/host/firing_skip.h"

#include <algorithm>

namespace orv::host {

Clock::time_point FirstDueAtOrAfter(Clock::time_point due, Clock::duration interval,
                                    Clock::time_point instant) {
  if (due >= instant || interval <= Clock::duration::zero()) return due;
  const auto intervals = (instant - due + interval - Clock::duration(1)) / interval;
  return due + intervals * interval;
}

Clock::time_point PassOverRepeats(Clock::time_point due, Clock::duration interval,
                                  Clock::time_point now, Clock::time_point until) {
  if (due > now) return due;
  // Before `until`, every firing due by now is passed over; from `until` on, the first one at
  // or after it is due.
  return FirstDueAtOrAfter(due, interval, std::min(now + Clock::duration(1), until));
}

Clock::time_point MonotonicInstant(WallClock::time_point instant, WallClock::time_point wall_now,
                                   Clock::time_point mono_now) {
  return mono_now + std::chrono::duration_cast<Clock::duration>(instant - wall_now);
}

WallClock::time_point NextWholeSecond(WallClock::time_point when) {
  return std::chrono::floor<std::chrono::seconds>(when) + std::chrono::seconds(1);
}

bool ClocksAgree(const ClockReading& earlier, const ClockReading& later) {
  const auto wall = std::chrono::duration_cast<Clock::duration>(later.wall - earlier.wall);
  const auto mono = later.mono - earlier.mono;
  const auto drift = wall > mono ? wall - mono : mono - wall;
  // A slewed clock gains or loses at most 0.5 ms a second; anything past a millisecond more
  // is a step.
  return drift <= std::chrono::milliseconds(1) + (mono > Clock::duration::zero() ? mono : -mono) / 1000;
}

}  // namespace orv::host
