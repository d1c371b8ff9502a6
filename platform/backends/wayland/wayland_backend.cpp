#include "platform/backends/wayland/wayland_backend.h"

#include <algorithm>
#include <stdexcept>

#include "platform/backends/wayland/decor.h"
#include "platform/backends/wayland/pointer.h"
#include "platform/backends/wayland/registry.h"
#include "platform/backends/wayland/window.h"

namespace orv::backends {

WaylandBackend::WaylandBackend(std::string app_id)
    : WaylandBackend(std::move(app_id), std::make_unique<posix::ClockStepWatch>()) {}

WaylandBackend::WaylandBackend(std::string app_id, std::unique_ptr<posix::ClockStepWatch> clock)
    : app_id_(std::move(app_id)),
      registry_(std::make_unique<wayland::Registry>()),
      clock_(std::move(clock)) {
  signals_.Connected();
  decor_ = std::make_unique<wayland::Decor>(*registry_);
  // Where the compositor draws no decorations libdecor is needed from the start, and a
  // failure to start it is the backend's.
  if (registry_->wm_base == nullptr || registry_->decoration_manager == nullptr) decor_->Get();
  if (wl_seat* seat = registry_->BindSeat()) {
    pointer_ = std::make_unique<wayland::Pointer>(
        seat,
        [this](wl_surface* surface) -> std::optional<wayland::Pointer::Target> {
          for (const auto& [id, window] : windows_) {
            if (window->surface() == surface)
              return wayland::Pointer::Target{id, window->pixels_per_unit()};
          }
          return std::nullopt;
        },
        [this](host::Event event) { events_.push_back(std::move(event)); });
  }
}

WaylandBackend::~WaylandBackend() {
  windows_.clear();
  pointer_.reset();
  decor_.reset();
}

std::int32_t WaylandBackend::Scale() const {
  std::int32_t scale = 1;
  for (const auto& output : registry_->outputs) scale = std::max(scale, output->scale);
  return scale;
}

// An output's scale is what Xft.dpi is on X11: 2 is 192 DPI. The screen is the largest
// output, in its pixels.
host::ScreenMetrics WaylandBackend::Metrics() {
  host::ScreenMetrics metrics;
  metrics.twips_per_pixel_x = metrics.twips_per_pixel_y =
      host::TwipsPerPixelAt(96.0f * static_cast<float>(Scale()));
  std::int32_t width = 0, height = 0;
  for (const auto& output : registry_->outputs) {
    width = std::max(width, output->width);
    height = std::max(height, output->height);
  }
  if (width > 0 && height > 0) {
    metrics.width = width;
    metrics.height = height;
  }
  return metrics;
}

host::WindowId WaylandBackend::OpenWindow(const host::WindowSpec& request) {
  if (request.client_width <= 0 || request.client_height <= 0) {
    throw std::invalid_argument("window size must be positive");
  }
  const host::WindowId id = next_id_++;
  windows_.emplace(id, std::make_unique<wayland::Window>(
                           *registry_, *decor_, request, app_id_, Scale(),
                           [this, id] { events_.push_back(host::CloseRequest{id}); }));
  return id;
}

void WaylandBackend::ShowWindow(host::WindowId id) {
  if (const auto it = windows_.find(id); it != windows_.end()) it->second->Show();
}

void WaylandBackend::CloseWindow(host::WindowId id) {
  windows_.erase(id);
  std::erase_if(events_, [id](const host::Event& event) {
    const auto* close = std::get_if<host::CloseRequest>(&event);
    return close != nullptr && close->window == id;
  });
}

void WaylandBackend::Present(host::WindowId id, const raster::Surface& pixels,
                             host::PixelRect changed) {
  if (const auto it = windows_.find(id); it != windows_.end()) it->second->Present(pixels, changed);
}

void WaylandBackend::QueueCloseForAll() {
  for (const auto& [id, window] : windows_) {
    const bool queued = std::any_of(events_.begin(), events_.end(), [id](const host::Event& e) {
      const auto* close = std::get_if<host::CloseRequest>(&e);
      return close != nullptr && close->window == id;
    });
    if (!queued) events_.push_back(host::CloseRequest{id});
  }
}

}  // namespace orv::backends
