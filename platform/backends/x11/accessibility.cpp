// The accessibility bridge on X11: the bus address at-spi's launcher publishes on the root
// window (AT_SPI_BUS), where it runs, and where a window's client area is on the screen.

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/a11y/atspi.h"
#include "platform/backends/x11/x11_backend.h"

namespace orv::backends {
namespace {

// xcb allocates replies with malloc and leaves them to the caller; this frees them on every
// return, and a null reply is simply not freed.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

std::string PublishedBusAddress(xcb_connection_t* c, xcb_window_t root) {
  static constexpr char kName[] = "AT_SPI_BUS";
  // The 1 asks only for an existing atom: if nobody has ever named it, there is no address to read
  // and the result is empty. The length, 10, leaves out the terminating zero.
  const Reply<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof kName - 1, kName), nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_NONE) return {};
  // The length limit counts 4-byte units, so up to 4096 bytes are read.
  const Reply<xcb_get_property_reply_t> property(
      xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_STRING, 0, 1024),
                             nullptr),
      &std::free);
  // A property that is not set comes back with format 0, so this covers absence too.
  if (!property || property->format != 8) return {};
  return {static_cast<const char*>(xcb_get_property_value(property.get())),
          static_cast<std::size_t>(xcb_get_property_value_length(property.get()))};
}

}  // namespace

std::unique_ptr<host::AccessibilityBridge> X11Backend::OpenAccessibility(
    host::AccessibleHost& host) {
  return a11y::OpenAtSpi(host, *this, program_.name,
                         PublishedBusAddress(connection_.get(), connection_.screen()->root));
}

std::optional<host::PixelRect> X11Backend::ClientOnScreen(host::WindowId window) {
  const Window* w = windows_.Get(window);
  if (w == nullptr || w->destroyed) return std::nullopt;
  xcb_connection_t* c = connection_.get();
  // The server is asked because a window manager may have put the window inside a frame, which
  // makes its own position relative to that frame. This waits for a round trip.
  const Reply<xcb_translate_coordinates_reply_t> at(
      xcb_translate_coordinates_reply(
          c, xcb_translate_coordinates(c, w->xid, connection_.screen()->root, 0, 0), nullptr),
      &std::free);
  if (!at) return std::nullopt;
  return host::PixelRect{at->dst_x, at->dst_y, w->width, w->height};
}

}  // namespace orv::backends
