// Our raster layer draws straight into the surface: nothing to bring back or forth.

#include "platform/host/control_surface.h"

namespace orv::host {

ModuleLCDComponent::Handle BindControlSurface(ModuleLCDComponent::Handle dc,
                                              const std::shared_ptr<raster::Surface>& surface) {
  if (dc == 0) return raster::BindSurfaceContext(surface);
  raster::RebindSurfaceContext(dc, surface);
  return dc;
}

void ReleaseControlSurface(ModuleLCDComponent::Handle dc) { raster::ReleaseSurfaceContext(dc); }

void PullControlSurface(ModuleLCDComponent::Handle /*dc*/, raster::Surface& /*surface*/) {}

void PushControlSurface(ModuleLCDComponent::Handle /*dc*/, const raster::Surface& /*surface*/) {}

}  // namespace orv::host
