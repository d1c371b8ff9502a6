/*
 * Chooses the one pixel layout used to draw to the server and converts rows of host pixels into
 * it. The FormatOf that takes the setup looks up the root visual with its depth and pixmap format;
 * the other accepts or refuses that combination and fills in a PixelFormat. Convert then relies on
 * that screening: it tests only 16 bits a pixel and by_masks, and treats whatever is left as 8-8-8
 * in 32 bits.
 */
#include "platform/backends/x11/format.h"

#include <cstdio>
#include <optional>
#include <stdexcept>

namespace orv::backends::x11 {
namespace {

const char* ClassName(std::uint8_t visual_class) {
  switch (visual_class) {
    case XCB_VISUAL_CLASS_STATIC_GRAY: return "StaticGray";
    case XCB_VISUAL_CLASS_GRAY_SCALE: return "GrayScale";
    case XCB_VISUAL_CLASS_STATIC_COLOR: return "StaticColor";
    case XCB_VISUAL_CLASS_PSEUDO_COLOR: return "PseudoColor";
    case XCB_VISUAL_CLASS_TRUE_COLOR: return "TrueColor";
    case XCB_VISUAL_CLASS_DIRECT_COLOR: return "DirectColor";
    default: return "unknown";
  }
}

// A mask of one run of 1 to 16 bits, as its lowest bit and width; nullopt for any other.
std::optional<PixelFormat::Channel> ChannelOf(std::uint32_t mask) {
  // Must come first: __builtin_ctz is undefined for 0.
  if (mask == 0) return std::nullopt;
  const auto shift = static_cast<std::uint8_t>(__builtin_ctz(mask));
  const std::uint32_t run = mask >> shift;
  // A run of ones plus one shares no bit with it: 0x3FF & 0x400 is 0, while a mask with a gap such
  // as 0x5 gives 0x5 & 0x6 = 0x4.
  if ((run & (run + 1)) != 0) return std::nullopt;  // not contiguous
  const auto bits = static_cast<std::uint8_t>(__builtin_popcount(run));
  if (bits > 16) return std::nullopt;
  return PixelFormat::Channel{shift, bits};
}

// 8 bits widened (the top bits repeated below, so 0xFF is the mask's full scale) or narrowed.
std::uint32_t Scaled(std::uint32_t value8, PixelFormat::Channel c) {
  std::uint32_t v = 0;
  // One copy of the byte for each 8 bits begun, then the surplus low bits are dropped. For 10
  // bits, 0x80 becomes 0x8080, and shifting right by 16 - 10 = 6 leaves 0x202; 0xFF gives 0x3FF.
  for (int have = 0; have < c.bits; have += 8) v = (v << 8) | value8;
  const int have = (c.bits + 7) / 8 * 8;
  return (v >> (have - c.bits)) << c.shift;
}

}  // namespace

std::size_t PixelFormat::RowBytes(std::int32_t width) const {
  const std::size_t bits = static_cast<std::size_t>(width) * bits_per_pixel;
  const std::size_t pad = scanline_pad;
  // Rounds up to whole pad units, then to bytes: 3 pixels of 16 bits padded to 32 are 48 bits, so
  // 64, so 8 bytes. The pad must not be 0.
  return (bits + pad - 1) / pad * pad / 8;
}

void PixelFormat::Convert(const raster::Pixel* from, std::int32_t count, std::uint8_t* to) const {
  if (bits_per_pixel == 16) {
    for (std::int32_t i = 0; i < count; ++i) {
      const raster::Pixel p = from[i];
      // Keeps the top 5, 6 and 5 bits of red, green and blue: 0x00FF8040 becomes 0xFC08.
      auto v = static_cast<std::uint16_t>(((p >> 8) & 0xF800u) | ((p >> 5) & 0x07E0u) |
                                          ((p >> 3) & 0x001Fu));
      // The bytes are written lowest first below, whatever the host's own order, so swapping here
      // puts the high byte first.
      if (msb_first) v = static_cast<std::uint16_t>((v << 8) | (v >> 8));
      to[2 * i] = static_cast<std::uint8_t>(v);
      to[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    }
    return;
  }
  if (by_masks) {
    for (std::int32_t i = 0; i < count; ++i) {
      const raster::Pixel p = from[i];
      raster::Pixel v = Scaled((p >> 16) & 0xFFu, red) | Scaled((p >> 8) & 0xFFu, green) |
                        Scaled(p & 0xFFu, blue);
      if (msb_first) v = __builtin_bswap32(v);
      for (int b = 0; b < 4; ++b) to[4 * i + b] = static_cast<std::uint8_t>(v >> (8 * b));
    }
    return;
  }
  // A 32-bit visual has alpha in the top byte; a 24-bit one ignores it.
  const raster::Pixel alpha = depth == 32 ? 0xFF000000u : 0u;
  for (std::int32_t i = 0; i < count; ++i) {
    raster::Pixel v = (from[i] & 0x00FFFFFFu) | alpha;
    if (msb_first) v = __builtin_bswap32(v);
    for (int b = 0; b < 4; ++b) to[4 * i + b] = static_cast<std::uint8_t>(v >> (8 * b));
  }
}

PixelFormat FormatOf(const xcb_visualtype_t& visual, std::uint8_t depth,
                     std::uint8_t bits_per_pixel, std::uint8_t scanline_pad, bool msb_first) {
  const bool true_color = visual._class == XCB_VISUAL_CLASS_TRUE_COLOR;
  const bool rgb888 = visual.red_mask == 0xFF0000u && visual.green_mask == 0x00FF00u &&
                      visual.blue_mask == 0x0000FFu;
  const bool rgb565 = visual.red_mask == 0xF800u && visual.green_mask == 0x07E0u &&
                      visual.blue_mask == 0x001Fu;
  // Plain 8-8-8 is kept out of the masks case, so by_masks stays false for it;
  // ServerImage::HostPixels lends the picture only then.
  const bool packed888 = rgb888 && (depth == 24 || depth == 32) && bits_per_pixel == 32;
  const auto red = ChannelOf(visual.red_mask), green = ChannelOf(visual.green_mask),
             blue = ChannelOf(visual.blue_mask);
  // Red above green above blue, as deep colour screens lay them out.
  const bool masks = !packed888 && bits_per_pixel == 32 && depth >= 24 && depth <= 32 && red &&
                     green && blue && blue->shift + blue->bits <= green->shift &&
                     green->shift + green->bits <= red->shift;
  // The 16-bit case needs exactly 5-6-5, since Convert has those shifts fixed.
  const bool ok =
      true_color && (packed888 || masks || (rgb565 && depth == 16 && bits_per_pixel == 16));
  if (!ok) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "unsupported visual 0x%x: %s, depth %u, %u bits a pixel, masks %06x %06x %06x",
                  visual.visual_id, ClassName(visual._class), depth, bits_per_pixel,
                  visual.red_mask, visual.green_mask, visual.blue_mask);
    throw std::runtime_error(line);
  }
  PixelFormat format;
  format.depth = depth;
  format.bits_per_pixel = bits_per_pixel;
  // A floor of 8 keeps RowBytes from dividing by zero.
  format.scanline_pad = scanline_pad >= 8 ? scanline_pad : 8;
  format.msb_first = msb_first;
  format.visual = visual.visual_id;
  if (masks) {
    format.by_masks = true;
    format.red = *red;
    format.green = *green;
    format.blue = *blue;
  }
  return format;
}

PixelFormat FormatOf(const xcb_setup_t* setup, const xcb_screen_t* screen) {
  const bool msb_first = setup->image_byte_order == XCB_IMAGE_ORDER_MSB_FIRST;
  for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
    for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
      if (v.data->visual_id != screen->root_visual) continue;
      for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        // Bits per pixel and padding are listed by depth, not by visual, so the depth that holds
        // the root visual selects them.
        if (f.data->depth == d.data->depth) {
          return FormatOf(*v.data, d.data->depth, f.data->bits_per_pixel, f.data->scanline_pad,
                          msb_first);
        }
      }
    }
  }
  // Also reached when the visual was found but no pixmap format has its depth.
  throw std::runtime_error("the screen's root visual is not listed among its depths");
}

}  // namespace orv::backends::x11
