// Where a control's surface is made and bound to its context: the one place that allocates it.

#include "platform/host/control_site.h"

#include <algorithm>

#include "platform/host/control_surface.h"
#include "platform/host/host_services.h"
#include "platform/host/screen_units.h"
#include "platform/host/seam.h"
#include "platform/model/failure.h"

namespace orv::host {

ControlSite::~ControlSite() {
  if (HostSeam* seam = Seam()) seam->Forget(control);
  // A dc of 0 means no context was ever bound, so there is nothing to release.
  if (dc != 0) ReleaseControlSurface(dc);
}

void ControlSite::Reallocate() {
  // A control may be zero pixels wide or high, yet its surface has at least one pixel each way: 0
  // by 20 gives a 1 by 20 surface while width stays 0.
  auto fresh = raster::MakeSurface(std::max(width, 1), std::max(height, 1),
                                   ScreenPixel(back_color));
  if (!fresh) {
    throw model::Failure(model::ErrorNumber::kOutOfMemory, "cannot allocate the surface of " + name);
  }
  // Reached only once the allocation has succeeded, so a throw above leaves the old surface and
  // its context still paired.
  dc = BindControlSurface(dc, fresh);
  surface = std::move(fresh);
  if (HostSeam* seam = Seam(); seam != nullptr && control != nullptr) seam->Reallocated(*control);
  ++look_version;
  CancelSkips();
}

bool ControlSite::Resize(float new_width_twips, float new_height_twips, std::int32_t new_width,
                         std::int32_t new_height) {
  width_twips = new_width_twips;
  height_twips = new_height_twips;
  // A change in twips that rounds to the same pixels keeps the surface and what is drawn on it.
  if (new_width == width && new_height == height) return false;
  width = new_width;
  height = new_height;
  Reallocate();
  return true;
}

void ControlSite::CancelSkips() {
  if (host == nullptr) return;  // not sited yet: no timer has a skip
  const Clock::time_point now = host->Now();
  for (auto& t : timers) t->EndSkip(now);
}

}  // namespace orv::host
