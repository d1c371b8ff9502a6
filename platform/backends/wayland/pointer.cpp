/*
 * Turns a seat's pointer events into host mouse presses and releases. Enter, Leave and Motion only
 * record the surface and the position in it; Button reads that state, asks find_ for the window
 * and its pixel ratio, and hands the result to emit_. The wl_pointer exists only while the seat
 * says it has one, so Capabilities makes and drops it.
 */
#include "platform/backends/wayland/pointer.h"

#include <linux/input-event-codes.h>

#include <cmath>

#include "platform/backends/common/buttons.h"

namespace orv::backends::wayland {
namespace {

// wl_pointer passes on the kernel's button codes.
constexpr ButtonNumbers kKernelButtons{BTN_LEFT, BTN_MIDDLE, BTN_RIGHT};

std::int32_t ToPixels(wl_fixed_t units, double pixels_per_unit) {
  return static_cast<std::int32_t>(std::floor(wl_fixed_to_double(units) * pixels_per_unit));
}

}  // namespace

Pointer::Pointer(wl_seat* seat, std::function<std::optional<Target>(wl_surface*)> find,
                 std::function<void(host::Event)> emit)
    : seat_(seat), find_(std::move(find)), emit_(std::move(emit)) {
  static const wl_seat_listener listener = {.capabilities = Capabilities,
                                            .name = [](void*, wl_seat*, const char*) {}};
  wl_seat_add_listener(seat_, &listener, this);
}

Pointer::~Pointer() {
  if (pointer_ != nullptr) {
    if (wl_pointer_get_version(pointer_) >= WL_POINTER_RELEASE_SINCE_VERSION) {
      wl_pointer_release(pointer_);
    } else {
      wl_pointer_destroy(pointer_);
    }
  }
  if (wl_seat_get_version(seat_) >= WL_SEAT_RELEASE_SINCE_VERSION) {
    wl_seat_release(seat_);
  } else {
    wl_seat_destroy(seat_);
  }
}

void Pointer::Capabilities(void* data, wl_seat* seat, std::uint32_t capabilities) {
  auto* self = static_cast<Pointer*>(data);
  const bool has = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  // The seat may announce its capabilities again, so a pointer is made only when none is held.
  if (has && self->pointer_ == nullptr) {
    // Seat version 3: these are all the events it sends.
    static const wl_pointer_listener listener = [] {
      wl_pointer_listener l{};
      l.enter = Enter;
      l.leave = Leave;
      l.motion = Motion;
      l.button = Button;
      l.axis = Axis;
      return l;
    }();
    self->pointer_ = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(self->pointer_, &listener, self);
  } else if (!has && self->pointer_ != nullptr) {
    wl_pointer_destroy(self->pointer_);
    self->pointer_ = nullptr;
    // A destroyed pointer sends no leave, so the surface is forgotten here.
    self->over_ = nullptr;
  }
}

void Pointer::Enter(void* data, wl_pointer*, std::uint32_t, wl_surface* surface, wl_fixed_t x,
                    wl_fixed_t y) {
  auto* self = static_cast<Pointer*>(data);
  self->over_ = surface;
  // Enter carries the first position; a press can follow it with no motion between.
  Motion(data, nullptr, 0, x, y);
}

void Pointer::Leave(void* data, wl_pointer*, std::uint32_t, wl_surface*) {
  static_cast<Pointer*>(data)->over_ = nullptr;
}

void Pointer::Motion(void* data, wl_pointer*, std::uint32_t, wl_fixed_t x, wl_fixed_t y) {
  auto* self = static_cast<Pointer*>(data);
  self->fx_ = x;
  self->fy_ = y;
}

void Pointer::Button(void* data, wl_pointer*, std::uint32_t, std::uint32_t time,
                     std::uint32_t button, std::uint32_t state) {
  auto* self = static_cast<Pointer*>(data);
  const auto which = ButtonOf(button, kKernelButtons);
  // Looked up at each press: the window's scale may have changed since the pointer came in.
  const auto target = self->over_ != nullptr ? self->find_(self->over_) : std::nullopt;
  // Drops a press on a surface that find_ does not know, and a button that ButtonOf does not map.
  if (!target || !which) return;
  const std::int32_t x = ToPixels(self->fx_, target->pixels_per_unit);
  const std::int32_t y = ToPixels(self->fy_, target->pixels_per_unit);
  if (state == WL_POINTER_BUTTON_STATE_RELEASED) {
    self->emit_(host::MouseUp{target->id, x, y, *which});
  } else {
    // Only presses go to the counter, with their place in pixels and the compositor's time for
    // them.
    const int count = self->clicks_.Press(*which, x, y, time);
    self->emit_(host::MouseDown{target->id, x, y, *which, count});
  }
}

}  // namespace orv::backends::wayland
