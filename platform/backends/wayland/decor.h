#pragma once
// libdecor, started only for a window the compositor will not decorate: its start loads the
// decoration plugin (cairo, pango, fontconfig and a font, GLib: about 10 MB resident), which a
// compositor that offers xdg-decoration makes unnecessary.
//   does:    Get starts libdecor on the backend's connection at its first call and gives the
//            same context after.
//   doesn't: decorate anything itself (window.h).

#include <string>

struct libdecor;

namespace orv::backends::wayland {

class Registry;

class Decor {
 public:
  explicit Decor(Registry& registry) : registry_(registry) {}
  ~Decor();
  Decor(const Decor&) = delete;
  Decor& operator=(const Decor&) = delete;

  // Throws std::runtime_error with libdecor's reason and the display's name when it cannot
  // start; a later call tries again.
  libdecor* Get();

 private:
  Registry& registry_;
  libdecor* decor_ = nullptr;
  std::string error_;
};

}  // namespace orv::backends::wayland
