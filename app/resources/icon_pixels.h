#pragma once
// The window's icon: the 32x32 colour image of orvanta.ico as 0x00RRGGBB pixels, row-major
// from the top row. icon_pixels.cpp is written by generate_icons.cpp.

#include <cstdint>
#include <span>

#include "platform/raster/raster.h"

namespace orv::resources {

inline constexpr std::int32_t kIconSize = 32;

// kIconSize * kIconSize pixels.
std::span<const raster::Pixel> IconPixels();

}  // namespace orv::resources
