/*
 * Opens the Wayland connection and collects the compositor's globals. The constructor checks for
 * free descriptors, connects, and makes two roundtrips during which Global binds what is
 * announced; it then insists on wl_compositor and wl_shm and leaves the others null when they are
 * not offered. Global and GlobalRemove also run in later dispatches, so outputs follows monitors
 * as they come and go. Close tears everything down, for the destructor and for a constructor that
 * fails after connecting.
 */
#include "platform/backends/wayland/registry.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "fractional-scale-v1-client.h"
#include "viewporter-client.h"
#include "xdg-decoration-unstable-v1-client.h"
#include "xdg-shell-client.h"

#include "platform/backends/posix/waiting_notice.h"

namespace orv::backends::wayland {
namespace {

// Asking for more than the compositor offers is a protocol error, hence the smaller version: with
// 3 wanted, an offer of 4 binds 3 and an offer of 2 binds 2. The cast is unchecked, so T must
// match `interface`.
template <typename T>
T* Bind(wl_registry* registry, std::uint32_t name, const wl_interface* interface,
        std::uint32_t offered, std::uint32_t wanted) {
  return static_cast<T*>(wl_registry_bind(registry, name, interface, std::min(offered, wanted)));
}

// libwayland's own messages (a protocol error) would be a second line beside ours.
void Quiet(const char*, va_list) {}

// What the first window takes at once beyond the connection: libdecor's plugin with its
// fonts, the buffers, the seat's. Short of them, libdecor's plugin crashes or prints lines
// of its own, and a descriptor libwayland cannot dup breaks the connection; twice what weston
// and the cairo plugin take here, for fontconfig setups that open more.
constexpr std::size_t kDescriptorsNeeded = 16;

// Empty when that many descriptors can be had, else why not.
std::string DescriptorsShort() {
  std::vector<int> held;
  int error = 0;
  // The descriptors are all held open together, because opening and closing one at a time would
  // succeed even with a single one free.
  while (held.size() < kDescriptorsNeeded) {
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      // Saved now, since the closes below may change errno.
      error = errno;
      break;
    }
    held.push_back(fd);
  }
  // Given back before the caller connects, which needs descriptors itself.
  for (const int fd : held) ::close(fd);
  if (error == 0) return "";
  return "fewer than " + std::to_string(kDescriptorsNeeded) + " file descriptors free (" +
         std::strerror(error) + ")";
}

// The pong must carry the ping's own serial; a compositor may treat a client that does not answer
// as hung.
void Ping(void*, xdg_wm_base* wm_base, std::uint32_t serial) {
  xdg_wm_base_pong(wm_base, serial);
}

}  // namespace

Registry::Registry() {
  wl_log_set_handler_client(Quiet);
  const char* named = std::getenv("WAYLAND_DISPLAY");
  // Used for messages and for the path test below; the connect is passed nullptr and reads the
  // environment itself.
  name_ = named != nullptr && *named != '\0' ? named : "wayland-0";
  if (const std::string shortage = DescriptorsShort(); !shortage.empty()) {
    throw std::runtime_error("cannot connect to the Wayland display " + name_ + ": " + shortage);
  }
  display_ = wl_display_connect(nullptr);
  if (display_ == nullptr) {
    // A display named by a path alone needs no runtime folder (nor does WAYLAND_SOCKET).
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    // Only chooses the wording: with "wayland-0" and no runtime folder the missing variable is
    // named, while a name starting with '/' gets errno's text.
    const bool no_folder = (runtime == nullptr || *runtime == '\0') && name_[0] != '/' &&
                           std::getenv("WAYLAND_SOCKET") == nullptr;
    throw std::runtime_error(
        "cannot connect to the Wayland display " + name_ + ": " +
        (no_folder ? std::string("XDG_RUNTIME_DIR is not set") : std::strerror(errno)));
  }
  // Static because libwayland keeps the pointer to the listener and does not copy it.
  static const wl_registry_listener listener = {Global, GlobalRemove};
  registry_ = wl_display_get_registry(display_);
  wl_registry_add_listener(registry_, &listener, this);
  // The globals, then what the outputs say of themselves.
  const posix::WaitingNotice notice("the Wayland compositor " + name_ + " to answer",
                                    std::chrono::seconds(5));
  // One roundtrip is not enough: Global sends its bind requests while the first is being
  // dispatched, so the new objects' first events arrive only with the second.
  if (wl_display_roundtrip(display_) < 0 || wl_display_roundtrip(display_) < 0) {
    // Broken reads the display, so it has to be asked before Close disconnects it. Close is called
    // by hand because a throwing constructor gets no destructor call.
    const std::string why = Broken();
    Close();
    throw std::runtime_error(why);
  }
  // Global passes over a wl_compositor below version 4, so a compositor offering only 3 is
  // reported here as lacking "wl_compositor 4".
  const char* missing = compositor == nullptr ? "wl_compositor 4"
                        : shm == nullptr      ? "wl_shm"
                                              : nullptr;
  if (missing != nullptr) {
    Close();
    throw std::runtime_error(std::string("the Wayland compositor offers no ") + missing + " (" +
                             name_ + ")");
  }
}

Registry::~Registry() {
  Close();
}

// Proxies belong to the display and must be destroyed before it is disconnected, the outputs'
// included. A null display_ marks the work as done, so a second call returns at once.
void Registry::Close() {
  if (display_ == nullptr) return;
  outputs.clear();
  if (fractional_scale != nullptr) wp_fractional_scale_manager_v1_destroy(fractional_scale);
  if (viewporter != nullptr) wp_viewporter_destroy(viewporter);
  if (decoration_manager != nullptr) zxdg_decoration_manager_v1_destroy(decoration_manager);
  if (wm_base != nullptr) xdg_wm_base_destroy(wm_base);
  if (shm != nullptr) wl_shm_destroy(shm);
  if (compositor != nullptr) wl_compositor_destroy(compositor);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  wl_display_disconnect(display_);
  display_ = nullptr;
}

// libwayland keeps the first fatal error, so this gives a reason on each call once the connection
// has failed. An empty string means no error, and Wait relies on that to carry on.
std::string Registry::Broken() const {
  const int error = wl_display_get_error(display_);
  if (error == 0) return "";
  std::string why;
  if (error == EPROTO) {
    // Stays null when libwayland cannot tell which interface the error concerns; the text then
    // blames the display.
    const wl_interface* interface = nullptr;
    const std::uint32_t code = wl_display_get_protocol_error(display_, &interface, nullptr);
    why = std::string("protocol error ") + std::to_string(code) + " on " +
          (interface != nullptr ? interface->name : "the display");
  } else if (error == EPIPE || error == ECONNRESET) {
    why = "the compositor closed the connection";
  } else if (error == EAGAIN) {  // libwayland's buffer of requests overflowed
    why = "the compositor stopped reading requests (the connection is full)";
  } else {
    why = std::strerror(error);
  }
  return why + " (" + name_ + ")";
}

// 3: the pointer events of version 5 (frames, axis sources) say nothing we use.
wl_seat* Registry::BindSeat() {
  // 0 means Global has seen no seat. Otherwise each call binds a new wl_seat, at version 3 even if
  // the compositor offers 9.
  if (seat_name_ == 0) return nullptr;
  return Bind<wl_seat>(registry_, seat_name_, &wl_seat_interface, seat_version_, 3);
}

void Registry::Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                      std::uint32_t version) {
  auto* self = static_cast<Registry*>(data);
  // As a string_view, so that == compares the text and not two pointers.
  const std::string_view is = interface;
  if (is == wl_compositor_interface.name && version >= 4 && self->compositor == nullptr) {
    self->compositor = Bind<wl_compositor>(registry, name, &wl_compositor_interface, version, 4);
  } else if (is == wl_shm_interface.name && self->shm == nullptr) {
    self->shm = Bind<wl_shm>(registry, name, &wl_shm_interface, version, 1);
  } else if (is == wl_seat_interface.name && self->seat_name_ == 0) {
    // Only noted here; BindSeat does the binding later.
    self->seat_name_ = name;
    self->seat_version_ = version;
  } else if (is == wl_output_interface.name) {
    // Every output is kept, along with its registry name, which is all that GlobalRemove is given
    // to find it by.
    self->outputs.push_back(std::make_unique<Output>(
        Bind<wl_output>(registry, name, &wl_output_interface, version, 3), name));
  } else if (is == wp_viewporter_interface.name && self->viewporter == nullptr) {
    self->viewporter = Bind<wp_viewporter>(registry, name, &wp_viewporter_interface, version, 1);
  } else if (is == wp_fractional_scale_manager_v1_interface.name &&
             self->fractional_scale == nullptr) {
    self->fractional_scale = Bind<wp_fractional_scale_manager_v1>(
        registry, name, &wp_fractional_scale_manager_v1_interface, version, 1);
  } else if (is == xdg_wm_base_interface.name && self->wm_base == nullptr) {
    static const xdg_wm_base_listener listener = {Ping};
    self->wm_base = Bind<xdg_wm_base>(registry, name, &xdg_wm_base_interface, version, 1);
    xdg_wm_base_add_listener(self->wm_base, &listener, nullptr);
  } else if (is == zxdg_decoration_manager_v1_interface.name &&
             self->decoration_manager == nullptr) {
    self->decoration_manager = Bind<zxdg_decoration_manager_v1>(
        registry, name, &zxdg_decoration_manager_v1_interface, version, 1);
  }
}

void Registry::GlobalRemove(void* data, wl_registry*, std::uint32_t name) {
  auto* self = static_cast<Registry*>(data);
  // Registry names are unique among live globals, so the removal of another kind of global matches
  // nothing here. Erasing destroys the Output, and raw pointers to it dangle from then on.
  std::erase_if(self->outputs, [name](const auto& output) { return output->name == name; });
}

}  // namespace orv::backends::wayland
