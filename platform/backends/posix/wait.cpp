#include "platform/backends/posix/wait.h"

#include <poll.h>

#include <ctime>
#include <iterator>

namespace orv::backends::posix {

Woken WaitForAny(int connection, StopSignals& signals, ClockStepWatch& clock,
                 std::optional<std::chrono::steady_clock::time_point> deadline) {
  Woken woken;
  timespec timeout{};
  if (deadline) {
    const auto left = *deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) {
      woken.deadline = true;
      return woken;
    }
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
    timeout.tv_nsec = static_cast<long>(ns % 1000000000);
  }
  pollfd fds[] = {
      {connection, POLLIN, 0},
      {signals.fd(), POLLIN, 0},
      {clock.fd(), POLLIN, 0},
  };
  const int ready = ppoll(fds, std::size(fds), deadline ? &timeout : nullptr, nullptr);
  if (ready == 0) woken.deadline = true;
  if (ready <= 0) return woken;  // -1: EINTR, a signal whose byte is in the pipe
  woken.connection = fds[0].revents != 0;
  woken.stop = (fds[1].revents & POLLIN) != 0 && signals.Take();
  woken.clock_step = (fds[2].revents & POLLIN) != 0 && clock.Stepped();
  return woken;
}

}  // namespace orv::backends::posix
