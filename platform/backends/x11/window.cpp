#include "platform/backends/x11/window.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

namespace orv::backends::x11 {
namespace {

// The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there and
// pass as below 0x80. An empty string counts as ASCII.
bool Ascii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Format 8 makes the length a count of bytes; no terminating NUL is sent.
void SetText(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
             const std::string& text) {
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, property, type, 8,
                      static_cast<std::uint32_t>(text.size()), text.data());
}

// _NET_WM_ICON: for each size, width, height, then opaque ARGB pixels, as CARDINALs.
void AddIcon(std::vector<std::uint32_t>& data, std::int32_t size,
             const std::vector<raster::Pixel>& pixels) {
  if (pixels.empty()) return;
  // A negative size becomes 0 rather than wrapping to a huge side, so pixels given with it fail
  // the check below.
  const auto side = static_cast<std::size_t>(std::max(size, 0));
  if (pixels.size() != side * side) {
    throw std::invalid_argument("an icon must hold size * size pixels");
  }
  data.push_back(static_cast<std::uint32_t>(side));
  data.push_back(static_cast<std::uint32_t>(side));
  // Pixels carry no alpha, so it is set to full: 0x00336699 goes out as 0xFF336699.
  for (const raster::Pixel p : pixels) data.push_back(0xFF000000u | p);
}

// The ICCCM's WM_SIZE_HINTS, 18 CARDINALs: the flags, then pairs of values at fixed places
// (x, y at 1; width, height at 3; the minimum at 5; the maximum at 7).
struct NormalHints {
  struct Pair {
    std::uint32_t flags;  // the flags that say which are set
    std::size_t at;
  };
  static constexpr Pair kUserPosition{1u << 0, 1};
  static constexpr Pair kPosition{1u << 2, 1};
  static constexpr Pair kSize{1u << 3, 3};
  static constexpr Pair kMinSize{1u << 4, 5};
  static constexpr Pair kMaxSize{1u << 5, 7};

  void Set(Pair pair, std::int32_t a, std::int32_t b) {
    fields[0] |= pair.flags;
    fields[pair.at] = static_cast<std::uint32_t>(a);
    fields[pair.at + 1] = static_cast<std::uint32_t>(b);
  }
  std::array<std::uint32_t, 18> fields{};
};

}  // namespace

xcb_window_t CreateWindow(const Connection& connection, const PixelFormat& format,
                          const host::WindowRequest& request, const ProgramIdentity& program) {
  xcb_connection_t* c = connection.get();
  const xcb_screen_t* screen = connection.screen();
  const Atoms& atoms = connection.atoms();
  std::vector<std::uint32_t> icon;
  AddIcon(icon, request.icon_size, request.icon_pixels);
  AddIcon(icon, request.small_icon_size, request.small_icon_pixels);

  const auto width = static_cast<std::uint16_t>(request.client_width);
  const auto height = static_cast<std::uint16_t>(request.client_height);
  const bool placed = request.centred || request.position;
  const auto x = static_cast<std::int16_t>(request.position   ? request.position->x
                                           : request.centred ? (screen->width_in_pixels - width) / 2
                                                             : 0);
  const auto y = static_cast<std::int16_t>(request.position   ? request.position->y
                                           : request.centred ? (screen->height_in_pixels - height) / 2
                                                             : 0);

  const xcb_window_t window = xcb_generate_id(c);
  // No background: the server leaves exposed pixels alone and our Expose repaints them, so
  // nothing flashes in between.
  const std::uint32_t values[] = {
      XCB_BACK_PIXMAP_NONE,
      0,  // border pixel
      XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
          XCB_EVENT_MASK_STRUCTURE_NOTIFY,
  };
  xcb_create_window(c, format.depth, window, screen->root, x, y, width, height, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, format.visual,
                    XCB_CW_BACK_PIXMAP | XCB_CW_BORDER_PIXEL | XCB_CW_EVENT_MASK, values);

  // WM_NORMAL_HINTS: a fixed size. A position the user gave (or saved) is theirs; the window
  // manager places the frame's top left corner there.
  NormalHints hints;
  hints.Set(NormalHints::kMinSize, width, height);
  hints.Set(NormalHints::kMaxSize, width, height);
  hints.Set(NormalHints::kSize, width, height);
  if (request.position) hints.Set(NormalHints::kUserPosition, x, y);
  if (placed) hints.Set(NormalHints::kPosition, x, y);
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS,
                      XCB_ATOM_WM_SIZE_HINTS, 32, static_cast<std::uint32_t>(hints.fields.size()),
                      hints.fields.data());

  // WM_NAME is Latin-1 by its type; a caption beyond ASCII goes as UTF-8, as desktops read it.
  const xcb_atom_t name_type =
      Ascii(request.caption) ? static_cast<xcb_atom_t>(XCB_ATOM_STRING) : atoms.utf8_string;
  SetText(c, window, XCB_ATOM_WM_NAME, name_type, request.caption);
  SetText(c, window, XCB_ATOM_WM_ICON_NAME, name_type, request.caption);
  SetText(c, window, atoms.net_wm_name, atoms.utf8_string, request.caption);
  SetText(c, window, atoms.net_wm_icon_name, atoms.utf8_string, request.caption);
  // Instance, class, each ending in NUL.
  const std::string wm_class = program.name + '\0' + program.class_name + '\0';
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(wm_class.size()), wm_class.data());

  char host[HOST_NAME_MAX + 1] = {};
  if (gethostname(host, sizeof host - 1) == 0) {
    SetText(c, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING, host);
  }
  const auto pid = static_cast<std::uint32_t>(getpid());
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms.net_wm_pid, XCB_ATOM_CARDINAL, 32,
                      1, &pid);
  if (!icon.empty()) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms.net_wm_icon, XCB_ATOM_CARDINAL,
                        32, static_cast<std::uint32_t>(icon.size()), icon.data());
  }
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms.wm_protocols, XCB_ATOM_ATOM, 32, 1,
                      &atoms.wm_delete_window);
  // The state it is mapped in, as EWMH asks of a window not yet mapped.
  if (request.on_top) {
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atoms.net_wm_state, XCB_ATOM_ATOM, 32,
                        1, &atoms.net_wm_state_above);
  }
  return window;
}

}  // namespace orv::backends::x11
