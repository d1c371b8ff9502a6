/*
 * Allocates the WaylandBackend with plain new and returns the raw pointer.
 */
#include "platform/backends/wayland/module.h"

#include "platform/backends/wayland/wayland_backend.h"

orv::host::Backend* orvanta_open_wayland(const orv::backends::ProgramIdentity& program) {
  return new orv::backends::WaylandBackend(program);
}
