#pragma once
// The host object of a user control. A control class derives from it and overrides the
// handlers it implements; the host calls them in the lifecycle order: UserControl_Initialize,
// then UserControl_InitProperties (new instance) or UserControl_ReadProperties (stored
// instance), UserControl_Resize at the first sizing and at every change of size, the click
// handlers, UserControl_WriteProperties when a definition is saved, UserControl_Terminate last.
// Every member raises model::Failure when it fails (also when tests make it fail).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/host/event_sink.h"
#include "platform/host/member.h"
#include "platform/host/definition/property_bag.h"
#include "platform/host/screen.h"
#include "platform/host/shape.h"
#include "platform/host/timer.h"
#include "platform/model/numeric.h"
#include "platform/raster/types.h"

namespace orv::host {

struct ControlSite;

class UserControl : public EventSink {
 public:
  UserControl();
  ~UserControl() override;
  UserControl(const UserControl&) = delete;
  UserControl& operator=(const UserControl&) = delete;

  // The instance's name in its container ("LCD1").
  const std::string& Name() const;

  float ScaleWidth() const;   // inner size, pixels
  float ScaleHeight() const;
  ModuleLCDComponent::Handle hDC() const;  // bound to the control's surface; not deletable
  ModuleLCDComponent::ColorRef BackColor() const;
  void SetBackColor(ModuleLCDComponent::ColorRef color);  // shows from the next drawing on
  float Height() const;  // twips
  void SetHeight(float twips);
  model::Boolean Enabled() const;
  void SetEnabled(model::Boolean enabled);  // while False no clicks reach the control
  void Cls();                               // the surface cleared to BackColor
  void PropertyChanged(std::string_view property_name);
  void RaiseEvent(std::int32_t event_number);

  Timer& TimerNamed(std::string_view name);
  Shape& ShapeAt(std::string_view name, std::int32_t index);
  const Screen& GetScreen() const;
  // The time of day as text in the user's regional format (strftime's %X).
  std::string TimeText() const;
  // The time of day as the host's clock gives it, read as TimeText reads it, so that a skip
  // set from it holds until the clock is set.
  WallClock::time_point ReadTimeOfDay() const;
  // The earliest wall-clock instant at which TimeText may read differently from what it last
  // gave: the next whole second after the time it read (%X shows whole seconds).
  WallClock::time_point NextTimeTextChange() const;
  // What the control shows, as text, for assistive technology: TimeText's last text unless
  // the control says otherwise here.
  void ShowsText(std::string text);
  // What assistive technology calls the control (empty: what it shows names it), and what it
  // says of it.
  void SetAccessibleName(std::string name);
  void SetAccessibleDescription(std::string description);

  // The published members, in order; empty for a control that publishes none.
  virtual std::span<const Member> Members() const { return {}; }

  virtual void UserControl_Initialize() {}
  virtual void UserControl_InitProperties() {}
  virtual void UserControl_ReadProperties(PropertyBag& /*bag*/) {}
  virtual void UserControl_WriteProperties(PropertyBag& /*bag*/) {}
  virtual void UserControl_Resize() {}
  virtual void UserControl_Click() {}
  virtual void UserControl_DblClick() {}
  virtual void UserControl_Terminate() {}

  // Host side: the control's site, present once the host has created the control.
  ControlSite* site() const { return site_.get(); }

 private:
  // Only the loader sites a control, once, after its class has made it.
  friend class Application;
  std::unique_ptr<ControlSite> site_;
};

// Calls a public method of a control by name, without arguments; names match regardless of
// case. Failure(kMemberNotFound) for a name the control does not publish as a method.
void CallByName(UserControl& control, std::string_view method);

// The control's published members as a designer lists them, one line each:
// "Alignment  property  ;Misc (-2)  Returns/sets ...".
std::string DescribeMembers(const UserControl& control);

}  // namespace orv::host
