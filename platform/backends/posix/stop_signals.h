#pragma once
// SIGINT and SIGTERM as a request to stop, seen through an fd a wait can poll.
//   does:    handlers that set a flag and write a byte to a non-blocking self-pipe, made once
//            connected (a burst of signals fills it and is absorbed); Take() reads the pipe
//            and the flag.
//            Until Connected() the handlers end the process at once with 128 + the signal
//            (a display that never answers must not hold it); a signal ignored at start stays
//            ignored.
//            Without a pipe (no descriptors left), Connected() blocks the two signals and
//            WaitMask() is the mask a ppoll waits under, so that they interrupt the wait,
//            and only it.
//   doesn't: restore the old handlers once connected: they stay for the life of the process,
//            so a signal that comes while the program closes is absorbed, not fatal. (One
//            destroyed before Connected() puts the old ones back.)

#include <signal.h>

namespace orv::backends::posix {

class StopSignals {
 public:
  // Installs the handlers (the first time in the process) in the connecting state.
  StopSignals();
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // From now on a signal is a stop request rather than the end of the process.
  void Connected();
  // The fd that turns readable when a signal came; -1 if no pipe could be made.
  int fd() const;
  // True once for every batch of signals since the last call.
  bool Take();
  // The signal mask for a ppoll: nullptr with the pipe, else one letting the signals in.
  const sigset_t* WaitMask() const;

 private:
  bool connected_ = false;
  bool masked_ = false;
  sigset_t wait_mask_{};
};

}  // namespace orv::backends::posix
