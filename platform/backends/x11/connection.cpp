/*
 * Opens the connection to the X server, picks the screen and looks up the atoms, all in the
 * constructor, so a Connection that exists is ready to use. Standard descriptors are opened first,
 * then DISPLAY is checked, and the connection is tried with stderr caught so that the library's
 * complaint can become part of the exception. Each failure after connecting closes the connection
 * by hand, since the destructor does not run then. Later breakage is not thrown but read through
 * Broken.
 */
#include "platform/backends/x11/connection.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>

#include "platform/backends/posix/caught_stderr.h"
#include "platform/backends/posix/standard_fds.h"
#include "platform/backends/posix/waiting_notice.h"

namespace orv::backends::x11 {
namespace {

const char* Reason(int error) {
  switch (error) {
    case 0: return "";
    case XCB_CONN_ERROR: return "the X server closed the connection";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "an extension the client needs is missing";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "a request was too long for the server";
    case XCB_CONN_CLOSED_PARSE_ERR: return "not a display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the display has no such screen";
    default: return "the connection failed";
  }
}

// Why a connection could not even be tried: no descriptor left (a socket is one).
std::string DescriptorShortage() {
  // Duplicating takes a free descriptor just as a socket would, so success proves there was one
  // and the reason stays empty.
  const int fd = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd >= 0) {
    close(fd);
    return "";
  }
  return errno == EMFILE || errno == ENFILE ? std::strerror(errno) : "";
}

}  // namespace

Connection::Connection() {
  posix::OpenClosedStandardDescriptors();
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    throw std::runtime_error("no display (DISPLAY is not set)");
  }
  name_ = display;
  int screen_number = 0;
  std::string refused;
  {
    const posix::WaitingNotice notice("the X server on " + name_ + " to answer",
                                      std::chrono::seconds(5));
    posix::CaughtStderr caught;
    c_ = xcb_connect(nullptr, &screen_number);
    const bool held = caught.held();
    refused = caught.Release();
    // The descriptor it held may have been the one the socket lacked: again without it.
    if (held && refused.empty() && xcb_connection_has_error(c_) == XCB_CONN_ERROR) {
      xcb_disconnect(c_);
      c_ = xcb_connect(nullptr, &screen_number);
    }
  }
  if (const int error = xcb_connection_has_error(c_)) {
    // xcb_connect returns an object even on failure, and it still has to be released.
    xcb_disconnect(c_);
    c_ = nullptr;
    // XCB_CONN_ERROR says little at this stage, so the caught text is preferred, then a descriptor
    // shortage; the other codes have words of their own in Reason.
    std::string why = error == XCB_CONN_ERROR ? refused : Reason(error);
    if (why.empty()) why = DescriptorShortage();
    throw std::runtime_error("cannot connect to display \"" + name_ + "\"" +
                             (why.empty() ? "" : " (" + why + ")"));
  }
  // Counts down to the wanted screen: for ":0.1" the number is 1 at the first root and 0 at the
  // second, which is taken. A number past the last root leaves screen_ null.
  for (auto it = xcb_setup_roots_iterator(setup()); it.rem; xcb_screen_next(&it), --screen_number) {
    if (screen_number == 0) screen_ = it.data;
  }
  if (screen_ == nullptr) {
    xcb_disconnect(c_);
    c_ = nullptr;
    throw std::runtime_error("display \"" + name_ + "\" has no such screen");
  }

  struct Name {
    const char* text;
    xcb_atom_t* atom;
  };
  const Name names[] = {
      {"WM_PROTOCOLS", &atoms_.wm_protocols},   {"WM_DELETE_WINDOW", &atoms_.wm_delete_window},
      {"UTF8_STRING", &atoms_.utf8_string},     {"_NET_WM_NAME", &atoms_.net_wm_name},
      {"_NET_WM_ICON_NAME", &atoms_.net_wm_icon_name}, {"_NET_WM_ICON", &atoms_.net_wm_icon},
      {"_NET_WM_PID", &atoms_.net_wm_pid},      {"SCREEN_RESOURCES", &atoms_.screen_resources},
      {"_NET_WM_STATE", &atoms_.net_wm_state},  {"_NET_WM_STATE_ABOVE", &atoms_.net_wm_state_above},
      {"_NET_FRAME_EXTENTS", &atoms_.net_frame_extents},
  };
  xcb_intern_atom_cookie_t cookies[std::size(names)];
  // All requests go out before the first reply is awaited; a single loop would wait for the server
  // once per name.
  for (std::size_t i = 0; i < std::size(names); ++i) {
    cookies[i] = xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(names[i].text)),
                                 names[i].text);
  }
  for (std::size_t i = 0; i < std::size(names); ++i) {
    // Without a reply the atom keeps XCB_NONE, and construction goes on.
    if (xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(c_, cookies[i], nullptr)) {
      *names[i].atom = reply->atom;
      std::free(reply);
    }
  }
}

Connection::~Connection() {
  if (c_ != nullptr) xcb_disconnect(c_);
}

xcb_screen_t* Connection::first_screen() const { return xcb_setup_roots_iterator(setup()).data; }

std::string Connection::Broken() const {
  const int error = xcb_connection_has_error(c_);
  if (error == 0) return "";
  return std::string(Reason(error)) + " (" + name_ + ")";
}

}  // namespace orv::backends::x11
