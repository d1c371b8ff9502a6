#include "platform/raster/raster.h"

#include <array>
#include <new>

#include "platform/raster/table.h"

namespace orv::raster {

namespace detail {

constinit TableHolder g_table;

void Table::MakeStock() {
  // Every memory context starts with these selected; made once, shared, never freed.
  stock_bitmap_ = Add(Kind::kBitmap, /*counted=*/false);
  Slot& bitmap = At(stock_bitmap_);
  bitmap.stock = true;
  bitmap.storage = MakeSurface(1, 1);
  stock_surface_ = bitmap.storage.get();

  stock_brush_ = Add(Kind::kBrush, /*counted=*/false);
  Slot& brush = At(stock_brush_);
  brush.stock = true;
  brush.color = ToPixel(0x00FFFFFF);
}

void Table::Unselect(Slot& dc) {
  if (Slot* bitmap = Find(dc.bitmap, Kind::kBitmap); bitmap != nullptr && !bitmap->stock) {
    bitmap->selected_in = 0;
  }
  Unhold(dc.brush);
  dc.bitmap = 0;
  dc.brush = 0;
  dc.target = nullptr;
}

void Table::Hold(Handle brush) {
  if (Slot* s = Find(brush, Kind::kBrush); s != nullptr && !s->stock) ++s->selections;
}

void Table::Unhold(Handle brush) {
  if (Slot* s = Find(brush, Kind::kBrush); s != nullptr && !s->stock) --s->selections;
}

}  // namespace detail

using detail::Slot;
using detail::table;

namespace {

constexpr std::int64_t kMaxPixels = std::int64_t{1} << 28;

// The usual desktop colours, 0x00BBGGRR, by index.
constexpr std::array<ColorRef, kSystemColorCount> kDefaultSystemColors = {{
    0x00C8C8C8,  //  0 scroll bar
    0x00000000,  //  1 desktop
    0x00D1B499,  //  2 active caption
    0x00DBCDBF,  //  3 inactive caption
    0x00F0F0F0,  //  4 menu
    0x00FFFFFF,  //  5 window
    0x00646464,  //  6 window frame
    0x00000000,  //  7 menu text
    0x00000000,  //  8 window text
    0x00000000,  //  9 caption text
    0x00B4B4B4,  // 10 active border
    0x00FCF7F4,  // 11 inactive border
    0x00ABABAB,  // 12 application workspace
    0x00D77800,  // 13 highlight
    0x00FFFFFF,  // 14 highlighted text
    0x00F0F0F0,  // 15 button face
    0x00A0A0A0,  // 16 button shadow
    0x006D6D6D,  // 17 grey text
    0x00000000,  // 18 button text
    0x00000000,  // 19 inactive caption text
    0x00FFFFFF,  // 20 button highlight
    0x00696969,  // 21 3-D dark shadow
    0x00E3E3E3,  // 22 3-D light
    0x00000000,  // 23 tooltip text
    0x00E1FFFF,  // 24 tooltip background
    0x00000000,  // 25 (unused)
    0x00CC6600,  // 26 hot-tracked item
    0x00EAD1B9,  // 27 active caption gradient
    0x00F2E4D7,  // 28 inactive caption gradient
    0x00FF9933,  // 29 menu highlight
    0x00F0F0F0,  // 30 menu bar
}};

constinit std::array<ColorRef, kSystemColorCount> g_system_colors = kDefaultSystemColors;
constinit std::uint64_t g_drawing_state_version = 0;

}  // namespace

std::shared_ptr<Surface> MakeSurface(std::int32_t width, std::int32_t height, Pixel fill) {
  if (width <= 0 || height <= 0) return nullptr;
  const std::int64_t count = std::int64_t{width} * std::int64_t{height};
  if (count > kMaxPixels) return nullptr;
  try {
    auto s = std::make_shared<Surface>();
    s->width = width;
    s->height = height;
    s->pixels.assign(static_cast<std::size_t>(count), fill);
    return s;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

Handle BindSurfaceContext(std::shared_ptr<Surface> surface) {
  detail::Table& t = table();
  const Handle brush = t.stock_brush();  // first: making it may move the slots
  const Handle dc = t.Add(Kind::kContext, /*counted=*/false);
  if (dc == 0) return 0;
  Slot& s = t.At(dc);
  s.bound = true;
  s.brush = brush;
  s.target = surface.get();
  s.storage = std::move(surface);
  return dc;
}

void RebindSurfaceContext(Handle dc, std::shared_ptr<Surface> surface) {
  Slot* s = table().Find(dc, Kind::kContext);
  if (s == nullptr || !s->bound) return;
  s->target = surface.get();
  s->storage = std::move(surface);
}

void ReleaseSurfaceContext(Handle dc) {
  detail::Table& t = table();
  Slot* s = t.Find(dc, Kind::kContext);
  if (s == nullptr || !s->bound) return;
  t.Unselect(*s);
  t.Free(dc);
}

const Surface* SurfaceOf(Handle dc) {
  const Slot* s = table().Find(dc, Kind::kContext);
  return s == nullptr ? nullptr : s->target;
}

int LiveObjects(Kind kind) {
  return table().live(kind);
}

int LiveObjects() {
  int total = 0;
  for (int k = 0; k < kKindCount; ++k) total += table().live(static_cast<Kind>(k));
  return total;
}

void SetSystemColor(int index, ColorRef color) {
  if (index < 0 || index >= kSystemColorCount) return;
  ++g_drawing_state_version;
  g_system_colors[static_cast<std::size_t>(index)] = color & 0x00FFFFFF;
}

ColorRef SystemColor(int index) {
  if (index < 0 || index >= kSystemColorCount) return -1;
  return g_system_colors[static_cast<std::size_t>(index)];
}

void ResetSystemColors() {
  ++g_drawing_state_version;
  g_system_colors = kDefaultSystemColors;
}

namespace {
std::uint64_t g_platform_failed_creations = 0;
}  // namespace

std::uint64_t FailedCreations() { return table().failed_creations() + g_platform_failed_creations; }

void NoteFailedCreation() { ++g_platform_failed_creations; }

std::uint64_t DrawingStateVersion() { return g_drawing_state_version; }

void detail::BumpDrawingState() { ++g_drawing_state_version; }

}  // namespace orv::raster
