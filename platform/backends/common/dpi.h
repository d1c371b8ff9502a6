#pragma once
// A screen's dots per inch from its size in pixels and in millimetres, as the display
// reports them; none when either is unknown (0).

#include <cstdint>
#include <optional>

namespace orv::backends {

inline std::optional<float> DpiFromMillimetres(std::int32_t pixels, std::int32_t millimetres) {
  if (pixels <= 0 || millimetres <= 0) return std::nullopt;
  return static_cast<float>(pixels) * 25.4f / static_cast<float>(millimetres);
}

}  // namespace orv::backends
