#pragma once
// The connection to the compositor and the globals the backend binds from its registry:
// wl_compositor (4, for damage in buffer pixels), wl_shm, the first wl_seat, every wl_output,
// and wp_viewporter, wp_fractional_scale_manager_v1, xdg_wm_base and
// zxdg_decoration_manager_v1 where offered (the last two for a window of our own with the
// compositor's decorations; libdecor binds its own for the windows it decorates).

#include <wayland-client.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/backends/wayland/outputs.h"

struct wp_viewporter;
struct wp_fractional_scale_manager_v1;
struct xdg_wm_base;
struct zxdg_decoration_manager_v1;

namespace orv::backends::wayland {

class Registry {
 public:
  // Connects to $WAYLAND_DISPLAY and waits for the globals and the outputs' first
  // description; throws std::runtime_error with a one-line reason when it cannot.
  Registry();
  ~Registry();
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  wl_display* display() const { return display_; }
  const std::string& name() const { return name_; }
  // Why the connection broke, in a few words with the display's name, or empty.
  std::string Broken() const;

  // The first seat, bound by whoever listens to it, so that its first events find the
  // listener in place; nullptr when there is none.
  wl_seat* BindSeat();

  wl_compositor* compositor = nullptr;
  wl_shm* shm = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_fractional_scale_manager_v1* fractional_scale = nullptr;
  xdg_wm_base* wm_base = nullptr;  // answers pings itself
  zxdg_decoration_manager_v1* decoration_manager = nullptr;
  std::vector<std::unique_ptr<Output>> outputs;

 private:
  void Close();
  static void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
                     std::uint32_t version);
  static void GlobalRemove(void* data, wl_registry* registry, std::uint32_t name);

  wl_display* display_ = nullptr;
  wl_registry* registry_ = nullptr;
  std::string name_;
  std::uint32_t seat_name_ = 0, seat_version_ = 0;
};

}  // namespace orv::backends::wayland
