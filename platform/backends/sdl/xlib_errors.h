#pragma once
// Xlib's error handlers. Xlib's defaults print two lines and exit on a broken connection, and
// exit on any protocol error; ours say one line and, for a broken connection, end with
// status 1. They are process-wide, so they go in before SDL's first connection and again
// after SDL's start-up (which may set its own).

#include <string_view>

namespace orv::backends::sdl {

// `program` prefixes the line printed when the display is lost.
void InstallXlibHandlers(std::string_view program);

}  // namespace orv::backends::sdl
