#pragma once
// The rule by which a timer leaves out firings that would repeat its control's last frame.
//
// A control says, after a frame, that firings before a wall-clock instant would draw that
// frame again. The host turns the instant into monotonic time and, while nothing the frame
// depends on changes, passes over the firings due before it. The timer's due times stay on
// their grid of whole intervals from where it started, so the firing that draws something new
// comes exactly when it would have come had every firing run.

#include "platform/host/backend.h"

namespace orv::host {

// How late after its due time a firing may read the clock. A firing due this little before
// the instant still runs: it might read the new second, and one that draws the old frame
// again costs a wake-up and nothing else.
inline constexpr Clock::duration kFiringLateness = std::chrono::milliseconds(2);

// The first of due, due + interval, due + 2 interval, ... that is at or after instant.
Clock::time_point FirstDueAtOrAfter(Clock::time_point due, Clock::duration interval,
                                    Clock::time_point instant);

// The timer's next due time once the firings that are due by now and fall before `until` are
// passed over: those are taken as run on time, and one due at or after `until` is left due.
Clock::time_point PassOverRepeats(Clock::time_point due, Clock::duration interval,
                                  Clock::time_point now, Clock::time_point until);

// The monotonic time at which the wall clock will show `instant`, from one reading of both.
Clock::time_point MonotonicInstant(WallClock::time_point instant, WallClock::time_point wall_now,
                                   Clock::time_point mono_now);

// The first whole second of wall time after `when`: the earliest instant at which a time of
// day shown to the second can read differently.
WallClock::time_point NextWholeSecond(WallClock::time_point when);

// One reading of both clocks.
struct ClockReading {
  WallClock::time_point wall;
  Clock::time_point mono;
};

// False when the wall clock moved by more than the monotonic clock between the two readings
// (beyond what a clock being slewed may drift): it was set in between.
bool ClocksAgree(const ClockReading& earlier, const ClockReading& later);

}  // namespace orv::host
