/*
 * Acts out a window system in memory: calls from the host change the window table, while injected
 * input goes through one queue that Wait empties from the front. Wait moves virtual time only when
 * that queue is empty, so posted events arrive before a deadline is reached. The time of day is
 * derived from the wall time last set and the virtual time passed since.
 */
#include "platform/backends/headless/headless_backend.h"

#include <ctime>
#include <stdexcept>

namespace orv::backends {

HeadlessBackend::HeadlessBackend(host::ScreenMetrics metrics)
    : metrics_(metrics),
      now_(host::Clock::time_point{} + std::chrono::hours(1000)),
      wall_set_at_(now_),
      wall_(host::WallClock::from_time_t(0)) {
  SetLocalTime(10, 30, 59);
}

host::WindowId HeadlessBackend::OpenWindow(const host::WindowRequest& request) {
  if (!fail_open_.empty()) throw std::runtime_error(fail_open_);
  Window w;
  w.request = request;
  // Without the ability to place windows, a requested position is dropped and the default stays.
  if (request.position && abilities_.place) w.position = *request.position;
  w.pixels.width = request.client_width;
  w.pixels.height = request.client_height;
  w.pixels.pixels.assign(static_cast<std::size_t>(request.client_width) *
                             static_cast<std::size_t>(request.client_height),
                         0);
  return windows_.Add(std::move(w));
}

void HeadlessBackend::ShowWindow(host::WindowId window) {
  Window& w = windows_.at(window);
  // Only the first show records the count; showing the window again leaves it as it was.
  if (w.presents_before_shown < 0) w.presents_before_shown = w.presents;
}

// The entry stays in the table, so a closed window's pixels and counts can still be read.
void HeadlessBackend::CloseWindow(host::WindowId window) { windows_.at(window).open = false; }

std::optional<host::PixelPoint> HeadlessBackend::WindowPosition(host::WindowId window) {
  const Window& w = windows_.at(window);
  if (!w.open || !abilities_.place) return std::nullopt;
  return w.position;
}

void HeadlessBackend::Present(host::WindowId window, const host::ClientPicture& pixels,
                              host::PixelRect changed) {
  Window& w = windows_.at(window);
  // A host that composed into the lent pixels passes the same memory back; it is already up to
  // date, and a container must not be assigned from its own elements.
  if (pixels.pixels != w.pixels.pixels.data()) {
    w.pixels.width = pixels.width;
    w.pixels.height = pixels.height;
    w.pixels.pixels.assign(pixels.pixels, pixels.pixels + pixels.size());
  }
  ++w.pixels.version;
  ++w.presents;
  w.last_changed = changed;
}

raster::Pixel* HeadlessBackend::LendPixels(host::WindowId window) {
  Window& w = windows_.at(window);
  return lend_ && w.open ? w.pixels.pixels.data() : nullptr;
}

host::WallClock::time_point HeadlessBackend::TimeOfDay() {
  // Set to 10:30:59 and followed by a two-second wait, this gives 10:31:01.
  return wall_ + std::chrono::duration_cast<host::WallClock::duration>(now_ - wall_set_at_);
}

void HeadlessBackend::SetTimeOfDay(host::WallClock::time_point when) {
  wall_ = when;
  wall_set_at_ = now_;
}

void HeadlessBackend::StepTimeOfDay(host::WallClock::time_point when) {
  SetTimeOfDay(when);
  Post(host::ClockStep{});
}

void HeadlessBackend::SetLocalTime(int hours, int minutes, int seconds) {
  std::tm tm{};
  tm.tm_year = 2026 - 1900;
  tm.tm_mon = 0;
  tm.tm_mday = 15;
  tm.tm_hour = hours;
  tm.tm_min = minutes;
  tm.tm_sec = seconds;
  // Negative, so that mktime itself works out whether daylight saving applies.
  tm.tm_isdst = -1;
  SetTimeOfDay(host::WallClock::from_time_t(std::mktime(&tm)));
}

void HeadlessBackend::Click(host::WindowId window, int x, int y) {
  Post(host::MouseDown{window, x, y, host::MouseButton::kLeft, 1});
  Post(host::MouseUp{window, x, y, host::MouseButton::kLeft});
}

void HeadlessBackend::DoubleClick(host::WindowId window, int x, int y) {
  Click(window, x, y);
  Post(host::MouseDown{window, x, y, host::MouseButton::kLeft, 2});
  Post(host::MouseUp{window, x, y, host::MouseButton::kLeft});
}

host::WaitResult HeadlessBackend::Wait(std::optional<host::Clock::time_point> deadline) {
  ++waits_;
  if (!events_.empty()) {
    host::Event e = std::move(events_.front());
    events_.pop_front();
    return e;
  }
  if (!deadline) {
    // Nothing could end such a wait, so it fails at once instead of hanging.
    throw std::logic_error("headless backend: the loop waits with no deadline and no event");
  }
  // A deadline already past leaves the time alone, so a wait never turns it back.
  if (*deadline > now_) now_ = *deadline;
  return std::nullopt;
}

}  // namespace orv::backends
