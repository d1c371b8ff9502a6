#pragma once
// The screen's logical resolution: the desktop's Xft.dpi resource (what HiDPI desktops set,
// in the RESOURCE_MANAGER property), else the screen's size in pixels over its size in
// millimetres (what Xvfb -dpi and xrandr --dpi set).

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/backends/common/dpi.h"

namespace orv::backends::x11 {

// The value of the Xft.dpi entry of a resource database string ("Xft.dpi:\t120\n..."); none
// when absent, empty or not a positive number.
std::optional<float> XftDpi(std::string_view resources);

using backends::DpiFromMillimetres;  // common/dpi.h

}  // namespace orv::backends::x11
