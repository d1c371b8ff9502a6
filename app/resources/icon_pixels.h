#pragma once
// The window's icon: the 32x32 and 16x16 colour images of orvanta.ico as 0x00RRGGBB pixels,
// row-major from the top row. icon_pixels.cpp is written by generate_icons.cpp.

#include <cstdint>
#include <span>

#include "platform/raster/raster.h"

namespace orv::resources {

inline constexpr std::int32_t kIconSize = 32;
inline constexpr std::int32_t kSmallIconSize = 16;

// kIconSize * kIconSize pixels, and kSmallIconSize * kSmallIconSize.
std::span<const raster::Pixel> IconPixels();
std::span<const raster::Pixel> SmallIconPixels();

}  // namespace orv::resources
