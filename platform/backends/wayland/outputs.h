#pragma once
// An output (a monitor) as the compositor describes it: its integer scale and its current
// mode's size in pixels.

#include <wayland-client.h>

#include <cstdint>

namespace orv::backends::wayland {

struct Output {
  explicit Output(wl_output* bound, std::uint32_t registry_name);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  wl_output* output;
  std::uint32_t name;  // the registry's, to find it when it goes
  std::int32_t scale = 1;
  std::int32_t width = 0, height = 0;  // 0 until a current mode is known
};

}  // namespace orv::backends::wayland
