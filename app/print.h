#pragma once
// What a command prints to stdout (--help, --version), written whole: a write that fails is
// the command's failure, one line on stderr, as GNU programs do.

namespace orv::app {

// 0 when all of `text` reached stdout; else one line "<program>: cannot write <what>:
// <reason>" on stderr and 1. `stdout_closed`: stdout was closed when the program started (the
// repair of the standard descriptors gave it /dev/null, which would take anything).
int PrintWhole(const char* program, const char* text, const char* what, bool stdout_closed = false);

}  // namespace orv::app
