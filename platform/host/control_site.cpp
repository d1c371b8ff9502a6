// Where a control's surface is made and bound to its context: the one place that allocates it.

#include "platform/host/control_site.h"

#include <algorithm>

#include "platform/host/host_services.h"
#include "platform/host/control_surface.h"
#include "platform/host/screen_units.h"
#include "platform/host/seam.h"
#include "platform/host/user_control.h"
#include "platform/model/failure.h"

namespace orv::host {

// The destructor body runs before the members are destroyed, so the context is released while this
// site still holds its surface.
ControlSite::~ControlSite() {
  if (HostSeam* seam = Seam()) seam->Forget(control);
  if (dc != 0) ReleaseControlSurface(dc);
}

// The new surface is made and checked before the context or the old surface is touched, so a
// failed allocation throws with both still in place. A zero width or height still gets a surface
// one pixel wide or high.
void ControlSite::Reallocate() {
  auto fresh = raster::MakeSurface(std::max(width, 1), std::max(height, 1),
                                   ScreenPixel(back_color));
  if (!fresh) {
    throw model::Failure(model::ErrorNumber::kOutOfMemory, "cannot allocate the surface of " + name);
  }
  dc = BindControlSurface(dc, fresh);
  surface = std::move(fresh);
  if (HostSeam* seam = Seam(); seam != nullptr && control != nullptr) seam->Reallocated(*control);
  ++look_version;
  CancelSkips();
}

// The twips are kept even when they round to the same pixels, in which case nothing is
// reallocated. The handler runs last, so what it draws lands in the new surface.
void ControlSite::Size(float new_width_twips, float new_height_twips) {
  const Screen& screen = host->screen();
  const std::int32_t w = TwipsToPixels(new_width_twips, screen.TwipsPerPixelX());
  const std::int32_t h = TwipsToPixels(new_height_twips, screen.TwipsPerPixelY());
  width_twips = new_width_twips;
  height_twips = new_height_twips;
  if (w == width && h == height) return;
  width = std::max(w, 0);
  height = std::max(h, 0);
  Reallocate();
  host->RunHandler(*control, "UserControl_Resize", [&] { control->UserControl_Resize(); });
}

void ControlSite::CancelSkips() {
  if (host == nullptr) return;  // not sited yet: no timer has a skip
  const Clock::time_point now = host->Now();
  for (auto& t : timers) t->EndSkip(now);
}

}  // namespace orv::host
