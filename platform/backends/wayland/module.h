#pragma once
// The Wayland backend as a module of its own, which the program loads (dlopen) only when it
// runs on Wayland, so that an X11 run maps none of libwayland-client, libffi and libdecor.
// Its one exported symbol, looked up by name.

#include "platform/backends/common/program.h"
#include "platform/host/backend.h"

extern "C" {
// A WaylandBackend for `program`, owned by the caller; throws as its constructor does.
orv::host::Backend* orvanta_open_wayland(const orv::backends::ProgramIdentity& program);
}

namespace orv::backends {
inline constexpr char kWaylandModuleEntry[] = "orvanta_open_wayland";
}  // namespace orv::backends
