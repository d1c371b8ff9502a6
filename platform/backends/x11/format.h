#pragma once
// The server's pixel format for our window, and our 0x00RRGGBB pixels converted to it.
//   does:    TrueColor visuals of depth 24 or 32 at 32 bits a pixel (8-8-8, alpha made
//            opaque), other contiguous masks in that order at 32 bits a pixel (10-10-10 of
//            a deep colour screen at depth 30: each channel's 8 bits widened to its mask,
//            full scale to full scale), and of depth 16 at 16 bits (5-6-5); either byte
//            order.
//   doesn't: palettes, 15-bit, 24-bit packed or other layouts: those fail at start-up.

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/raster/raster.h"

namespace orv::backends::x11 {

struct PixelFormat {
  std::uint8_t depth = 24;
  std::uint8_t bits_per_pixel = 32;
  std::uint8_t scanline_pad = 32;
  bool msb_first = false;  // the server's image byte order; bytes are written explicitly
  xcb_visualid_t visual = 0;
  // Where the masks are not 8-8-8 at 32 bits: each channel's lowest bit and width.
  struct Channel {
    std::uint8_t shift = 0, bits = 8;
  };
  bool by_masks = false;
  Channel red, green, blue;

  std::size_t RowBytes(std::int32_t width) const;
  // `count` pixels from `from` into `to`, in the server's format.
  void Convert(const raster::Pixel* from, std::int32_t count, std::uint8_t* to) const;
};

// The format of the screen's root visual; throws std::runtime_error naming the visual when it
// is not one we can draw into.
PixelFormat FormatOf(const xcb_setup_t* setup, const xcb_screen_t* screen);

// For a visual already looked up: its class, depth, masks and the setup's pixmap format.
PixelFormat FormatOf(const xcb_visualtype_t& visual, std::uint8_t depth,
                     std::uint8_t bits_per_pixel, std::uint8_t scanline_pad, bool msb_first);

}  // namespace orv::backends::x11
