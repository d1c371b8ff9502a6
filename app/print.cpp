/*
 * Sends a text to stdout through Say and returns an exit status.
 */
#include "app/print.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/say.h"

namespace orv::app {

int PrintWhole(const char* program, const char* text, const char* what, bool stdout_closed) {
  // The reason reported when `stdout_closed` is set, as Say is then skipped.
  errno = EBADF;
  if (stdout_closed || !Say(Stream::kOutput, text)) {
    std::fprintf(stderr, "%s: cannot write %s: %s\n", program, what, std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace orv::app
