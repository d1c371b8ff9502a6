/*
 * Makes the objects of one Wayland connection in the order they depend on each other, then routes
 * the host's calls to windows by id. The registry comes first, because decorations, pointer and
 * windows are all made from it. Pointer input is queued as events and a close is noted by window
 * id, so neither callback calls into the host.
 */
#include "platform/backends/wayland/wayland_backend.h"

#include <algorithm>
#include <stdexcept>

#include "platform/backends/wayland/decor.h"
#include "platform/backends/wayland/pointer.h"
#include "platform/backends/wayland/registry.h"
#include "platform/backends/wayland/window.h"

namespace orv::backends {

WaylandBackend::WaylandBackend(ProgramIdentity program)
    : WaylandBackend(std::move(program), std::make_unique<posix::ClockStepWatch>()) {}

WaylandBackend::WaylandBackend(ProgramIdentity program,
                               std::unique_ptr<posix::ClockStepWatch> clock)
    : program_(std::move(program)),
      registry_(std::make_unique<wayland::Registry>()),
      clock_(std::move(clock)) {
  // The registry was made in the initialiser list, so connecting is over: from here the stop
  // signals ask the windows to close instead of ending the process.
  signals_.Connected();
  decor_ = std::make_unique<wayland::Decor>(*registry_);
  // Where the compositor draws no decorations libdecor is needed from the start, and a
  // failure to start it is the backend's.
  if (registry_->wm_base == nullptr || registry_->decoration_manager == nullptr) decor_->Get();
  if (wl_seat* seat = registry_->BindSeat()) {
    pointer_ = std::make_unique<wayland::Pointer>(
        seat,
        [this](wl_surface* surface) -> std::optional<wayland::Pointer::Target> {
          host::WindowId id = 0;
          // Looked up afresh each time, so a window's current scale is used: 800 pixels shown as
          // 400 units give 2.0. A surface not in the table gives no target.
          const auto* window =
              windows_.Find([surface](const auto& w) { return w->surface() == surface; }, &id);
          if (window == nullptr) return std::nullopt;
          return wayland::Pointer::Target{id, (*window)->pixels_per_unit()};
        },
        [this](host::Event event) { events_.push_back(std::move(event)); });
  }
}

WaylandBackend::~WaylandBackend() {
  // Windows refer to decor and registry and flush the display as they are destroyed, so they go
  // first. The registry goes with the members, after this body.
  windows_.Clear();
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
    // The two maxima are independent: outputs of 1920x1080 and 1080x1920 give 1920x1920.
    width = std::max(width, output->width);
    height = std::max(height, output->height);
  }
  // With no usable output size the metrics keep their defaults.
  if (width > 0 && height > 0) {
    metrics.width = width;
    metrics.height = height;
  }
  return metrics;
}

host::WindowId WaylandBackend::OpenWindow(const host::WindowRequest& request) {
  if (request.client_width <= 0 || request.client_height <= 0) {
    throw std::invalid_argument("window size must be positive");
  }
  // The window's close button names it by the id it is about to be given.
  const host::WindowId id = windows_.NextId();
  // Add has to give out the id NextId named, so nothing may be added between the two calls.
  return windows_.Add(std::make_unique<wayland::Window>(*registry_, *decor_, request,
                                                        program_.AppId(), Scale(),
                                                        [this, id] { pending_close_.Add(id); }));
}

void WaylandBackend::ShowWindow(host::WindowId id) {
  if (auto* window = windows_.Get(id)) (*window)->Show();
}

void WaylandBackend::CloseWindow(host::WindowId id) {
  // Destroying the window first ends its callbacks; then a close already noted is dropped, so none
  // is reported for a window that is gone.
  windows_.Remove(id);
  pending_close_.Forget(id);
}

void WaylandBackend::Present(host::WindowId id, const host::ClientPicture& pixels,
                             host::PixelRect changed) {
  if (auto* window = windows_.Get(id)) (*window)->Present(pixels, changed);
}

}  // namespace orv::backends
