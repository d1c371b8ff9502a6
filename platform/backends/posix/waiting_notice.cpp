/*
 * The constructor formats the line and starts the alarm, the SIGALRM handler writes it, and the
 * destructor cancels; buffer and alarm are process-wide, so one notice lives at a time.
 */
#include "platform/backends/posix/waiting_notice.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "platform/backends/posix/caught_stderr.h"

namespace orv::backends::posix {
namespace {

// Made before the timer is armed: the handler only writes it.
char g_line[512];
std::size_t g_length = 0;

void Say(int) {
  // The signal may land between a failed call and its errno check.
  const int saved = errno;
  [[maybe_unused]] const auto n = ::write(CaughtStderr::Uncaught(), g_line, g_length);
  errno = saved;
}

}  // namespace

WaitingNotice::WaitingNotice(const std::string& what, std::chrono::seconds after) {
  const std::string line =
      std::string(program_invocation_short_name) + ": still waiting for " + what + "\n";
  // Cut to the buffer's 512 bytes; no terminator, as write takes the length.
  g_length = std::min(line.size(), sizeof g_line);
  std::memcpy(g_line, line.data(), g_length);
  struct sigaction action {};
  action.sa_handler = Say;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the library's read goes on
  if (sigaction(SIGALRM, &action, &old_) != 0) return;
  armed_ = true;
  alarm(static_cast<unsigned>(after.count()));
}

WaitingNotice::~WaitingNotice() {
  if (!armed_) return;
  // Cancelled before the old handler returns: a late SIGALRM under the default action would end
  // the process.
  alarm(0);
  sigaction(SIGALRM, &old_, nullptr);
}

}  // namespace orv::backends::posix
