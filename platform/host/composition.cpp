#include "platform/host/composition.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/host/control_site.h"
#include "platform/host/control_surface.h"
#include "platform/host/screen_units.h"
#include "platform/host/user_control.h"

namespace orv::host {

namespace {

// The shape's extent in whole pixels; a size that cannot be one draws nothing.
std::int32_t ShapeExtent(float value) {
  if (!std::isfinite(value) || std::fabs(value) > 1e9f) return 0;
  return static_cast<std::int32_t>(std::nearbyint(value));
}

// A shape's outline in its control's pixels: the rectangle from (left, top), width x height,
// and the part of the control it may touch, [clip_left, clip_right) x [clip_top, clip_bottom).
struct Outline {
  std::size_t control;  // index of the control it belongs to
  std::int32_t left, top, width, height;
  std::int32_t thickness;  // pixels inward
  std::int32_t clip_left, clip_top, clip_right, clip_bottom;
  raster::Pixel pixel;
};

// Pixels x0..x1 (exclusive) of window row y as they should look: the background, then each
// control's surface with its shapes' outlines over it, in the controls' order.
void ComposeRow(const Composition::Controls& controls,
                const std::vector<Outline>& outlines, raster::Pixel background, std::int32_t y,
                std::int32_t x0, std::int32_t x1, raster::Pixel* out) {
  std::fill(out, out + (x1 - x0), background);
  std::size_t k = 0;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlSite& s = *controls[i]->site();
    // Fills control columns [from, to) of this row, clipped to the span.
    auto fill = [&](std::int32_t from, std::int32_t to, raster::Pixel p) {
      const std::int32_t a = std::max(x0, s.left + from), b = std::min(x1, s.left + to);
      if (a < b) std::fill(out + (a - x0), out + (b - x0), p);
    };
    const raster::Surface& src = *s.surface;
    const std::int32_t cy = y - s.top;
    if (cy >= 0 && cy < std::min(s.height, src.height)) {
      const std::int32_t a = std::max(x0, s.left);
      const std::int32_t b = std::min(x1, s.left + std::min(s.width, src.width));
      if (a < b) {
        std::copy_n(src.pixels.begin() + static_cast<std::ptrdiff_t>(cy) * src.width + (a - s.left),
                    b - a, out + (a - x0));
      }
    }
    for (; k < outlines.size() && outlines[k].control == i; ++k) {
      const Outline& o = outlines[k];
      if (cy < o.clip_top || cy >= o.clip_bottom) continue;
      const std::int32_t t = o.thickness;
      if (cy < o.top + t || cy >= o.top + o.height - t) fill(o.clip_left, o.clip_right, o.pixel);
      for (const std::int32_t x : {o.left, o.left + o.width - t}) {
        fill(std::max(x, o.clip_left), std::min(x + t, o.clip_right), o.pixel);
      }
    }
  }
}

// The shapes' outlines, in the controls' order.
std::vector<Outline> OutlinesOf(const Composition::Controls& controls) {
  std::vector<Outline> outlines;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlSite& s = *controls[i]->site();
    for (const auto& shape : s.shapes) {
      if (shape->BorderStyle() == 0) continue;
      Outline o{};
      o.control = i;
      o.width = ShapeExtent(shape->Width());
      o.height = ShapeExtent(shape->Height());
      if (o.width <= 0 || o.height <= 0) continue;
      o.pixel = ScreenPixel(shape->BorderColor());
      o.left = ShapeExtent(shape->Left());
      o.top = ShapeExtent(shape->Top());
      o.thickness = std::min<std::int32_t>(shape->BorderWidth(), std::max(o.width, o.height));
      o.clip_left = std::max(o.left, 0);
      o.clip_right = std::min(o.left + o.width, s.width);
      o.clip_top = std::max(o.top, 0);
      o.clip_bottom = std::min(o.top + o.height, s.height);
      outlines.push_back(o);
    }
  }
  return outlines;
}

}  // namespace

Composition::Composition(std::int32_t width, std::int32_t height, raster::Pixel background,
                         raster::Pixel* lent)
    : width_(width), height_(height), background_(background), lent_(lent) {
  if (lent_ == nullptr) {
    own_.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), background);
  }
}

void Composition::KeepOwnCopy() {
  if (lent_ == nullptr) return;
  own_ = shown().Copy().pixels;
  lent_ = nullptr;
}

// Each tick redraws a control whose pixels mostly stay the same, so only the rows of what
// changed are composed, one at a time, and compared with what was last presented; only pixels
// that differ are written, and only their bounding rectangle is presented. This is the one
// comparison: a backend puts the rectangle it is given on screen and keeps no copy of its own.
void Composition::Present(Backend& backend, WindowId window, const Controls& controls) {
  for (const auto& c : controls) {
    const ControlSite& s = *c->site();
    PullControlSurface(s.dc, *s.surface);
  }
  const bool first = !presented_;
  const Area area = AreaToCompose(controls);
  if (area.x0 >= area.x1 || area.y0 >= area.y1) return;
  PixelRect changed = ComposeArea(controls, area);
  if (first) changed = {0, 0, width_, height_};
  if (changed.empty()) return;
  presented_ = true;
  backend.Present(window, shown(), changed);
}

void Composition::SetBackground(raster::Pixel background) {
  if (background == background_) return;
  background_ = background;
  shown_versions_.clear();  // everything, as before the first Present
}

// The controls whose surface changed, or everything when something else that shows changed
// (a shape, a control's size) or nothing was presented yet.
Composition::Area Composition::AreaToCompose(const Controls& controls) {
  bool everything = !presented_ || shown_versions_.size() != 2 * controls.size();
  Area area{width_, height_, 0, 0};
  shown_versions_.resize(2 * controls.size());
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlSite& s = *controls[i]->site();
    std::uint64_t& surface_version = shown_versions_[2 * i];
    std::uint64_t& look_version = shown_versions_[2 * i + 1];
    if (look_version != s.look_version) everything = true;
    if (surface_version != s.surface->version) {
      area.x0 = std::min(area.x0, std::max(s.left, 0));
      area.y0 = std::min(area.y0, std::max(s.top, 0));
      area.x1 = std::max(area.x1, std::min(s.left + s.width, width_));
      area.y1 = std::max(area.y1, std::min(s.top + s.height, height_));
    }
    surface_version = s.surface->version;
    look_version = s.look_version;
  }
  if (everything) area = {0, 0, width_, height_};
  return area;
}

// Composes the area row by row into what is on screen; returns the rectangle that changed.
PixelRect Composition::ComposeArea(const Controls& controls, const Area& area) {
  const auto [x0, y0, x1, y1] = area;
  const std::vector<Outline> outlines = OutlinesOf(controls);
  std::vector<raster::Pixel> row(static_cast<std::size_t>(x1 - x0));
  std::int32_t cx0 = x1, cy0 = y1, cx1 = x0 - 1, cy1 = y0 - 1;  // changed, inclusive
  for (std::int32_t y = y0; y < y1; ++y) {
    ComposeRow(controls, outlines, background_, y, x0, x1, row.data());
    raster::Pixel* on_screen = this->on_screen() +
                               static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                               static_cast<std::size_t>(x0);
    if (std::memcmp(row.data(), on_screen, row.size() * sizeof(raster::Pixel)) == 0) continue;
    std::int32_t a = 0, b = x1 - x0 - 1;
    while (row[static_cast<std::size_t>(a)] == on_screen[a]) ++a;
    while (row[static_cast<std::size_t>(b)] == on_screen[b]) --b;
    std::copy(row.begin() + a, row.begin() + b + 1, on_screen + a);
    cx0 = std::min(cx0, x0 + a);
    cx1 = std::max(cx1, x0 + b);
    cy0 = std::min(cy0, y);
    cy1 = y;
  }
  return PixelRect{cx0, cy0, cx1 - cx0 + 1, cy1 - cy0 + 1};
}

}  // namespace orv::host
