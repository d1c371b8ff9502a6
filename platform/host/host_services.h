#pragma once
// What a sited control, its timers and its shapes may ask of the host: the clocks, the
// screen, the firing mode, and where a handler's failure and the end of every skip go.
// Application implements it; nothing below the application sees more of it.

#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/backend.h"
#include "platform/host/firing_skip.h"
#include "platform/host/screen.h"

namespace orv::host {

// Whether timers leave out the firings their controls say would repeat the frame on screen
// (Timer::SkipFiringsBefore), or fire at every interval.
enum class Firings { kSkipRepeats, kEvery };

class HostServices {
 public:
  virtual Clock::time_point Now() = 0;
  virtual WallClock::time_point TimeOfDay() = 0;
  // The time of day as text in the user's regional format.
  virtual std::string TimeText(WallClock::time_point when) = 0;
  virtual const Screen& screen() const = 0;
  virtual Firings firings() const = 0;

  // A handler's failure goes here: one line on stderr naming object, handler and error.
  virtual void ReportFailure(std::string_view object, std::string_view handler,
                             const std::exception& e) = 0;
  // Runs a handler of a control's or a window's, reporting what it passes back.
  template <typename Owner, typename Fn>
  void RunHandler(Owner& owner, std::string_view handler, Fn&& fn);

  // Every timer's skip ends (the firings it passed over count as run).
  virtual void CancelSkips() = 0;
  // The last reading of both clocks the time text made; none after a clock step.
  virtual void NoteClockReading(const ClockReading& reading) = 0;
  virtual const std::optional<ClockReading>& LastClockReading() const = 0;

 protected:
  ~HostServices() = default;
};

template <typename Owner, typename Fn>
void HostServices::RunHandler(Owner& owner, std::string_view handler, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    ReportFailure(owner.Name(), handler, e);
  }
}

}  // namespace orv::host
