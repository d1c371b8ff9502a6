// What each X event means to the host: a click, a close request, a window gone; an Expose
// repaints from the server's image, and a resize from outside is given back.

#include "platform/backends/common/buttons.h"
#include "platform/backends/x11/x11_backend.h"

namespace orv::backends {

std::optional<host::Event> X11Backend::Translate(const xcb_generic_event_t& event) {
  host::WindowId id = 0;
  const std::uint8_t type = event.response_type & 0x7F;
  // Any client may send any event (SendEvent sets the top bit): a structure event is the
  // truth only from the server. (WM_DELETE_WINDOW is always sent, so a client message is not.)
  const bool forged = (event.response_type & 0x80) != 0;
  if (forged && (type == XCB_DESTROY_NOTIFY || type == XCB_CONFIGURE_NOTIFY)) return std::nullopt;
  switch (type) {
    case 0:  // an error: a request that named a window gone from outside, say; nothing to do
      return std::nullopt;
    case XCB_EXPOSE: {
      const auto& e = reinterpret_cast<const xcb_expose_event_t&>(event);
      if (Window* w = Find(e.window, &id)) w->image->Put({e.x, e.y, e.width, e.height});
      return std::nullopt;
    }
    case XCB_BUTTON_PRESS:
    case XCB_BUTTON_RELEASE: {
      const auto& e = reinterpret_cast<const xcb_button_press_event_t&>(event);
      const auto button = ButtonOf(e.detail);
      if (Find(e.event, &id) == nullptr || !button) return std::nullopt;
      if (type == XCB_BUTTON_RELEASE) {
        return host::MouseUp{id, e.event_x, e.event_y, *button};
      }
      const int count = clicks_.Press(*button, e.event_x, e.event_y, e.time);
      return host::MouseDown{id, e.event_x, e.event_y, *button, count};
    }
    case XCB_CLIENT_MESSAGE: {
      const auto& e = reinterpret_cast<const xcb_client_message_event_t&>(event);
      const x11::Atoms& atoms = connection_.atoms();
      if (Find(e.window, &id) != nullptr && e.type == atoms.wm_protocols && e.format == 32 &&
          e.data.data32[0] == atoms.wm_delete_window) {
        return host::CloseRequest{id};
      }
      return std::nullopt;
    }
    case XCB_CONFIGURE_NOTIFY: {
      // A window manager may resize any window, fixed hints or not: the size is ours, so it
      // is given back, and the Expose that follows repaints the picture.
      const auto& e = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
      Window* w = Find(e.window, &id);
      if (w == nullptr || (e.width == w->width && e.height == w->height)) return std::nullopt;
      const std::uint32_t size[] = {static_cast<std::uint32_t>(w->width),
                                    static_cast<std::uint32_t>(w->height)};
      xcb_configure_window(connection_.get(), w->xid,
                           XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
      xcb_flush(connection_.get());
      return std::nullopt;
    }
    case XCB_DESTROY_NOTIFY: {
      const auto& e = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
      Window* w = Find(e.window, &id);
      if (w == nullptr) return std::nullopt;
      w->destroyed = true;
      return host::WindowDestroyed{id};
    }
    default:
      return std::nullopt;
  }
}

}  // namespace orv::backends
