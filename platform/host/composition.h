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
  // Nothing presented yet: the client area all background.
  Composition(std::int32_t width, std::int32_t height, raster::Pixel background);

  // Composes what changed of the controls and presents the rectangle of pixels that differ
  // from what is on screen; presents nothing when no pixel changed.
  void Present(Backend& backend, WindowId window, const Controls& controls);

  // A new background: the next Present composes the whole client area again.
  void SetBackground(raster::Pixel background);

  // The composed client area: what was last presented.
  const raster::Surface& shown() const { return shown_; }

 private:
  // Window columns [x0, x1) of rows [y0, y1).
  struct Area {
    std::int32_t x0, y0, x1, y1;
  };
  Area AreaToCompose(const Controls& controls);
  PixelRect ComposeArea(const Controls& controls, const Area& area);

  raster::Pixel background_ = 0;
  raster::Surface shown_;
  // Each control's surface and look versions when it was last presented (two a control).
  std::vector<std::uint64_t> shown_versions_;
};

}  // namespace orv::host
