#pragma once
// A top-level window of a fixed client size, created unmapped, with what a window manager
// reads from it: WM_NORMAL_HINTS (minimum = maximum = the size; the position when centred or
// placed, the frame's top left corner there with the default gravity), _NET_WM_STATE_ABOVE
// when it is to stay on top,
// WM_NAME and _NET_WM_NAME from the caption, WM_CLASS (the program's name and class), _NET_WM_PID
// and WM_CLIENT_MACHINE, _NET_WM_ICON, and WM_PROTOCOLS with WM_DELETE_WINDOW.

#include <xcb/xcb.h>

#include "platform/backends/common/program.h"
#include "platform/backends/x11/connection.h"
#include "platform/backends/x11/format.h"
#include "platform/host/backend.h"

namespace orv::backends::x11 {

// Throws std::invalid_argument for an icon whose pixels do not match its size.
xcb_window_t CreateWindow(const Connection& connection, const PixelFormat& format,
                          const host::WindowRequest& request, const ProgramIdentity& program);

}  // namespace orv::backends::x11
