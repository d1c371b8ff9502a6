#pragma once
// A process started with stdin, stdout or stderr closed would give the next descriptor it
// opens (a display connection's socket, say) that number, and a line meant for stderr would
// go into it. Opening /dev/null on each closed one first keeps the three where they belong;
// what a command prints to a stdout that was closed is still a failed write (app/print.h).

namespace orv::backends::posix {

// Which of them were closed (and now lead to /dev/null).
struct ClosedStandardDescriptors {
  bool in = false, out = false, err = false;
};

ClosedStandardDescriptors OpenClosedStandardDescriptors();

}  // namespace orv::backends::posix
