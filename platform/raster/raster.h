#pragma once
// The raster core under the drawing functions: a handle table that knows each handle's kind,
// bitmaps of 32-bit pixels, memory contexts, brushes, and contexts bound to surfaces that the
// host owns. Pixels are stored in the display's format, 0x00RRGGBB.
//
// Handles are reused: a slot's handle changes each time the slot is freed, so a stale handle
// fails instead of reaching the next object (until the slot has been reused 32767 times). At
// most 65534 objects, host-bound contexts included, are alive at once. One thread only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "platform/raster/types.h"

namespace orv::raster {

using ModuleLCDComponent::ColorRef;
using ModuleLCDComponent::Handle;

enum class Kind : int { kContext = 0, kBitmap = 1, kBrush = 2 };
inline constexpr int kKindCount = 3;

using Pixel = std::uint32_t;  // 0x00RRGGBB

// 0x00BBGGRR (only the low 24 bits used) to the display's 0x00RRGGBB, and back.
constexpr Pixel ToPixel(ColorRef c) {
  const auto u = static_cast<std::uint32_t>(c);
  return ((u & 0xFFu) << 16) | (u & 0xFF00u) | ((u >> 16) & 0xFFu);
}
constexpr ColorRef ToColorRef(Pixel p) {
  return static_cast<ColorRef>(((p & 0xFFu) << 16) | (p & 0xFF00u) | ((p >> 16) & 0xFFu));
}

// A block of pixels: the storage of a bitmap, and of the host's control and window surfaces.
struct Surface {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<Pixel> pixels;  // row-major, width * height
  // Bumped by every drawing operation that writes into the surface; the host compares it
  // to know what changed.
  std::uint64_t version = 0;

  Pixel at(std::int32_t x, std::int32_t y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
};

// Makes a surface of width x height pixels filled with fill; nullptr when the size is 0 or
// less or too large to allocate.
std::shared_ptr<Surface> MakeSurface(std::int32_t width, std::int32_t height, Pixel fill = 0);

// A context bound to a surface the host owns: what is drawn into it lands in the surface.
// DeleteDC refuses it and no bitmap can be selected into it; only ReleaseSurfaceContext frees
// it. Rebind replaces the surface (after the host resizes a control). A null surface is
// allowed: the context then draws nothing. Rebind and Release ignore any other handle.
Handle BindSurfaceContext(std::shared_ptr<Surface> surface);
void RebindSurfaceContext(Handle dc, std::shared_ptr<Surface> surface);
void ReleaseSurfaceContext(Handle dc);

// The surface behind a context (its selected bitmap's, or a bound one); nullptr for none.
// The pointer stays valid until the context's bitmap or surface changes or is freed.
const Surface* SurfaceOf(Handle dc);

// Objects currently alive, by kind. Host-bound contexts and the stock 1 x 1 bitmap are not
// counted, so a control that freed everything it made leaves all counts at zero.
int LiveObjects(Kind kind);
int LiveObjects();  // all kinds

// The host's system-colour table, read by OleTranslateColor: index -> 0x00BBGGRR.
// Starts with the usual desktop colours (index 15, button face, is 0x00F0F0F0; 5, window,
// 0x00FFFFFF; 8, window text, 0). SetSystemColor keeps the low 24 bits and ignores an index
// outside the table; ResetSystemColors brings back the defaults.
inline constexpr int kSystemColorCount = 31;
void SetSystemColor(int index, ColorRef color);
ColorRef SystemColor(int index);  // -1 for an index outside the table
void ResetSystemColors();

// Creations (context, bitmap, brush) that have returned 0 so far, for whatever reason.
std::uint64_t FailedCreations();
// Counts a creation that failed in the platform's own drawing functions (Windows), so the
// host sees it as it sees ours.
void NoteFailedCreation();
// Changes whenever what the drawing calls do changes other than through their arguments: a
// system colour set, creations made to fail. The host drops what it concluded from earlier
// frames when it changes.
std::uint64_t DrawingStateVersion();

}  // namespace orv::raster
