#include "platform/backends/x11/x11_backend.h"

#include <xcb/shm.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include "platform/backends/x11/dpi.h"
#include "platform/backends/x11/window.h"

namespace orv::backends {
namespace {

// A string property read whole, 256 KiB a request (a desktop's resource database can be
// larger). Should a request fail part way, a last line without its end is left out: a cut
// "Xft.dpi: 120" would read as 1.
std::string Property(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom) {
  constexpr std::uint32_t kLongs = 1 << 16;
  std::string text;
  for (std::uint32_t offset = 0;;) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        c, xcb_get_property(c, 0, window, atom, XCB_ATOM_STRING, offset, kLongs), nullptr);
    if (reply == nullptr) break;
    const auto length = static_cast<std::size_t>(xcb_get_property_value_length(reply));
    text.append(static_cast<const char*>(xcb_get_property_value(reply)), length);
    const bool more = reply->bytes_after != 0;
    std::free(reply);
    if (!more) return text;
    if (length != std::size_t{kLongs} * 4) break;  // not a whole piece: the server changed it
    offset += kLongs;
  }
  const auto end = text.rfind('\n');
  text.resize(end == std::string::npos ? 0 : end + 1);
  return text;
}

}  // namespace

X11Backend::X11Backend(ProgramIdentity program)
    : X11Backend(std::move(program), std::make_unique<posix::ClockStepWatch>()) {}

X11Backend::X11Backend(ProgramIdentity program, std::unique_ptr<posix::ClockStepWatch> clock)
    : program_(std::move(program)),
      format_(x11::FormatOf(connection_.setup(), connection_.screen())), clock_(std::move(clock)) {
  signals_.Connected();
}

X11Backend::~X11Backend() {
  windows_.Clear();
  xcb_flush(connection_.get());
}

// The desktop-wide resources are on the first screen's root, a screen's own on its root.
host::ScreenMetrics X11Backend::Metrics() {
  xcb_connection_t* c = connection_.get();
  const xcb_screen_t* screen = connection_.screen();
  if (!dpi_) {
    const std::string desktop =
        Property(c, connection_.first_screen()->root, XCB_ATOM_RESOURCE_MANAGER);
    const std::string mine = Property(c, screen->root, connection_.atoms().screen_resources);
    // Without Xft.dpi, each direction from its own millimetres, as X clients take them.
    dpi_ = x11::XftDpi(mine);
    if (!dpi_) dpi_ = x11::XftDpi(desktop);
    dpi_y_ = dpi_;
    if (!dpi_) {
      dpi_ = x11::DpiFromMillimetres(screen->width_in_pixels, screen->width_in_millimeters);
      dpi_y_ = x11::DpiFromMillimetres(screen->height_in_pixels, screen->height_in_millimeters);
    }
    if (!dpi_) dpi_ = 96.0f;
    if (!dpi_y_) dpi_y_ = dpi_;
  }
  host::ScreenMetrics metrics;
  metrics.twips_per_pixel_x = host::TwipsPerPixelAt(*dpi_);
  metrics.twips_per_pixel_y = host::TwipsPerPixelAt(*dpi_y_);
  metrics.width = screen->width_in_pixels;
  metrics.height = screen->height_in_pixels;
  return metrics;
}

host::WindowId X11Backend::OpenWindow(const host::WindowRequest& request) {
  if (request.client_width <= 0 || request.client_height <= 0) {
    throw std::invalid_argument("window size must be positive");
  }
  xcb_connection_t* c = connection_.get();
  using Shm = x11::ServerImage::Shm;
  using Method = x11::ServerImage::Method;
  if (!shm_) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_shm_id);
    shm_ = ext == nullptr || !ext->present ? Shm::kNone : shm_by_id_only_ ? Shm::kById : Shm::kAny;
  }
  Window window;
  window.xid = x11::CreateWindow(connection_, format_, request, program_);
  window.width = request.client_width;
  window.height = request.client_height;
  window.image = std::make_unique<x11::ServerImage>(c, window.xid, format_, window.width,
                                                    window.height, *shm_);
  method_ = window.image->method();
  shm_ = method_ == Method::kShmByFd ? Shm::kAny : method_ == Method::kShmById ? Shm::kById : Shm::kNone;
  return windows_.Add(std::move(window));
}

void X11Backend::ShowWindow(host::WindowId id) {
  Window* const found = windows_.Get(id);
  if (found == nullptr || found->destroyed) return;
  Window& w = *found;
  w.mapped = true;
  // The first picture becomes the window's background before the map, so the server paints
  // it as part of mapping: no moment shows what lay beneath, before the first Expose.
  xcb_connection_t* c = connection_.get();
  const xcb_pixmap_t first = xcb_generate_id(c);
  xcb_create_pixmap(c, format_.depth, first, w.xid, static_cast<std::uint16_t>(w.width),
                    static_cast<std::uint16_t>(w.height));
  w.image->PutTo(first, {0, 0, w.width, w.height});
  xcb_change_window_attributes(c, w.xid, XCB_CW_BACK_PIXMAP, &first);
  xcb_free_pixmap(c, first);  // the window keeps it as long as it is its background
  xcb_map_window(c, w.xid);
  xcb_flush(connection_.get());
}

void X11Backend::CloseWindow(host::WindowId id) {
  const Window* const w = windows_.Get(id);
  if (w == nullptr) return;
  const xcb_window_t xid = w->xid;
  const bool destroyed = w->destroyed;
  windows_.Remove(id);  // the image first: its GC and segment belong to the window
  if (!destroyed) xcb_destroy_window(connection_.get(), xid);
  xcb_flush(connection_.get());
  pending_close_.Forget(id);
}

// Asked of the server at the time: a window manager's frame moves the window within it, and the
// ConfigureNotify events it sends (ICCCM 4.1.5) are as forgeable as any other sent event.
std::optional<host::PixelPoint> X11Backend::WindowPosition(host::WindowId id) {
  const Window* const w = windows_.Get(id);
  if (w == nullptr || w->destroyed) return std::nullopt;
  xcb_connection_t* c = connection_.get();
  const auto where = xcb_translate_coordinates(c, w->xid, connection_.screen()->root, 0, 0);
  const auto extents = xcb_get_property(c, 0, w->xid, connection_.atoms().net_frame_extents,
                                        XCB_ATOM_CARDINAL, 0, 4);
  xcb_translate_coordinates_reply_t* at = xcb_translate_coordinates_reply(c, where, nullptr);
  xcb_get_property_reply_t* frame = xcb_get_property_reply(c, extents, nullptr);
  std::optional<host::PixelPoint> position;
  if (at != nullptr) {
    position = host::PixelPoint{at->dst_x, at->dst_y};
    // The frame's left and top, where a window manager says what it added.
    if (frame != nullptr && frame->format == 32 && xcb_get_property_value_length(frame) == 16) {
      const auto* sides = static_cast<const std::uint32_t*>(xcb_get_property_value(frame));
      position->x -= static_cast<std::int32_t>(std::min<std::uint32_t>(sides[0], 0x7FFF));
      position->y -= static_cast<std::int32_t>(std::min<std::uint32_t>(sides[2], 0x7FFF));
    }
  }
  std::free(at);
  std::free(frame);
  return position;
}

raster::Pixel* X11Backend::LendPixels(host::WindowId id) {
  Window* const found = windows_.Get(id);
  return found == nullptr || found->destroyed ? nullptr : found->image->HostPixels();
}

void X11Backend::Present(host::WindowId id, const host::ClientPicture& pixels,
                         host::PixelRect changed) {
  Window* const found = windows_.Get(id);
  if (found == nullptr || found->destroyed) return;
  Window& window = *found;
  window.image->Update(pixels, changed);
  // An unmapped window shows nothing; its first Expose puts the whole picture.
  if (window.mapped) window.image->Put(changed);
}

const char* X11Backend::PresentMethod() const {
  if (!shm_) return "none";
  switch (method_) {
    case x11::ServerImage::Method::kShmByFd: return "shm-fd";
    case x11::ServerImage::Method::kShmById: return "shm-id";
    case x11::ServerImage::Method::kPutImage: break;
  }
  return "put-image";
}

X11Backend::Window* X11Backend::Find(xcb_window_t xid, host::WindowId* id) {
  return windows_.Find([xid](const Window& w) { return w.xid == xid && !w.destroyed; }, id);
}

}  // namespace orv::backends
