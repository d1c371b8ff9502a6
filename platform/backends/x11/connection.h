#pragma once
// The connection to the X server and the atoms the window needs, interned in one round trip.

#include <xcb/xcb.h>

#include <string>

namespace orv::backends::x11 {

struct Atoms {
  xcb_atom_t wm_protocols = XCB_NONE;
  xcb_atom_t wm_delete_window = XCB_NONE;
  xcb_atom_t utf8_string = XCB_NONE;
  xcb_atom_t net_wm_name = XCB_NONE;
  xcb_atom_t net_wm_icon_name = XCB_NONE;
  xcb_atom_t net_wm_icon = XCB_NONE;
  xcb_atom_t net_wm_pid = XCB_NONE;
  xcb_atom_t screen_resources = XCB_NONE;
  xcb_atom_t net_wm_state = XCB_NONE;
  xcb_atom_t net_wm_state_above = XCB_NONE;
  xcb_atom_t net_frame_extents = XCB_NONE;
};

class Connection {
 public:
  // Connects to $DISPLAY; throws std::runtime_error with a one-line reason when it cannot.
  Connection();
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  xcb_connection_t* get() const { return c_; }
  const xcb_setup_t* setup() const { return xcb_get_setup(c_); }
  // The screen DISPLAY names (":0.1" is the second), and the first, which holds the
  // desktop-wide resources.
  xcb_screen_t* screen() const { return screen_; }
  xcb_screen_t* first_screen() const;
  const std::string& name() const { return name_; }
  const Atoms& atoms() const { return atoms_; }

  // Why the connection broke, in a few words, or empty while it stands.
  std::string Broken() const;

 private:
  xcb_connection_t* c_ = nullptr;
  xcb_screen_t* screen_ = nullptr;
  std::string name_;
  Atoms atoms_;
};

}  // namespace orv::backends::x11
