#pragma once
// A backend with no display, for tests and snapshots.
//   does:    in-memory windows holding the last presented pixels; virtual time that only moves
//            when the loop waits (a wait jumps straight to its deadline); a settable time of
//            day that moves with virtual time and can be stepped (reported as ClockStep);
//            injected clicks, double clicks and closes; PNG snapshots of a window's client area.
//   doesn't: sleep, read the real clock, or open anything on screen.

#include <deque>
#include <map>
#include <string>

#include "platform/backends/common/window_table.h"
#include "platform/host/backend.h"

namespace orv::backends {

class HeadlessBackend : public host::Backend {
 public:
  explicit HeadlessBackend(host::ScreenMetrics metrics = {});

  host::ScreenMetrics Metrics() override { return metrics_; }
  host::WindowId OpenWindow(const host::WindowRequest& request) override;
  void ShowWindow(host::WindowId window) override;
  void CloseWindow(host::WindowId window) override;
  Abilities WindowAbilities() const override { return abilities_; }
  std::optional<host::PixelPoint> WindowPosition(host::WindowId window) override;
  void Present(host::WindowId window, const host::ClientPicture& pixels,
               host::PixelRect changed) override;
  raster::Pixel* LendPixels(host::WindowId window) override;
  host::Clock::time_point Now() override { return now_; }
  host::WallClock::time_point TimeOfDay() override;
  std::optional<std::string> RegionalTimeText(host::WallClock::time_point /*when*/) override {
    return time_text_;
  }
  host::WaitResult Wait(std::optional<host::Clock::time_point> deadline) override;

  // Test controls.
  // The time of day now; it then advances with virtual time. Set quietly, as before a test
  // starts; StepTimeOfDay sets it as a running system's clock is set.
  void SetTimeOfDay(host::WallClock::time_point when);
  // Sets the wall clock and reports it as the step it is (a ClockStep event).
  void StepTimeOfDay(host::WallClock::time_point when);
  void StepTimeOfDay(host::WallClock::duration by) { StepTimeOfDay(TimeOfDay() + by); }
  // Today's date (any fixed day) at hh:mm:ss local time.
  void SetLocalTime(int hours, int minutes, int seconds);
  // Moves virtual time without an event (as if the process had been busy).
  void Advance(host::Clock::duration d) { now_ += d; }
  // The time of day is this text, as another system's regional format would give it
  // (nullopt: the platform's format again).
  void SetTimeText(std::optional<std::string> text) { time_text_ = std::move(text); }
  // Lends the windows opened from now on their picture's memory, as a backend that puts the
  // host's own pixels on screen does: the host composes into `window(id).pixels`.
  void LendWindowPixels(bool lend) { lend_ = lend; }
  // When set, OpenWindow fails as a machine without a display does.
  void FailOpen(std::string reason) { fail_open_ = std::move(reason); }

  void Click(host::WindowId window, int x, int y);
  void DoubleClick(host::WindowId window, int x, int y);
  void Post(host::Event event) { events_.push_back(std::move(event)); }
  void RequestClose(host::WindowId window) { Post(host::CloseRequest{window}); }
  // The window moved, as a user drags it; and what the window system lets a client do.
  void Move(host::WindowId window, host::PixelPoint to) { windows_.at(window).position = to; }
  void SetAbilities(Abilities abilities) { abilities_ = abilities; }

  struct Window {
    host::WindowRequest request;
    raster::Surface pixels;  // the last presented client area
    int presents = 0;
    int presents_before_shown = -1;  // presents made before ShowWindow; -1 while unmapped
    host::PixelRect last_changed;
    host::PixelPoint position;  // the request's, else the screen's corner
    bool open = true;
  };
  const Window& window(host::WindowId id) const { return windows_.at(id); }
  // Every window opened so far, closed ones included, in order.
  const std::map<host::WindowId, Window>& windows() const { return windows_.all(); }
  int waits() const { return waits_; }

 private:
  host::ScreenMetrics metrics_;
  host::Clock::time_point now_;
  host::Clock::time_point wall_set_at_;
  host::WallClock::time_point wall_;
  std::deque<host::Event> events_;
  WindowTable<Window> windows_;
  std::optional<std::string> time_text_;
  std::string fail_open_;
  Abilities abilities_;
  bool lend_ = false;
  int waits_ = 0;
};

}  // namespace orv::backends
