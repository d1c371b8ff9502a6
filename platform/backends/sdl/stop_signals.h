#pragma once
// SIGINT and SIGTERM over the program's life, and the wait on the X connection that lets them
// in. Before a window exists a stop signal ends the process at once (nothing is open that a
// close could tidy); while windows are open it asks them to close; once the last one is
// closing it is absorbed, so a clean close ends with status 0 however many signals follow.

#include <poll.h>
#include <signal.h>

#include <optional>

#include "platform/host/backend.h"

struct _XDisplay;  // Xlib's Display

namespace orv::backends::sdl {

// Installs the handlers, before anything connects to a display (Xlib's connect and libXau can
// block or spin; SDL keeps its own handlers off once ours are in). A signal the process was
// started with ignored stays ignored.
void InstallStopHandlers();
// A window is open: stop signals now ask for a close instead of ending the process.
void StopSignalsAskToClose();
// Closing has begun: stop signals are absorbed from here on.
void StopSignalsAbsorbed();
// True once, after a stop signal arrived while windows were open.
bool TakeStopRequest();

// Blocks SIGINT and SIGTERM, so they arrive only inside WaitOnConnection; `previous` gets the
// mask to sleep with (the one the process had).
void BlockStopSignals(sigset_t& previous);
void RestoreSignalMask(const sigset_t& previous);

enum class Woken { kDeadline, kReadable, kSignal };
// Sleeps on the connection until something arrives, the deadline passes or a signal comes
// in, to the nanosecond.
Woken WaitOnConnection(::_XDisplay* display, std::optional<host::Clock::time_point> deadline,
                       const sigset_t& sleep_mask);

}  // namespace orv::backends::sdl
