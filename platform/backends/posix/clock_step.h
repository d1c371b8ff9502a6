#pragma once
// Learns at once that the wall clock was set: a timerfd on CLOCK_REALTIME armed far in the
// future with TFD_TIMER_CANCEL_ON_SET, which the kernel cancels (the fd turns readable and
// read fails with ECANCELED) when anyone sets the clock. Timers keep running on the
// monotonic clock; this only tells that the time of day jumped.
//   does:    one fd to add to a poll; Stepped() after it turns readable says whether the
//            clock was set, and re-arms it.
//   doesn't: see clock changes the kernel does not know of (libfaketime), or drift.

#include <sys/types.h>
#include <sys/timerfd.h>

namespace orv::backends::posix {

class ClockStepWatch {
 public:
  // The two calls the watch makes on its fd; tests replace them to act out a step.
  struct Calls {
    ssize_t (*read)(int fd, void* buffer, size_t size);
    int (*settime)(int fd, int flags, const itimerspec* value, itimerspec* old);
  };

  // fd() is -1 when no timerfd can be made (nothing then ever reports a step).
  ClockStepWatch();
  ClockStepWatch(int fd, Calls calls);  // takes the fd
  ~ClockStepWatch();
  ClockStepWatch(const ClockStepWatch&) = delete;
  ClockStepWatch& operator=(const ClockStepWatch&) = delete;

  int fd() const { return fd_; }
  // Call once fd() is readable: true when the wall clock was set. Re-arms the timer.
  bool Stepped();

 private:
  void Arm();

  int fd_ = -1;
  Calls calls_;
};

}  // namespace orv::backends::posix
