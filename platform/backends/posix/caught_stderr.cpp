/*
 * Swaps descriptor 2 for a memfd and back, keeping the real stderr in saved_; a setup that fails
 * leaves saved_ at -1, which turns Release into a no-op.
 */
#include "platform/backends/posix/caught_stderr.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>

namespace orv::backends::posix {
namespace {

volatile sig_atomic_t g_uncaught = STDERR_FILENO;

}  // namespace

int CaughtStderr::Uncaught() {
  return g_uncaught;
}

CaughtStderr::CaughtStderr() {
  // The minimum of 3 keeps the copy off a standard descriptor that happens to be closed.
  saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  if (saved_ < 0) return;
  const int caught = memfd_create("caught-stderr", MFD_CLOEXEC);
  if (caught < 0 || dup2(caught, STDERR_FILENO) < 0) {
    if (caught >= 0) close(caught);
    close(saved_);
    saved_ = -1;
    return;
  }
  close(caught);
  g_uncaught = saved_;
}

std::string CaughtStderr::Release() {
  if (saved_ < 0) return "";
  char buffer[256];
  // Reads from offset 0 whatever the file position; text beyond 256 bytes is dropped.
  const ssize_t n = pread(STDERR_FILENO, buffer, sizeof buffer, 0);
  dup2(saved_, STDERR_FILENO);
  g_uncaught = STDERR_FILENO;
  close(saved_);
  saved_ = -1;
  std::string text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
  for (char& ch : text) {
    if (ch == '\n' || ch == '\r') ch = ' ';
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

}  // namespace orv::backends::posix
