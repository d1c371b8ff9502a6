#pragma once
// The host's side of one user control instance: where it sits, its surface and context, its
// constituents and its stored properties. Only the host and its tests include this.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/definition/definition.h"
#include "platform/host/shape.h"
#include "platform/host/timer.h"
#include "platform/model/numeric.h"
#include "platform/raster/raster.h"

namespace orv::host {

class EventSink;
class HostServices;
class UserControl;
struct ControlClass;

struct ControlSite {
  ControlSite() = default;
  ~ControlSite();  // frees the surface's context
  ControlSite(const ControlSite&) = delete;
  ControlSite& operator=(const ControlSite&) = delete;

  HostServices* host = nullptr;
  EventSink* events = nullptr;  // the window: where the control's events go
  UserControl* control = nullptr;
  std::string name;
  const ControlClass* cls = nullptr;
  UserControlDefinition definition;

  // Placement in the window, pixels; the height also as the twips last set.
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  float width_twips = 0, height_twips = 0;

  std::shared_ptr<raster::Surface> surface;
  ModuleLCDComponent::Handle dc = 0;
  ModuleLCDComponent::ColorRef back_color = 0;
  model::Boolean enabled = model::kTrue;

  std::vector<std::unique_ptr<Timer>> timers;
  std::vector<std::unique_ptr<Shape>> shapes;

  // Bumped when something that shows changes besides the surface's pixels (shapes).
  std::uint64_t look_version = 0;

  // The text the control last showed (what TimeText last gave, or what it said it shows), for
  // assistive technology.
  std::string shown_text;
  // What assistive technology calls the control (empty: its text names it) and says of it.
  std::string accessible_name, accessible_description;

  // The time of day TimeText last read.
  std::optional<WallClock::time_point> time_read;

  // Resizes the surface to the pixel size, rebinding the context; the new surface shows
  // BackColor.
  void Reallocate();

  // Takes the new size, in twips and in pixels; when the pixels changed, reallocates and
  // returns true, and the caller runs UserControl_Resize.
  bool Resize(float new_width_twips, float new_height_twips, std::int32_t new_width,
              std::int32_t new_height);

  // The control's next frame may differ from its last: its timers fire again.
  void CancelSkips();
};

}  // namespace orv::host
