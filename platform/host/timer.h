#pragma once
// A control's constituent timer: while enabled, the host runs "<Name>_Timer" every Interval
// milliseconds. The due-time rules live here, so the loop only asks when and whether.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/backend.h"
#include "platform/host/definition/definition.h"
#include "platform/host/firing_skip.h"
#include "platform/model/numeric.h"

namespace orv::host {

class HostServices;
class UserControl;

class Timer {
 public:
  // As the definition says, enabled or not; an enabled one is first due an interval from now.
  // `control` is the one the timer belongs to, as injected faults name it.
  Timer(HostServices& host, const UserControl* control, const ConstituentDefinition& definition,
        Clock::time_point now);

  model::Boolean Enabled() const;
  void SetEnabled(model::Boolean enabled);
  std::int32_t Interval() const;
  void SetInterval(std::int32_t milliseconds);
  const std::string& Name() const { return name_; }

  // The control says that firings before the wall clock reaches `instant` would draw the frame
  // that is on screen again. The host then leaves them out, keeping the timer's phase, so the
  // next firing is the first one due at or after the instant (firing_skip.h). The skip ends at
  // once when anything the frame may depend on changes: PropertyChanged, a change of size,
  // Cls, BackColor, a method called by name (Show, Clear), this timer's Enabled or Interval,
  // stored properties read, a step of the wall clock, an injected fault. A firing in which a
  // step failed or a drawing object could not be created keeps no skip it set: a failure may
  // not repeat. Nothing is left out when the application fires every time.
  void SkipFiringsBefore(WallClock::time_point instant);

  // Host side. The handler the host runs on each firing, "<Name>_Timer".
  const std::string& Handler() const { return handler_; }
  // When the timer next fires, past the firings a skip leaves out; nullopt while it cannot
  // fire.
  std::optional<Clock::time_point> Deadline() const;
  // True when the timer is due at `now`, the firings a skip leaves out passed over; the
  // deadline then moves on. A late timer fires once, then keeps its phase if it can.
  bool TakeIfDue(Clock::time_point now);
  // Ends the skip at `now`: the firings it passed over until then count as run, so the timer
  // fires next where it would have had it fired every time.
  void EndSkip(Clock::time_point now);
  // The firing just taken failed somewhere: it keeps no skip.
  void DropSkip() { skip_.reset(); }

 private:
  struct Skip {
    Clock::time_point until;        // firings due before it are passed over
    std::uint64_t drawing_version;  // raster::DrawingStateVersion() when it was set
  };
  bool Running() const { return enabled_ && interval_ > 0; }
  // The skip, while it still stands: a fault injected since may change the next frame.
  const Skip* LiveSkip() const;

  HostServices* host_;
  const UserControl* control_;
  std::string name_;
  std::string handler_;
  std::int32_t interval_;
  bool enabled_;
  Clock::time_point deadline_{};
  std::optional<Skip> skip_;
};

}  // namespace orv::host
