/*
 * Keeps an Output's scale and pixel size current from the events of its wl_output. The constructor
 * passes the object itself as the listener's data, so it must stay at one address, and the values
 * change only while the connection's events are dispatched.
 */
#include "platform/backends/wayland/outputs.h"

namespace orv::backends::wayland {
namespace {

void Geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
              std::int32_t, const char*, const char*, std::int32_t) {}

void Mode(void* data, wl_output*, std::uint32_t flags, std::int32_t width, std::int32_t height,
          std::int32_t) {
  // Modes that are not the current one may be announced too; they must not overwrite the size.
  if ((flags & WL_OUTPUT_MODE_CURRENT) == 0) return;
  auto* output = static_cast<Output*>(data);
  output->width = width;
  output->height = height;
}

void Done(void*, wl_output*) {}

void Scale(void* data, wl_output*, std::int32_t factor) {
  if (factor >= 1) static_cast<Output*>(data)->scale = factor;
}

// Bound at version 3 at most: these are all the events it sends.
const wl_output_listener kListener = [] {
  wl_output_listener l{};
  l.geometry = Geometry;
  l.mode = Mode;
  l.done = Done;
  l.scale = Scale;
  return l;
}();

}  // namespace

Output::Output(wl_output* bound, std::uint32_t registry_name) : output(bound), name(registry_name) {
  wl_output_add_listener(output, &kListener, this);
}

Output::~Output() {
  // The release request exists only from version 3; an older object can only be dropped on this
  // side.
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

}  // namespace orv::backends::wayland
