#include "platform/backends/wayland/decor.h"

#include <dirent.h>
#include <libdecor.h>

#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "platform/backends/wayland/registry.h"

namespace orv::backends::wayland {
namespace {

// libdecor's error callback has no user data; the process has one backend.
std::string* decor_error = nullptr;

void DecorError(libdecor*, libdecor_error, const char* message) {
  // The first message is kept, as later ones may only follow from it.
  if (decor_error != nullptr && decor_error->empty()) *decor_error = message;
}

libdecor_interface decor_interface = {DecorError, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}};

bool HoldsPlugin(const char* folder) {
  DIR* dir = ::opendir(folder);
  if (dir == nullptr) return false;
  bool found = false;
  while (const dirent* e = ::readdir(dir)) {
    if (std::string_view(e->d_name).ends_with(".so")) found = true;
  }
  ::closedir(dir);
  return found;
}

}  // namespace

Decor::~Decor() {
  if (decor_ != nullptr) libdecor_unref(decor_);
  if (decor_error == &error_) decor_error = nullptr;
}

// libdecor takes an empty LIBDECOR_PLUGIN_DIR for a folder of no plugins; empty is unset.
// Where it finds none it says so on stderr and decorates nothing: a window with no title bar
// and no close button. So a folder it is pointed at must hold a plugin (a .so).
libdecor* Decor::Get() {
  if (decor_ != nullptr) return decor_;
  if (const char* dir = std::getenv("LIBDECOR_PLUGIN_DIR"); dir != nullptr) {
    if (*dir == '\0') {
      unsetenv("LIBDECOR_PLUGIN_DIR");
    } else if (!HoldsPlugin(dir)) {
      throw std::runtime_error(std::string("libdecor has no decorations: LIBDECOR_PLUGIN_DIR=") +
                               dir + " holds no plugin (" + registry_.name() + ")");
    }
  }
  error_.clear();
  decor_error = &error_;
  decor_ = libdecor_new(registry_.display(), &decor_interface);
  if (decor_ == nullptr || !error_.empty()) {
    const std::string why = error_.empty() ? "libdecor cannot start" : error_;
    if (decor_ != nullptr) libdecor_unref(decor_);
    decor_ = nullptr;
    throw std::runtime_error(why + " (" + registry_.name() + ")");
  }
  return decor_;
}

}  // namespace orv::backends::wayland
