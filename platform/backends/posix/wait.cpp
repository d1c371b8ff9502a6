#include "platform/backends/posix/wait.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cstdint>
#include <ctime>
#include <iterator>

namespace orv::backends::posix {
namespace {

timespec ToTimespec(std::chrono::steady_clock::duration d) {
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
  timespec t{};
  t.tv_sec = static_cast<time_t>(ns / 1000000000);
  t.tv_nsec = static_cast<long>(ns % 1000000000);
  return t;
}

// The deadline as an absolute timer on the monotonic clock (steady_clock's), polled beside
// the rest: a process stopped (Ctrl+Z) and continued after it wakes at once, where ppoll
// would go on with what was left of its relative timeout. -1 when none could be made. The
// relative timeout stays as well: a preloaded time faker (libfaketime) moves absolute timers
// by its own offset, even monotonic ones, and this one would never fire.
int DeadlineTimer(std::chrono::steady_clock::time_point deadline) {
  static const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  if (fd < 0) return -1;
  itimerspec at{};
  at.it_value = ToTimespec(deadline.time_since_epoch());
  return timerfd_settime(fd, TFD_TIMER_ABSTIME, &at, nullptr) == 0 ? fd : -1;
}

}  // namespace

Woken WaitForAny(int connection, StopSignals& signals, ClockStepWatch& clock,
                 std::optional<std::chrono::steady_clock::time_point> deadline,
                 Watched watched) {
  Woken woken;
  // Without the pipe, a signal taken before the wait would otherwise sleep through it.
  if (signals.fd() < 0 && signals.Take()) {
    woken.stop = true;
    return woken;
  }
  timespec timeout{};
  int timer = -1;
  if (deadline) {
    const auto left = *deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      woken.deadline = true;
      return woken;
    }
    timer = DeadlineTimer(*deadline);
    timeout = ToTimespec(left);
  }
  pollfd fds[] = {
      {connection, POLLIN, 0},
      {signals.fd(), POLLIN, 0},
      {clock.fd(), POLLIN, 0},
      {timer, POLLIN, 0},
      {watched.fd, watched.events, 0},
  };
  const int ready = ppoll(fds, std::size(fds), deadline ? &timeout : nullptr, signals.WaitMask());
  if (ready < 0) {  // EINTR: a signal, whose byte is in the pipe or, without one, the flag
    woken.stop = signals.fd() < 0 && signals.Take();
    return woken;
  }
  if (ready == 0) {
    woken.deadline = true;
    return woken;
  }
  woken.connection = fds[0].revents != 0;
  woken.stop = (fds[1].revents & POLLIN) != 0 && signals.Take();
  woken.clock_step = (fds[2].revents & POLLIN) != 0 && clock.Stepped();
  woken.watched = fds[4].revents != 0;
  if ((fds[3].revents & POLLIN) != 0) {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const auto n = ::read(timer, &expirations, sizeof expirations);
    // Anything else first: the next wait finds the deadline passed.
    woken.deadline = !woken.connection && !woken.stop && !woken.clock_step && !woken.watched;
  }
  return woken;
}

}  // namespace orv::backends::posix
