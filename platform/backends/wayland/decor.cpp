/*
 * Creates the libdecor context on first use and shares it afterwards, turning errors reported
 * during start-up into an exception.
 */
#include "platform/backends/wayland/decor.h"

#include <libdecor.h>

#include <stdexcept>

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

}  // namespace

Decor::~Decor() {
  if (decor_ != nullptr) libdecor_unref(decor_);
  if (decor_error == &error_) decor_error = nullptr;
}

libdecor* Decor::Get() {
  if (decor_ != nullptr) return decor_;
  error_.clear();
  decor_error = &error_;
  decor_ = libdecor_new(registry_.display(), &decor_interface);
  // An error can arrive through the callback even when a context is returned, so both are checked.
  if (decor_ == nullptr || !error_.empty()) {
    const std::string why = error_.empty() ? "libdecor cannot start" : error_;
    if (decor_ != nullptr) libdecor_unref(decor_);
    // Cleared so the destructor does not unref it again and a later Get starts afresh.
    decor_ = nullptr;
    throw std::runtime_error(why + " (" + registry_.name() + ")");
  }
  return decor_;
}

}  // namespace orv::backends::wayland
