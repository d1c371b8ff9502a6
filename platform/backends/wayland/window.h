#pragma once
// A fixed-size toplevel, minimum = maximum = the size, neither resize nor maximise nor
// fullscreen offered. Where the compositor offers xdg-decoration the toplevel is our own and
// asks for the compositor's decorations; where it offers none, or answers that the client
// should draw them, the toplevel is libdecor's, with its plugin's title bar (decor.h). The
// window is mapped by Show and first committed, with its picture, on the first configure, so
// nothing else is ever seen.
//   Pictures: each commit of a picture asks for the surface's next frame callback, and the
// next picture waits for it; what is presented meanwhile is drawn into the buffer and
// committed, the newest, when the compositor is ready: nothing piles up in the connection
// while the compositor does not read it (stopped, in a debugger).
//   Scale: the host's pixels are the buffer's. With an integer scale s that divides the size,
//   the buffer scale is s; otherwise, with the viewporter, the surface is given its size in
//   logical units (a fractional scale); else the scale is 1. The scale is the preferred
//   fractional scale where the compositor sends one, else the smallest of the outputs the
//   surface is on, and follows them (the window keeps its pixels: on an output of a
//   smaller scale than the density chosen at the start it is larger, not stretched). Each
//   change of scale is committed with a new buffer of the whole picture.

#include <libdecor.h>
#include <wayland-client.h>

#include <functional>
#include <memory>
#include <set>
#include <string>

#include "platform/backends/wayland/buffers.h"
#include "platform/backends/wayland/decor.h"
#include "platform/backends/wayland/registry.h"
#include "platform/host/backend.h"

struct wp_viewport;
struct wp_fractional_scale_v1;
struct xdg_surface;
struct xdg_toplevel;
struct zxdg_toplevel_decoration_v1;

namespace orv::backends::wayland {

class Window {
 public:
  // `on_close` runs for the close button or the compositor's close request.
  Window(Registry& registry, Decor& decor, const host::WindowRequest& request, const std::string& app_id,
         std::int32_t scale, std::function<void()> on_close);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  void Show();
  void Present(const host::ClientPicture& pixels, host::PixelRect rect);
  wl_surface* surface() const { return surface_; }
  // Surface coordinates (logical units) to the host's pixels.
  double pixels_per_unit() const { return static_cast<double>(width_) / logical_width_; }
  std::int32_t buffer_scale() const { return buffer_scale_; }

 private:
  void Decorate();  // through libdecor
  void OwnToplevel();
  void DropToplevel();
  static void Configure(libdecor_frame* frame, libdecor_configuration* configuration, void* data);
  static void Close(libdecor_frame* frame, void* data);
  static void Commit(libdecor_frame* frame, void* data);
  static void SurfaceConfigure(void* data, xdg_surface* surface, std::uint32_t serial);
  static void ToplevelConfigure(void* data, xdg_toplevel* toplevel, std::int32_t width,
                                std::int32_t height, wl_array* states);
  static void ToplevelClose(void* data, xdg_toplevel* toplevel);
  static void DecorationMode(void* data, zxdg_toplevel_decoration_v1* decoration,
                             std::uint32_t mode);
  void Configured();
  static void Enter(void* data, wl_surface* surface, wl_output* output);
  static void Leave(void* data, wl_surface* surface, wl_output* output);
  static void PreferredScale(void* data, wp_fractional_scale_v1* scale, std::uint32_t scale120);
  void FollowOutputs();
  void ApplyScale(std::uint32_t scale120);
  void CommitState(libdecor_configuration* configuration);
  void ShowDrafted();
  void Attach(wl_buffer* buffer, host::PixelRect damage);
  static void FrameDone(void* data, wl_callback* callback, std::uint32_t time);
  void DropFrame();
  void Flush();

  Registry& registry_;
  Decor& decor_;
  std::string title_, app_id_;
  std::int32_t width_, height_;  // pixels
  std::int32_t logical_width_, logical_height_;
  std::int32_t buffer_scale_ = 1;
  std::uint32_t scale120_ = 120;
  bool scaled_ = false;      // ApplyScale ran once
  bool fractional_ = false;  // the compositor sends a preferred scale
  bool configured_ = false;
  bool shown_ = false;
  bool client_side_ = false;  // the compositor wants us to draw the decorations
  std::set<wl_output*> on_;
  std::function<void()> on_close_;
  wl_surface* surface_ = nullptr;
  wp_viewport* viewport_ = nullptr;
  wp_fractional_scale_v1* fractional_scale_ = nullptr;
  libdecor_frame* frame_ = nullptr;
  xdg_surface* xdg_surface_ = nullptr;
  xdg_toplevel* toplevel_ = nullptr;
  zxdg_toplevel_decoration_v1* decoration_ = nullptr;
  wl_callback* next_frame_ = nullptr;  // asked for with the last picture, not yet done
  std::unique_ptr<Buffers> buffers_;
};

}  // namespace orv::backends::wayland
