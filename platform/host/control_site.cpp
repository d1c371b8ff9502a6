// Where a control's surface is made and bound to its context: the one place that allocates it.

#include "platform/host/control_site.h"

#include <algorithm>

#include "platform/host/application.h"
#include "platform/host/control_surface.h"
#include "platform/host/screen_units.h"
#include "platform/model/failure.h"

namespace orv::host {

ControlSite::~ControlSite() {
  if (dc != 0) ReleaseControlSurface(dc);
}

void ControlSite::Reallocate() {
  auto fresh = raster::MakeSurface(std::max(width, 1), std::max(height, 1),
                                   ScreenPixel(back_color));
  if (!fresh) {
    throw model::Failure(model::ErrorNumber::kOutOfMemory, "cannot allocate the surface of " + name);
  }
  dc = BindControlSurface(dc, fresh);
  surface = std::move(fresh);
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
