#include "platform/backends/wayland/decor.h"

#include <libdecor.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/backends/posix/caught_stderr.h"
#include "platform/backends/wayland/registry.h"

namespace orv::backends::wayland {
namespace {

// libdecor's error callback has no user data; the process has one backend.
std::string* decor_error = nullptr;

void DecorError(libdecor*, libdecor_error, const char* message) {
  if (decor_error != nullptr && decor_error->empty()) *decor_error = message;
}

libdecor_interface decor_interface = {DecorError, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};

}  // namespace

Decor::~Decor() {
  if (decor_ != nullptr) libdecor_unref(decor_);
  if (decor_error == &error_) decor_error = nullptr;
}

// libdecor takes an empty LIBDECOR_PLUGIN_DIR for a folder of no plugins; empty is unset.
// Where it finds none it says so on stderr and decorates nothing: a window with no title bar
// and no close button. Its lines are caught and become the reason it cannot start.
libdecor* Decor::Get() {
  if (decor_ != nullptr) return decor_;
  if (const char* dir = std::getenv("LIBDECOR_PLUGIN_DIR"); dir != nullptr && *dir == '\0') {
    unsetenv("LIBDECOR_PLUGIN_DIR");
  }
  error_.clear();
  decor_error = &error_;
  {
    posix::CaughtStderr caught;
    decor_ = libdecor_new(registry_.display(), &decor_interface);
    if (const std::string said = caught.Release(); !said.empty() && error_.empty()) {
      const char* dir = std::getenv("LIBDECOR_PLUGIN_DIR");
      error_ = "libdecor has no decorations" +
               (dir != nullptr ? std::string(" with LIBDECOR_PLUGIN_DIR=") + dir : "") + ": " + said;
    }
  }
  if (decor_ == nullptr || !error_.empty()) {
    const std::string why = error_.empty() ? "libdecor cannot start" : error_;
    if (decor_ != nullptr) libdecor_unref(decor_);
    decor_ = nullptr;
    throw std::runtime_error(why + " (" + registry_.name() + ")");
  }
  return decor_;
}

}  // namespace orv::backends::wayland
