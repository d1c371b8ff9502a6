#pragma once
// A connection that hangs (a server that accepts and never answers) is not silent: while
// one lives, a line goes to stderr once `after` has passed, saying what the program waits
// for ("orvanta: still waiting for the X server on :9 to answer"). SIGINT and SIGTERM end
// the process meanwhile (StopSignals). One SIGALRM timer; the old handler comes back. The
// line goes to the real stderr while a CaughtStderr holds it.

#include <chrono>
#include <string>

#include <signal.h>

namespace orv::backends::posix {

class WaitingNotice {
 public:
  // `what`: "the X server on :9 to answer"; the line is "<program>: still waiting for <what>".
  WaitingNotice(const std::string& what, std::chrono::seconds after);
  ~WaitingNotice();
  WaitingNotice(const WaitingNotice&) = delete;
  WaitingNotice& operator=(const WaitingNotice&) = delete;

 private:
  struct sigaction old_ {};
  bool armed_ = false;
};

}  // namespace orv::backends::posix
