#pragma once
// The screen's logical resolution: the desktop's Xft.dpi resource (what HiDPI desktops set,
// in the RESOURCE_MANAGER property), else the screen's size in pixels over its size in
// millimetres (what Xvfb -dpi and xrandr --dpi set).

#include <cstdint>
#include <optional>
#include <string_view>

namespace orv::backends::x11 {

// The value Xft.dpi has in a resource database string ("Xft.dpi:\t120\n...", "*dpi: 144"),
// by X's matching rules; none when no entry matches or the one that does is not a number of
// at least host::kLowestDpi.
std::optional<float> XftDpi(std::string_view resources);

// A screen's dots per inch from its size in pixels and in millimetres, as the server reports
// them; none when either is unknown (0).
inline std::optional<float> DpiFromMillimetres(std::int32_t pixels, std::int32_t millimetres) {
  if (pixels <= 0 || millimetres <= 0) return std::nullopt;
  return static_cast<float>(pixels) * 25.4f / static_cast<float>(millimetres);
}

}  // namespace orv::backends::x11
