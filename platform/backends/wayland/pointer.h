#pragma once
// The seat's pointer: left, middle and right presses and releases on a window's own surface
// (not on the decorations libdecor draws), in the host's pixels, the presses counted into
// clicks by the counter the X11 backend uses.

#include <wayland-client.h>

#include <cstdint>
#include <functional>
#include <optional>

#include "platform/backends/posix/clicks.h"
#include "platform/host/backend.h"

namespace orv::backends::wayland {

class Pointer {
 public:
  struct Target {
    host::WindowId id;
    double pixels_per_unit;
  };
  // `find` names the window a surface belongs to; `emit` takes each event.
  Pointer(wl_seat* seat, std::function<std::optional<Target>(wl_surface*)> find,
          std::function<void(host::Event)> emit);
  ~Pointer();  // and the seat's
  Pointer(const Pointer&) = delete;
  Pointer& operator=(const Pointer&) = delete;

 private:
  static void Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities);
  static void Enter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x,
                    wl_fixed_t y);
  static void Leave(void* data, wl_pointer*, std::uint32_t, wl_surface*);
  static void Motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y);
  static void Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t time,
                     std::uint32_t button, std::uint32_t state);
  static void Axis(void*, wl_pointer*, std::uint32_t, std::uint32_t, wl_fixed_t) {}

  wl_seat* seat_;
  wl_pointer* pointer_ = nullptr;
  std::function<std::optional<Target>(wl_surface*)> find_;
  std::function<void(host::Event)> emit_;
  wl_surface* over_ = nullptr;  // the surface the pointer is in
  wl_fixed_t fx_ = 0, fy_ = 0;  // where in it
  posix::ClickCounter clicks_;
};

}  // namespace orv::backends::wayland
