#pragma once
// Where a control's drawing lands: the context behind its hDC and the surface the host
// composes from. Chosen at build time: a context of our raster layer bound to the surface
// (posix/control_surface.cpp), or on Windows a DIB section in a memory context of the
// platform's own (win32/control_surface.cpp), whose pixels are copied into the surface for
// composing.

#include <memory>

#include "platform/raster/raster.h"

namespace orv::host {

// Binds surface to dc, or to a new context when dc is 0, and returns the context; what the
// surface shows is what the context shows from now on. When that cannot be done, returns dc
// as it was (0 for none): the control then draws nothing into the new surface.
ModuleLCDComponent::Handle BindControlSurface(ModuleLCDComponent::Handle dc,
                                              const std::shared_ptr<raster::Surface>& surface);
void ReleaseControlSurface(ModuleLCDComponent::Handle dc);
// Before composing: brings what was drawn into dc into surface, bumping its version when a
// pixel changed.
void PullControlSurface(ModuleLCDComponent::Handle dc, raster::Surface& surface);
// After the host wrote surface itself: makes dc show it.
void PushControlSurface(ModuleLCDComponent::Handle dc, const raster::Surface& surface);

}  // namespace orv::host
