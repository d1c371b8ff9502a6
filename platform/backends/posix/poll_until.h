#pragma once
// A poll over a backend's fds that sleeps until the deadline to the nanosecond (ppoll), or
// without one until an fd turns readable.

#include <poll.h>

#include <chrono>
#include <optional>
#include <span>

namespace orv::backends::posix {

// 0 once the deadline has passed (at once if it already had), else what ppoll returns: the
// number of fds with events, or -1 (EINTR: a signal, whose byte is in the stop pipe).
int PollUntil(std::span<pollfd> fds,
              std::optional<std::chrono::steady_clock::time_point> deadline);

}  // namespace orv::backends::posix
