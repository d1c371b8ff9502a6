/*
 * Turns a steady-clock deadline into the relative timeout ppoll takes.
 */
#include "platform/backends/posix/poll_until.h"

#include <ctime>

namespace orv::backends::posix {

int PollUntil(std::span<pollfd> fds,
              std::optional<std::chrono::steady_clock::time_point> deadline) {
  timespec timeout{};
  if (deadline) {
    const auto left = *deadline - std::chrono::steady_clock::now();
    // A negative timeout would make ppoll fail with EINVAL.
    if (left <= std::chrono::steady_clock::duration::zero()) return 0;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // tv_nsec must stay below one second: 2.5 s becomes 2 and 500000000.
    timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
    timeout.tv_nsec = static_cast<long>(ns % 1000000000);
  }
  return ppoll(fds.data(), fds.size(), deadline ? &timeout : nullptr, nullptr);
}

}  // namespace orv::backends::posix
