#include "platform/backends/posix/clock_step.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdint>

namespace orv::backends::posix {

ClockStepWatch::ClockStepWatch()
    : ClockStepWatch(timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC),
                     Calls{::read, ::timerfd_settime}) {}

ClockStepWatch::ClockStepWatch(int fd, Calls calls) : fd_(fd), calls_(calls) {
  if (fd_ >= 0) Arm();
}

ClockStepWatch::~ClockStepWatch() {
  if (fd_ >= 0) ::close(fd_);
}

// CANCEL_ON_SET needs an absolute timer; one due a century from now leaves only the
// cancellation to wake us (a fixed date would, once passed, fire at every wait).
void ClockStepWatch::Arm() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  itimerspec far{};
  far.it_value.tv_sec = std::max(now.tv_sec, time_t{0}) + static_cast<time_t>(3'200'000'000);
  if (calls_.settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &far, nullptr) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

bool ClockStepWatch::Stepped() {
  if (fd_ < 0) return false;
  std::uint64_t expirations = 0;
  const ssize_t n = calls_.read(fd_, &expirations, sizeof expirations);
  const bool cancelled = n < 0 && errno == ECANCELED;
  if (n < 0 && !cancelled) return false;  // EAGAIN: nothing happened
  // Cancelled (the clock was set), or, a century on, expired.
  Arm();
  return cancelled;
}

}  // namespace orv::backends::posix
