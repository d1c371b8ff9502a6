#include "platform/backends/posix/stop_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace orv::backends::posix {
namespace {

volatile sig_atomic_t g_connected = 0;
volatile sig_atomic_t g_pending = 0;
volatile sig_atomic_t g_write_fd = -1;
int g_read_fd = -1;
bool g_installed = false;
struct sigaction g_old_int{}, g_old_term{};

void OnStop(int signal) {
  if (g_connected == 0) _exit(128 + signal);
  const int saved = errno;
  g_pending = 1;
  const int fd = g_write_fd;
  if (fd >= 0) {
    const char byte = 0;
    [[maybe_unused]] const auto n = ::write(fd, &byte, 1);  // a full pipe already says it
  }
  errno = saved;
}

void Install(int signal, struct sigaction* old) {
  if (sigaction(signal, nullptr, old) != 0 || old->sa_handler == SIG_IGN) return;
  struct sigaction action{};
  action.sa_handler = OnStop;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(signal, &action, nullptr);
}

}  // namespace

StopSignals::StopSignals() {
  g_connected = 0;
  if (!g_installed) {
    g_installed = true;
    Install(SIGINT, &g_old_int);
    Install(SIGTERM, &g_old_term);
  }
}

// Once connected, the pipe and the handlers stay: a later signal is absorbed. Without a
// connection, whatever comes next (another backend) finds the handlers it found.
StopSignals::~StopSignals() {
  if (connected_) return;
  sigaction(SIGINT, &g_old_int, nullptr);
  sigaction(SIGTERM, &g_old_term, nullptr);
  g_installed = false;
}

// The pipe only once connected: made before, it could take the descriptor the connection
// lacks, and a higher descriptor limit would fail where a lower one starts.
void StopSignals::Connected() {
  if (g_read_fd < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      g_read_fd = fds[0];
      g_write_fd = fds[1];
    }
  }
  connected_ = true;
  g_connected = 1;
  if (g_read_fd >= 0 || masked_) return;
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  if (sigprocmask(SIG_BLOCK, &stops, &wait_mask_) != 0) return;
  sigdelset(&wait_mask_, SIGINT);
  sigdelset(&wait_mask_, SIGTERM);
  masked_ = true;
}

const sigset_t* StopSignals::WaitMask() const { return masked_ ? &wait_mask_ : nullptr; }

int StopSignals::fd() const { return g_read_fd; }

// With a pipe, its bytes alone tell (a flag read beside them could lose a signal that comes
// in between); without one, the flag.
bool StopSignals::Take() {
  if (g_read_fd < 0) {
    const bool pending = g_pending != 0;
    g_pending = 0;
    return pending;
  }
  bool any = false;
  char buffer[64];
  while (::read(g_read_fd, buffer, sizeof buffer) > 0) any = true;
  return any;
}

}  // namespace orv::backends::posix
