#pragma once
// A control's constituent timer: while enabled, the host runs "<Name>_Timer" every Interval
// milliseconds. The due-time rules live here, so the loop only asks when and whether.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/backend.h"
#include "platform/host/definition.h"
#include "platform/model/numeric.h"

namespace orv::host {

struct ControlSite;

class Timer {
 public:
  // As the definition says, enabled or not; an enabled one is first due an interval from now.
  Timer(ControlSite& site, const ConstituentDefinition& definition, Clock::time_point now);

  model::Boolean Enabled() const;
  void SetEnabled(model::Boolean enabled);
  std::int32_t Interval() const;
  void SetInterval(std::int32_t milliseconds);
  const std::string& Name() const { return name_; }

  // Host side. The handler the host runs on each firing, "<Name>_Timer".
  const std::string& Handler() const { return handler_; }
  // When the timer next fires; nullopt while it cannot fire.
  std::optional<Clock::time_point> Deadline() const;
  // True when the timer is due at `now`; the deadline then moves on. A late timer fires once,
  // then keeps its phase if it can.
  bool TakeIfDue(Clock::time_point now);

 private:
  bool Running() const { return enabled_ && interval_ > 0; }

  ControlSite* site_;
  std::string name_;
  std::string handler_;
  std::int32_t interval_;
  bool enabled_;
  Clock::time_point deadline_{};
};

}  // namespace orv::host
