#pragma once
// Mouse buttons as X and most window systems number them: 1 left, 2 middle, 3 right.

#include <cstdint>
#include <optional>

#include "platform/host/backend.h"

namespace orv::backends {

inline std::optional<host::MouseButton> ButtonOf(std::uint32_t number) {
  switch (number) {
    case 1: return host::MouseButton::kLeft;
    case 2: return host::MouseButton::kMiddle;
    case 3: return host::MouseButton::kRight;
    default: return std::nullopt;  // the wheel and the rest
  }
}

}  // namespace orv::backends
