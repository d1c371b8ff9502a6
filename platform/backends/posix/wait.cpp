#include "platform/backends/posix/wait.h"

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <optional>
#include <utility>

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
// A deadline one step after the last one arms the timer to repeat at that step, so that a
// steady tick finds it armed already and sets nothing; a deadline anywhere else arms it anew.
class DeadlineTimer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  int Arm(TimePoint deadline) {
    if (fd_ < 0) return -1;
    if (next_ && *next_ == deadline) return fd_;
    const auto step = last_ && deadline > *last_ ? deadline - *last_ : TimePoint::duration::zero();
    last_ = deadline;
    itimerspec at{};
    at.it_value = ToTimespec(deadline.time_since_epoch());
    at.it_interval = ToTimespec(step);
    if (timerfd_settime(fd_, TFD_TIMER_ABSTIME, &at, nullptr) != 0) {
      next_.reset();
      return -1;
    }
    next_ = deadline;
    step_ = step;
    return fd_;
  }

  // After it fired: the expirations read, where it fires next (if it repeats).
  void Fired() {
    std::uint64_t expirations = 0;
    if (::read(fd_, &expirations, sizeof expirations) != sizeof expirations) return;
    if (!next_) return;
    last_ = *next_ + step_ * static_cast<long long>(expirations - 1);
    if (step_ > TimePoint::duration::zero()) {
      next_ = *last_ + step_;
    } else {
      next_.reset();
    }
  }

 private:
  int fd_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
  std::optional<TimePoint> next_;  // its next expiry, while that is the one set
  std::optional<TimePoint> last_;  // the last deadline it was set to or fired at
  TimePoint::duration step_{};
};

DeadlineTimer& TheDeadlineTimer() {
  static DeadlineTimer timer;
  return timer;
}

// The kernel refuses a ppoll of more entries than the descriptor limit, which anyone may
// lower while we run (prlimit): then only the first entries are polled, in order of need.
nfds_t PollableEntries(nfds_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= wanted) return wanted;
  return static_cast<nfds_t>(limit.rlim_cur);
}

// A wait that cannot poll the pipe holds the stop signals until ppoll lets them in, so
// that one coming just before it interrupts it instead of lying unseen in the pipe.
class HeldStops {
 public:
  HeldStops() {
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    if (sigprocmask(SIG_BLOCK, &stops, &old_) != 0) return;
    held_ = true;
    open_ = old_;
    sigdelset(&open_, SIGINT);
    sigdelset(&open_, SIGTERM);
    mask_ = &open_;
  }
  ~HeldStops() {
    if (held_) sigprocmask(SIG_SETMASK, &old_, nullptr);
  }
  HeldStops(const HeldStops&) = delete;
  HeldStops& operator=(const HeldStops&) = delete;
  const sigset_t* mask() const { return mask_; }

 private:
  bool held_ = false;
  sigset_t old_{}, open_{};
  const sigset_t* mask_ = nullptr;
};

}  // namespace

Woken WaitForAny(int connection, StopSignals& signals, ClockStepWatch& clock,
                 std::optional<std::chrono::steady_clock::time_point> deadline,
                 Watched watched, int zone_watch) {
  Woken woken;
  timespec timeout{};
  int timer = -1;
  if (deadline) {
    const auto left = *deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      woken.deadline = true;
      return woken;
    }
    timer = TheDeadlineTimer().Arm(*deadline);
    timeout = ToTimespec(left);
  }
  // Only the descriptors there are, so that every entry polled counts.
  enum Role { kConnection, kStop, kClock, kTimer, kWatched, kZone };
  struct Entry {
    int fd;
    short events;
    Role role;
  };
  pollfd fds[6];
  Role roles[6];
  nfds_t count = 0;
  for (const Entry& e : {Entry{connection, POLLIN, kConnection}, Entry{signals.fd(), POLLIN, kStop},
                         Entry{clock.fd(), POLLIN, kClock}, Entry{timer, POLLIN, kTimer},
                         Entry{watched.fd, watched.events, kWatched},
                         Entry{zone_watch, POLLIN, kZone}}) {
    if (e.fd < 0) continue;
    fds[count] = {e.fd, e.events, 0};
    roles[count++] = e.role;
  }
  // Every entry first; the limit is asked only when the kernel refuses that many.
  nfds_t polled = count;
  std::optional<HeldStops> held;
  const sigset_t* mask = signals.WaitMask();
  int ready = -1;
  for (bool first = true;; first = false) {
    const bool pipe_polled = std::find(roles, roles + polled, kStop) != roles + polled;
    if (!pipe_polled && !held && signals.WaitMask() == nullptr) held.emplace();
    mask = held ? held->mask() : signals.WaitMask();
    // A signal taken before the wait would otherwise sleep through it.
    if (!pipe_polled && signals.Take()) {
      woken.stop = true;
      return woken;
    }
    ready = ppoll(fds, polled, deadline ? &timeout : nullptr, mask);
    if (ready >= 0 || errno != EINVAL || !first) break;
    const nfds_t allowed = PollableEntries(count);
    if (allowed == polled) break;
    polled = allowed;
  }
  if (ready < 0) {
    if (errno != EINTR) {
      // Not a signal but a call the kernel will not make now: sleep, still open to the
      // signals, rather than spin on it; the next wait tries again.
      timespec pause{0, 100000000};
      if (deadline && (timeout.tv_sec == 0 && timeout.tv_nsec < pause.tv_nsec)) pause = timeout;
      ppoll(nullptr, 0, &pause, mask);
    }
    woken.stop = signals.Take();  // the byte in the pipe or, without one, the flag
    return woken;
  }
  woken.zone_polled = std::find(roles, roles + polled, kZone) != roles + polled;
  if (ready == 0) {
    woken.deadline = true;
    return woken;
  }
  bool timer_fired = false;
  for (nfds_t i = 0; i < polled; ++i) {
    const short revents = fds[i].revents;
    switch (roles[i]) {
      case kConnection:
        woken.connection = revents != 0;
        break;
      case kStop:
        woken.stop = (revents & POLLIN) != 0 && signals.Take();
        break;
      case kClock:
        woken.clock_step = (revents & POLLIN) != 0 && clock.Stepped();
        break;
      case kTimer:
        timer_fired = (revents & POLLIN) != 0;
        break;
      case kWatched:
        woken.watched = revents != 0;
        break;
      case kZone:
        woken.zone_changed = revents != 0;
        break;
    }
  }
  if (timer_fired) {
    TheDeadlineTimer().Fired();
    // Anything else first: the next wait finds the deadline passed.
    woken.deadline = !woken.connection && !woken.stop && !woken.clock_step && !woken.watched;
  }
  return woken;
}

}  // namespace orv::backends::posix
