// Where a control's surface is made and bound to its context: the one place that allocates it.

#include "platform/host/control_site.h"

#include <algorithm>

#include "platform/host/application.h"
#include "platform/host/screen_units.h"
#include "platform/model/failure.h"

namespace orv::host {

ControlSite::~ControlSite() {
  if (dc != 0) raster::ReleaseSurfaceContext(dc);
}

void ControlSite::Reallocate() {
  auto fresh = raster::MakeSurface(std::max(width, 1), std::max(height, 1),
                                   ScreenPixel(back_color));
  if (!fresh) {
    throw model::Failure(model::ErrorNumber::kOutOfMemory, "cannot allocate the surface of " + name);
  }
  surface = std::move(fresh);
  if (dc == 0) {
    dc = raster::BindSurfaceContext(surface);
  } else {
    raster::RebindSurfaceContext(dc, surface);
  }
  scale_overridden = false;
  ++look_version;
  CancelSkips();
}

void ControlSite::CancelSkips() {
  if (app == nullptr) return;  // not sited yet: no timer has a skip
  const Clock::time_point now = app->backend().Now();
  for (auto& t : timers) t->EndSkip(now);
}

}  // namespace orv::host
