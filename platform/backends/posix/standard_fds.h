#pragma once
// A process started with stdin, stdout or stderr closed would give the next descriptor it
// opens (a display connection's socket, say) that number, and a line meant for stderr would
// go into it. Opening /dev/null on each closed one first keeps the three where they belong.

namespace orv::backends::posix {

void OpenClosedStandardDescriptors();

}  // namespace orv::backends::posix
