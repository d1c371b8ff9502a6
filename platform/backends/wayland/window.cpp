#include "platform/backends/wayland/window.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

namespace orv::backends::wayland {

Window::Window(Registry& registry, Decor& decor, const host::WindowRequest& request,
               const std::string& app_id, std::int32_t scale, std::function<void()> on_close)
    : registry_(registry),
      decor_(decor),
      title_(request.caption),
      app_id_(app_id),
      width_(request.client_width),
      height_(request.client_height),
      logical_width_(width_),
      logical_height_(height_),
      on_close_(std::move(on_close)) {
  buffers_ = std::make_unique<Buffers>(registry.shm, width_, height_);
  surface_ = wl_compositor_create_surface(registry.compositor);
  static const wl_surface_listener surface_listener = {Enter, Leave};
  wl_surface_add_listener(surface_, &surface_listener, this);
  // A fractional scale is asked for only where there is a viewport, since a whole buffer scale
  // alone cannot express one.
  if (registry.viewporter != nullptr) {
    viewport_ = wp_viewporter_get_viewport(registry.viewporter, surface_);
    if (registry.fractional_scale != nullptr) {
      static const wp_fractional_scale_v1_listener fractional_listener = {PreferredScale};
      fractional_scale_ =
          wp_fractional_scale_manager_v1_get_fractional_scale(registry.fractional_scale, surface_);
      wp_fractional_scale_v1_add_listener(fractional_scale_, &fractional_listener, this);
    }
  }
  // Scales are kept in 120ths, the unit of the fractional-scale protocol: 2 becomes 240, and
  // anything below 1 counts as 1. As configured_ is still false, this call does not reach
  // CommitState, which would need the toplevel or frame made below.
  ApplyScale(static_cast<std::uint32_t>(std::max(scale, 1)) * 120);
  if (registry.wm_base != nullptr && registry.decoration_manager != nullptr) {
    OwnToplevel();
  } else {
    Decorate();
  }
  // The size limits go with the first configure's commit (CommitState).
}

Window::~Window() {
  DropFrame();
  if (frame_ != nullptr) libdecor_frame_unref(frame_);
  DropToplevel();
  if (fractional_scale_ != nullptr) wp_fractional_scale_v1_destroy(fractional_scale_);
  if (viewport_ != nullptr) wp_viewport_destroy(viewport_);
  buffers_.reset();
  if (surface_ != nullptr) wl_surface_destroy(surface_);
  wl_display_flush(registry_.display());
}

// libdecor makes the xdg objects for the surface itself, so the surface must have no toplevel of
// ours by now. Get may throw, which is why SurfaceConfigure calls it before it drops the toplevel.
void Window::Decorate() {
  static libdecor_frame_interface frame_interface = {Configure, Close, Commit, nullptr, {}, {}, {},
                                                     {},        {},    {},     {},      {}, {}, {}};
  frame_ = libdecor_decorate(decor_.Get(), surface_, &frame_interface, this);
  libdecor_frame_set_title(frame_, title_.c_str());
  libdecor_frame_set_app_id(frame_, app_id_.c_str());
  libdecor_frame_unset_capabilities(
      frame_,
      static_cast<libdecor_capabilities>(LIBDECOR_ACTION_RESIZE | LIBDECOR_ACTION_FULLSCREEN));
}

// min = max size tells the compositor the window is not resizable; it offers no maximise then.
void Window::OwnToplevel() {
  static const xdg_surface_listener surface_listener = {SurfaceConfigure};
  static const xdg_toplevel_listener toplevel_listener = {ToplevelConfigure, ToplevelClose, nullptr,
                                                          nullptr};
  static const zxdg_toplevel_decoration_v1_listener decoration_listener = {DecorationMode};
  xdg_surface_ = xdg_wm_base_get_xdg_surface(registry_.wm_base, surface_);
  xdg_surface_add_listener(xdg_surface_, &surface_listener, this);
  toplevel_ = xdg_surface_get_toplevel(xdg_surface_);
  xdg_toplevel_add_listener(toplevel_, &toplevel_listener, this);
  xdg_toplevel_set_title(toplevel_, title_.c_str());
  xdg_toplevel_set_app_id(toplevel_, app_id_.c_str());
  decoration_ =
      zxdg_decoration_manager_v1_get_toplevel_decoration(registry_.decoration_manager, toplevel_);
  zxdg_toplevel_decoration_v1_add_listener(decoration_, &decoration_listener, this);
  // This is only a wish. The compositor's answer comes to DecorationMode, and SurfaceConfigure
  // acts on it.
  zxdg_toplevel_decoration_v1_set_mode(decoration_, ZXDG_TOPLEVEL_DECORATION_V1_MODE_SERVER_SIDE);
}

// The order is child before parent: the decoration must go before its toplevel, and the toplevel
// before its xdg_surface. The nulls let the destructor call this again and turn CommitState over
// to frame_.
void Window::DropToplevel() {
  if (decoration_ != nullptr) zxdg_toplevel_decoration_v1_destroy(decoration_);
  if (toplevel_ != nullptr) xdg_toplevel_destroy(toplevel_);
  if (xdg_surface_ != nullptr) xdg_surface_destroy(xdg_surface_);
  decoration_ = nullptr;
  toplevel_ = nullptr;
  xdg_surface_ = nullptr;
}

void Window::Show() {
  shown_ = true;
  if (frame_ != nullptr) {
    libdecor_frame_map(frame_);
  } else {
    CommitState(nullptr);
    wl_surface_commit(surface_);  // with no buffer: asks for the first configure
  }
  Flush();
}

void Window::Present(const host::ClientPicture& pixels, host::PixelRect rect) {
  buffers_->Write(pixels, rect);
  // The first configure attaches it; a frame callback to come, FrameDone.
  if (!configured_ || next_frame_ != nullptr) return;
  ShowDrafted();
}

void Window::ShowDrafted() {
  const host::PixelRect drafted = buffers_->Drafted();
  if (drafted.empty()) return;
  Attach(buffers_->Swap(), drafted);
  wl_surface_commit(surface_);
  Flush();
}

// Attaches a picture, to be committed next, with the frame callback the next waits for.
void Window::Attach(wl_buffer* buffer, host::PixelRect damage) {
  wl_surface_attach(surface_, buffer, 0, 0);
  wl_surface_damage_buffer(surface_, damage.x, damage.y, damage.width, damage.height);
  if (next_frame_ != nullptr) return;
  static const wl_callback_listener listener = {FrameDone};
  next_frame_ = wl_surface_frame(surface_);
  wl_callback_add_listener(next_frame_, &listener, this);
}

void Window::DropFrame() {
  if (next_frame_ != nullptr) wl_callback_destroy(next_frame_);
  next_frame_ = nullptr;
}

void Window::FrameDone(void* data, wl_callback* callback, std::uint32_t) {
  auto* self = static_cast<Window*>(data);
  wl_callback_destroy(callback);
  self->next_frame_ = nullptr;
  self->ShowDrafted();
}

// The compositor's size is never taken: the window keeps its own.
void Window::Configure(libdecor_frame*, libdecor_configuration* configuration, void* data) {
  auto* self = static_cast<Window*>(data);
  // Committing the frame with this configuration also acknowledges it, which has to happen before
  // Configured commits the surface.
  self->CommitState(configuration);
  self->Configured();
}

void Window::Configured() {
  if (!configured_) {
    configured_ = true;
    Attach(buffers_->Whole(), {0, 0, width_, height_});
  }
  wl_surface_commit(surface_);
  Flush();
}

// A compositor that answers the request for its decorations with client-side ones gets
// libdecor's: the surface is unmapped (it may not carry a buffer into a new toplevel) and
// decorated afresh. Where libdecor cannot start, the toplevel stays, undecorated.
void Window::SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial) {
  auto* self = static_cast<Window*>(data);
  if (self->client_side_) {
    try {
      self->decor_.Get();
    } catch (const std::runtime_error&) {
      self->client_side_ = false;
    }
  }
  if (!self->client_side_) {
    xdg_surface_ack_configure(surface, serial);
    self->Configured();
    return;
  }
  if (self->configured_) {
    wl_surface_attach(self->surface_, nullptr, 0, 0);
    wl_surface_commit(self->surface_);
    self->configured_ = false;
    self->DropFrame();  // an unmapped surface has no frames
  }
  self->DropToplevel();
  self->Decorate();
  if (self->shown_) libdecor_frame_map(self->frame_);
  self->Flush();
}

// The compositor's size is never taken: the window keeps its own.
void Window::ToplevelConfigure(void*, xdg_toplevel*, std::int32_t, std::int32_t, wl_array*) {}

void Window::ToplevelClose(void* data, xdg_toplevel*) {
  static_cast<Window*>(data)->on_close_();
}

void Window::DecorationMode(void* data, zxdg_toplevel_decoration_v1*, std::uint32_t mode) {
  // Only noted here, because the mode belongs to the configure sequence that ends in
  // SurfaceConfigure.
  static_cast<Window*>(data)->client_side_ = mode == ZXDG_TOPLEVEL_DECORATION_V1_MODE_CLIENT_SIDE;
}

void Window::Close(libdecor_frame*, void* data) {
  static_cast<Window*>(data)->on_close_();
}

// libdecor calls this when state it has set needs a commit of the window's surface to take effect.
void Window::Commit(libdecor_frame*, void* data) {
  wl_surface_commit(static_cast<Window*>(data)->surface_);
}

void Window::Enter(void* data, wl_surface*, wl_output* output) {
  auto* self = static_cast<Window*>(data);
  self->on_.insert(output);
  self->FollowOutputs();
}

void Window::Leave(void* data, wl_surface*, wl_output* output) {
  auto* self = static_cast<Window*>(data);
  self->on_.erase(output);
  self->FollowOutputs();
}

void Window::PreferredScale(void* data, wp_fractional_scale_v1*, std::uint32_t scale120) {
  auto* self = static_cast<Window*>(data);
  // From the first such event on, FollowOutputs returns at once and the outputs' whole scales no
  // longer count.
  self->fractional_ = true;
  self->ApplyScale(scale120);
}

void Window::FollowOutputs() {
  if (fractional_) return;  // the compositor's preferred scale says it better
  // The smallest: the window keeps its pixels, so a smaller scale makes it larger, which
  // can only add outputs, never one of a smaller scale taken away; the largest would flip
  // to and fro as growing reached an output and shrinking left it.
  std::int32_t scale = 0;
  // Here 0 means that no output has matched yet. A window on outputs of scale 2 and 1 gets 1; one
  // on no known output keeps the scale it had.
  for (const auto& output : registry_.outputs) {
    if (on_.contains(output->output)) {
      scale = scale == 0 ? output->scale : std::min(scale, output->scale);
    }
  }
  if (scale > 0) ApplyScale(static_cast<std::uint32_t>(scale) * 120);
}

void Window::ApplyScale(std::uint32_t scale120) {
  if (scale120 == 0) return;
  if (scaled_ && scale120 == scale120_) return;
  scaled_ = true;
  scale120_ = scale120;
  const auto whole = static_cast<std::int32_t>(scale120 / 120);
  if (scale120 % 120 == 0 && width_ % whole == 0 && height_ % whole == 0) {
    buffer_scale_ = whole;
    logical_width_ = width_ / whole;
    logical_height_ = height_ / whole;
    if (viewport_ != nullptr) wp_viewport_set_destination(viewport_, -1, -1);
  } else if (viewport_ != nullptr) {
    buffer_scale_ = 1;
    const auto units = [scale120](std::int32_t pixels) {
      return std::max<std::int32_t>(
          1, static_cast<std::int32_t>(std::lround(pixels * 120.0 / scale120)));
    };
    logical_width_ = units(width_);
    logical_height_ = units(height_);
    wp_viewport_set_destination(viewport_, logical_width_, logical_height_);
  } else {
    buffer_scale_ = 1;
    logical_width_ = width_;
    logical_height_ = height_;
  }
  wl_surface_set_buffer_scale(surface_, buffer_scale_);
  if (!configured_) return;  // the first configure commits it
  // The compositor sizes the surface by the buffer attached with the scale (weston, by
  // nothing else): a new one of the whole picture, before libdecor's commit of its frame.
  Attach(buffers_->Whole(), {0, 0, width_, height_});
  CommitState(nullptr);
  wl_surface_commit(surface_);
  Flush();
}

// Sets the smallest and largest size to the same logical size, so it must run again whenever
// ApplyScale changes that. For a toplevel the limits wait for the caller's surface commit. For
// libdecor the configuration is the one being answered, or null when the change is the window's
// own.
void Window::CommitState(libdecor_configuration* configuration) {
  if (toplevel_ != nullptr) {
    xdg_toplevel_set_min_size(toplevel_, logical_width_, logical_height_);
    xdg_toplevel_set_max_size(toplevel_, logical_width_, logical_height_);
    return;
  }
  libdecor_frame_set_min_content_size(frame_, logical_width_, logical_height_);
  libdecor_frame_set_max_content_size(frame_, logical_width_, logical_height_);
  libdecor_state* state = libdecor_state_new(logical_width_, logical_height_);
  libdecor_frame_commit(frame_, state, configuration);
  libdecor_state_free(state);
}

// Requests otherwise sit in libwayland's buffer until Wait next flushes it.
void Window::Flush() {
  wl_display_flush(registry_.display());
}

}  // namespace orv::backends::wayland
