#include "platform/backends/sdl/xlib_errors.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace orv::backends::sdl {
namespace {

char g_program[64] = "orvanta";

// A request that names a window already destroyed (by us, as SDL wakes its wait by sending
// an event to one, or from outside before we read its DestroyNotify) is harmless: the window
// is gone and its form is being unloaded. Anything else is said in one line, and the clock
// goes on.
int OnXError(Display* /*display*/, XErrorEvent* event) {
  if (event->error_code == BadWindow || event->error_code == BadDrawable) return 0;
  std::fprintf(stderr, "%s: X error %d on request %d\n", g_program, event->error_code,
               event->request_code);
  return 0;
}

// Returning would make Xlib print its own lines and exit, so this never returns.
int OnDisplayLost(Display* display) {
  const int error = errno;
  const char* reason = (error == 0 || error == EPIPE || error == EAGAIN || error == ECONNRESET)
                           ? "the X server closed the connection"
                           : std::strerror(error);
  // Xlib gives up the connection as well when it cannot allocate.
  const char* what = error == ENOMEM ? "out of memory" : "lost the display: ";
  if (error == ENOMEM) reason = "";
  char line[256];
  const int n = std::snprintf(line, sizeof line, "%s: %s%s (%s)\n", g_program, what, reason,
                              display != nullptr ? XDisplayString(display) : "?");
  if (n > 0) {
    const auto len = std::min(static_cast<std::size_t>(n), sizeof line - 1);
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line, len);
  }
  _exit(1);
}

}  // namespace

void InstallXlibHandlers(std::string_view program) {
  const auto len = std::min(program.size(), sizeof g_program - 1);
  std::memcpy(g_program, program.data(), len);
  g_program[len] = '\0';
  XSetIOErrorHandler(OnDisplayLost);
  XSetErrorHandler(OnXError);
}

}  // namespace orv::backends::sdl
