#pragma once
// The real backends' sleep: one ppoll over the window system's connection, the stop signals'
// pipe, the clock-step timer and a timer at the deadline (absolute on the monotonic clock, so
// a stopped and continued process wakes at once once it passed), until the deadline to the
// nanosecond (or, without one, until something comes), and what woke it. Without the pipe
// the stop signals interrupt the ppoll itself (StopSignals::WaitMask). Only the descriptors
// there are, and no more than the descriptor limit allows (it may be lowered while the
// program runs): the pipe left out, the signals are held until the ppoll lets them in. A
// ppoll the kernel refuses is a short sleep open to the signals, never a spin.

#include <chrono>
#include <optional>

#include "platform/backends/posix/clock_step.h"
#include "platform/backends/posix/stop_signals.h"

namespace orv::backends::posix {

struct Woken {
  bool deadline = false;    // it passed (or had already) and nothing else came
  bool stop = false;        // SIGINT or SIGTERM since the last wait (taken from the pipe)
  bool clock_step = false;  // the wall clock was set (the watch is re-armed)
  bool connection = false;  // data or an error on the connection, for its library to read
  bool watched = false;     // the watched descriptor is ready for what it was watched for
  bool zone_polled = false;  // the zone watch was polled: nothing came there unless zone_changed
  bool zone_changed = false; // the zone watch is readable (its reader reads it)
};

// The zone watch's descriptor is polled last, woken only by a change where the user's zone
// file is; a wake-up for it alone is all false, as its reader reads it at the next reading.
// A further descriptor to watch (an accessibility bus), and for what; -1 for none.
struct Watched {
  int fd = -1;
  short events = 0;
};

// All false: a signal interrupted the sleep; wait again.
Woken WaitForAny(int connection, StopSignals& signals, ClockStepWatch& clock,
                 std::optional<std::chrono::steady_clock::time_point> deadline,
                 Watched watched = {}, int zone_watch = -1);

}  // namespace orv::backends::posix
