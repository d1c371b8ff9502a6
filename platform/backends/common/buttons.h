#pragma once
// Mouse buttons by the numbers a window system gives them: X's 1 left, 2 middle, 3 right by
// default, or another system's numbering (the kernel's BTN_LEFT... that Wayland passes on).

#include <cstdint>
#include <optional>

#include "platform/host/backend.h"

namespace orv::backends {

struct ButtonNumbers {
  std::uint32_t left, middle, right;
};
inline constexpr ButtonNumbers kXButtonNumbers{1, 2, 3};

inline std::optional<host::MouseButton> ButtonOf(std::uint32_t number,
                                                 const ButtonNumbers& numbers = kXButtonNumbers) {
  if (number == numbers.left) return host::MouseButton::kLeft;
  if (number == numbers.middle) return host::MouseButton::kMiddle;
  if (number == numbers.right) return host::MouseButton::kRight;
  return std::nullopt;  // the wheel and the rest
}

}  // namespace orv::backends
