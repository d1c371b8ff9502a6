#include <algorithm>
#include <cstring>

#include "platform/raster/ModuleLCDComponent.h"
#include "platform/raster/raster.h"
#include "platform/raster/table.h"

namespace ModuleLCDComponent {

namespace {

using orv::raster::Kind;
using orv::raster::Pixel;
using orv::raster::Surface;
using orv::raster::detail::Slot;
using orv::raster::detail::table;

// The part of a rectangle that lies inside a surface.
struct Box {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
  bool empty() const { return left >= right || top >= bottom; }
  std::int32_t width() const { return right - left; }
};

// Every primitive clips here first; after it the loops need no checks. The edges come in
// 64 bits, so that no sum of two 32-bit coordinates can overflow on the way.
[[gnu::always_inline]] inline Box Clip(const Surface& s, std::int64_t left, std::int64_t top,
                                       std::int64_t right, std::int64_t bottom) {
  Box b;
  b.left = static_cast<std::int32_t>(std::clamp<std::int64_t>(left, 0, s.width));
  b.top = static_cast<std::int32_t>(std::clamp<std::int64_t>(top, 0, s.height));
  b.right = static_cast<std::int32_t>(std::clamp<std::int64_t>(right, 0, s.width));
  b.bottom = static_cast<std::int32_t>(std::clamp<std::int64_t>(bottom, 0, s.height));
  return b;
}

Pixel* Row(Surface& s, std::int32_t x, std::int32_t y) {
  return s.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) +
         static_cast<std::size_t>(x);
}

// Paints rows x n pixels from first, stride pixels apart. Narrow rows take four pixels a
// store; a wide block has its first row painted by doubling and the others copied from it,
// which keeps pace with memset on rows that do not start on an aligned address.
void FillBlock(Pixel* first, std::size_t n, std::size_t rows, std::size_t stride, Pixel color) {
  const Pixel quad[4] = {color, color, color, color};
  if (n <= 16) {
    for (std::size_t y = 0; y < rows; ++y) {
      Pixel* p = first + y * stride;
      std::size_t i = 0;
      for (; i + 4 <= n; i += 4) std::memcpy(p + i, quad, sizeof quad);
      for (; i < n; ++i) p[i] = color;
    }
    return;
  }
  for (std::size_t i = 0; i < 16; i += 4) std::memcpy(first + i, quad, sizeof quad);
  for (std::size_t done = 16; done < n;) {
    const std::size_t k = std::min(done, n - done);
    std::memcpy(first + done, first, k * sizeof(Pixel));
    done += k;
  }
  for (std::size_t y = 1; y < rows; ++y) std::memcpy(first + y * stride, first, n * sizeof(Pixel));
}

// The context's surface through *out; false for a handle that is not a live context.
[[gnu::always_inline]] inline bool Target(Handle dc, Surface*& out) {
  const Slot* s = table().Find(dc, Kind::kContext);
  if (s == nullptr) return false;
  out = s->target;
  return true;
}

constexpr Long kInvalidArgument = static_cast<Long>(0x80070057u);
constexpr ColorRef kSystemColorFlag = static_cast<ColorRef>(0x80000000u);

}  // namespace

Long BitBlt(Handle hDestDC, Long x, Long y, Long nWidth, Long nHeight, Handle hSrcDC, Long xSrc,
            Long ySrc, Long dwRop) {
  Surface* dst = nullptr;
  Surface* src = nullptr;
  if (!Target(hDestDC, dst) || !Target(hSrcDC, src) || dwRop != SRCCOPY) return 0;
  if (dst == nullptr || src == nullptr || nWidth <= 0 || nHeight <= 0) return 1;

  // Clip at the source, move the destination by what was cut, then clip at the destination
  // and move the source back by what that cut.
  const Box s = Clip(*src, xSrc, ySrc, std::int64_t{xSrc} + nWidth, std::int64_t{ySrc} + nHeight);
  if (s.empty()) return 1;
  const std::int64_t dx = std::int64_t{x} - xSrc;
  const std::int64_t dy = std::int64_t{y} - ySrc;
  const Box d = Clip(*dst, s.left + dx, s.top + dy, s.right + dx, s.bottom + dy);
  if (d.empty()) return 1;
  const auto sx = static_cast<std::int32_t>(d.left - dx);
  const auto sy = static_cast<std::int32_t>(d.top - dy);

  const auto bytes = static_cast<std::size_t>(d.width()) * sizeof(Pixel);
  const std::int32_t rows = d.bottom - d.top;
  // Within one surface a block moving down is copied bottom row first; memmove covers rows
  // that overlap sideways.
  if (dst == src && d.top > sy) {
    for (std::int32_t r = rows - 1; r >= 0; --r) {
      std::memmove(Row(*dst, d.left, d.top + r), Row(*src, sx, sy + r), bytes);
    }
  } else {
    for (std::int32_t r = 0; r < rows; ++r) {
      std::memmove(Row(*dst, d.left, d.top + r), Row(*src, sx, sy + r), bytes);
    }
  }
  ++dst->version;
  return 1;
}

Handle CreateCompatibleBitmap(Handle hdc, Long nWidth, Long nHeight) {
  auto& t = table();
  if (hdc != 0 && t.Find(hdc, Kind::kContext) == nullptr) return t.Failed();
  if (t.ConsumeFailure(Kind::kBitmap)) return t.Failed();
  auto pixels = orv::raster::MakeSurface(nWidth, nHeight, 0);
  if (!pixels) return t.Failed();
  const Handle h = t.Add(Kind::kBitmap);
  if (h == 0) return t.Failed();
  t.At(h).storage = std::move(pixels);
  return h;
}

Handle CreateCompatibleDC(Handle hdc) {
  auto& t = table();
  if (hdc != 0 && t.Find(hdc, Kind::kContext) == nullptr) return t.Failed();
  if (t.ConsumeFailure(Kind::kContext)) return t.Failed();
  // The stock objects first: making them may move the slots.
  const Handle bitmap = t.stock_bitmap();
  const Handle brush = t.stock_brush();
  Surface* const pixels = t.stock_surface();
  const Handle h = t.Add(Kind::kContext);
  if (h == 0) return t.Failed();
  Slot& s = t.At(h);
  s.bitmap = bitmap;
  s.brush = brush;
  s.target = pixels;
  return h;
}

Handle CreateSolidBrush(ColorRef crColor) {
  auto& t = table();
  if (t.ConsumeFailure(Kind::kBrush)) return t.Failed();
  const Handle h = t.Add(Kind::kBrush);
  if (h == 0) return t.Failed();
  t.At(h).color = orv::raster::ToPixel(crColor);
  return h;
}

Long DeleteDC(Handle hdc) {
  auto& t = table();
  Slot* dc = t.Find(hdc, Kind::kContext);
  if (dc == nullptr || dc->bound) return 0;
  t.Unselect(*dc);  // what it held is released, not deleted
  t.Free(hdc);
  return 1;
}

Long DeleteObject(Handle hObject) {
  auto& t = table();
  Slot* s = t.FindAny(hObject);
  if (s == nullptr || s->kind == Kind::kContext) return 0;
  if (s->stock) return 1;
  if (s->selected_in != 0 || s->selections > 0) return 0;
  t.Free(hObject);
  return 1;
}

Handle SelectObject(Handle hdc, Handle hObject) {
  auto& t = table();
  Slot* dc = t.Find(hdc, Kind::kContext);
  Slot* obj = t.FindAny(hObject);
  if (dc == nullptr || obj == nullptr) return 0;

  if (obj->kind == Kind::kBrush) {
    const Handle old = dc->brush;
    if (old == hObject) return old;
    t.Unhold(old);
    t.Hold(hObject);
    dc->brush = hObject;
    return old;
  }
  if (obj->kind != Kind::kBitmap || dc->bound) return 0;

  const Handle old = dc->bitmap;
  if (old == hObject) return old;
  if (!obj->stock && obj->selected_in != 0) return 0;  // a bitmap lives in one context
  if (Slot* previous = t.Find(old, Kind::kBitmap); previous != nullptr && !previous->stock) {
    previous->selected_in = 0;
  }
  if (!obj->stock) obj->selected_in = hdc;
  dc->bitmap = hObject;
  dc->target = obj->storage.get();
  return old;
}

ColorRef SetPixel(Handle hdc, Long x, Long y, ColorRef crColor) {
  Surface* s = nullptr;
  if (!Target(hdc, s) || s == nullptr) return -1;
  const Box b = Clip(*s, x, y, std::int64_t{x} + 1, std::int64_t{y} + 1);
  if (b.empty()) return -1;
  const Pixel p = orv::raster::ToPixel(crColor);
  *Row(*s, b.left, b.top) = p;
  ++s->version;
  return orv::raster::ToColorRef(p);
}

Long FillRect(Handle hdc, const RECT& lpRect, Handle hBrush) {
  auto& t = table();
  Surface* s = nullptr;
  const Slot* brush = t.Find(hBrush, Kind::kBrush);
  if (!Target(hdc, s) || brush == nullptr) return 0;
  if (s == nullptr) return 1;
  const Box b = Clip(*s, lpRect.Left, lpRect.Top, lpRect.Right, lpRect.Bottom);
  if (b.empty()) return 1;
  FillBlock(Row(*s, b.left, b.top), static_cast<std::size_t>(b.width()),
            static_cast<std::size_t>(b.bottom - b.top), static_cast<std::size_t>(s->width),
            brush->color);
  ++s->version;
  return 1;
}

Long SetRect(RECT& lpRect, Long X1, Long Y1, Long X2, Long Y2) {
  lpRect.Left = X1;
  lpRect.Top = Y1;
  lpRect.Right = X2;
  lpRect.Bottom = Y2;
  return 1;
}

Long OleTranslateColor(ColorRef OLE_COLOR, Handle hPalette, ColorRef& pccolorref) {
  if (hPalette != 0) return kInvalidArgument;  // there are no palettes
  if ((OLE_COLOR & static_cast<ColorRef>(0xFF000000u)) == 0) {
    pccolorref = OLE_COLOR;
    return 0;
  }
  // A system colour: 0x80 in the high byte, an index in the low one, nothing between.
  if ((OLE_COLOR & static_cast<ColorRef>(0xFFFFFF00u)) != kSystemColorFlag) {
    return kInvalidArgument;
  }
  const ColorRef rgb = orv::raster::SystemColor(OLE_COLOR & 0xFF);
  if (rgb < 0) return kInvalidArgument;
  pccolorref = rgb;
  return 0;
}

}  // namespace ModuleLCDComponent
