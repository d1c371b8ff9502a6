#pragma once
// A window's composition: its pixels from its background, each control's surface and the
// shapes' outlines over it, and what of them is on screen. The host is the one owner of what
// is on screen: a backend puts the rectangle it is given there and keeps no copy of its own.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/host/backend.h"
#include "platform/raster/raster.h"

namespace orv::host {

class UserControl;

class Composition {
 public:
  using Controls = std::vector<std::unique_ptr<UserControl>>;

  Composition() = default;
  // Nothing presented yet. The picture is kept in `lent`, the backend's memory of the
  // window (Backend::LendPixels), where it lends one, else in a copy of the composition's own,
  // all background.
  Composition(std::int32_t width, std::int32_t height, raster::Pixel background,
              raster::Pixel* lent = nullptr);

  // Composes what changed of the controls and presents the rectangle of pixels that differ
  // from what is on screen; presents nothing when no pixel changed.
  void Present(Backend& backend, WindowId window, const Controls& controls);

  // A new background: the next Present composes the whole client area again.
  void SetBackground(raster::Pixel background);

  // Before the window closes: the picture into a copy of the composition's own, as the lent
  // memory goes with the window.
  void KeepOwnCopy();

  // The composed client area: what was last presented.
  ClientPicture shown() const { return {on_screen(), width_, height_}; }

 private:
  // Window columns [x0, x1) of rows [y0, y1).
  struct Area {
    std::int32_t x0, y0, x1, y1;
  };
  Area AreaToCompose(const Controls& controls);
  PixelRect ComposeArea(const Controls& controls, const Area& area);
  const raster::Pixel* on_screen() const { return lent_ != nullptr ? lent_ : own_.data(); }
  raster::Pixel* on_screen() { return lent_ != nullptr ? lent_ : own_.data(); }

  std::int32_t width_ = 0, height_ = 0;
  raster::Pixel background_ = 0;
  raster::Pixel* lent_ = nullptr;
  std::vector<raster::Pixel> own_;  // empty while lent_ holds the picture
  bool presented_ = false;
  // Each control's surface and look versions when it was last presented (two a control).
  std::vector<std::uint64_t> shown_versions_;
};

}  // namespace orv::host
