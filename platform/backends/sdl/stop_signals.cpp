/*
 * Moves SIGINT and SIGTERM through three stages that only go forward, with one handler reading the
 * stage to end the process, raise a flag or do nothing. The flag is collected later by polling, so
 * the handler itself does no window work. Blocking both signals outside the sleep closes the gap
 * between testing the flag and going to sleep.
 */
#include "platform/backends/sdl/stop_signals.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <chrono>

namespace orv::backends::sdl {
namespace {

enum Stage : int { kStarting, kOpen, kClosing };
volatile sig_atomic_t g_stage = kStarting;
volatile sig_atomic_t g_stop = 0;

void OnStopSignal(int sig) {
  switch (g_stage) {
    case kStarting:
      // The default action, with the status a shell expects (130, 143).
      ::signal(sig, SIG_DFL);
      ::raise(sig);
      // The signal stays blocked while its own handler runs, so the raised copy is pending until
      // this return and ends the process then.
      return;
    case kOpen:
      g_stop = 1;
      return;
    default:
      return;
  }
}

}  // namespace

void InstallStopHandlers() {
  for (const int sig : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a blocking connect or read returns to be stopped
    ::sigaction(sig, &action, nullptr);
  }
}

void StopSignalsAskToClose() {
  // Only the first stage advances, so a late call cannot undo kClosing.
  if (g_stage == kStarting) g_stage = kOpen;
}

void StopSignalsAbsorbed() {
  g_stage = kClosing;
}

bool TakeStopRequest() {
  if (g_stop == 0 || g_stage != kOpen) return false;
  g_stop = 0;
  return true;
}

void BlockStopSignals(sigset_t& previous) {
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGINT);
  sigaddset(&stop, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop, &previous);
}

void RestoreSignalMask(const sigset_t& previous) {
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

Woken WaitOnConnection(::_XDisplay* display, std::optional<host::Clock::time_point> deadline,
                       const sigset_t& sleep_mask) {
  timespec timeout{};
  if (deadline) {
    const auto left = *deadline - host::Clock::now();
    // A deadline already passed returns without sleeping, so no blocked signal is let in here.
    if (left <= host::Clock::duration::zero()) return Woken::kDeadline;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // 1.5 s left is 1500000000 ns, giving tv_sec 1 and tv_nsec 500000000.
    timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
    timeout.tv_nsec = static_cast<long>(ns % 1000000000);
  }
  pollfd fd{ConnectionNumber(display), POLLIN, 0};
  // ppoll swaps the mask and sleeps as one step, so a stop signal already pending interrupts it at
  // once. A null timeout waits without limit.
  const int n = ppoll(&fd, 1, deadline ? &timeout : nullptr, &sleep_mask);
  if (n == 0) return Woken::kDeadline;
  if (n < 0 && errno == EINTR) return Woken::kSignal;
  return Woken::kReadable;  // (an error on the fd shows as soon as Xlib reads)
}

}  // namespace orv::backends::sdl
