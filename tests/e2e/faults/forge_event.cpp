// Sends a window a forged structure event, as any client on the display can (SendEvent):
// a DestroyNotify for a window that still exists, or a ConfigureNotify of another size.
//
//   forge_event destroy|configure WINDOW_ID      (decimal or 0x hex, as xdotool prints it)

#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  if (argc != 3 || (std::strcmp(argv[1], "destroy") != 0 && std::strcmp(argv[1], "configure") != 0)) {
    std::fprintf(stderr, "usage: forge_event destroy|configure WINDOW_ID\n");
    return 2;
  }
  char* end = nullptr;
  const unsigned long id = std::strtoul(argv[2], &end, 0);
  if (end == argv[2] || *end != '\0' || id == 0) {
    std::fprintf(stderr, "forge_event: not a window id: %s\n", argv[2]);
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "forge_event: cannot connect to the display\n");
    return 1;
  }
  const auto window = static_cast<xcb_window_t>(id);
  char event[32] = {};
  if (argv[1][0] == 'd') {
    auto* e = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
    e->response_type = XCB_DESTROY_NOTIFY;
    e->event = window;
    e->window = window;
  } else {
    auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
    e->response_type = XCB_CONFIGURE_NOTIFY;
    e->event = window;
    e->window = window;
    e->width = 40;
    e->height = 30;
  }
  xcb_generic_error_t* error = xcb_request_check(
      c, xcb_send_event_checked(c, 0, window, XCB_EVENT_MASK_STRUCTURE_NOTIFY, event));
  xcb_disconnect(c);
  if (error != nullptr) {
    std::fprintf(stderr, "forge_event: could not send to window %s\n", argv[2]);
    std::free(error);
    return 1;
  }
  return 0;
}
