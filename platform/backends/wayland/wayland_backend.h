#pragma once
// Real windows on a Wayland compositor, through libwayland-client, libdecor and wl_shm.
//   does:
//   - fixed-size toplevels whose app id is the program's (window.h: decorations, the first
//     picture, the scale)
//   - a present copies exactly the rectangle given into a shared-memory buffer, attaches it,
//     damages that rectangle and commits (buffers.h: the compositor sends nothing back)
//   - twips per pixel at 96 DPI times the largest output scale: a scale of 2 is 192 DPI
//   - left, middle and right presses and releases, with posix/clicks.h's count (pointer.h)
//   - the close button or the compositor's close as CloseRequest
//   - SIGINT and SIGTERM as a CloseRequest for every window; they end the process while it
//     connects
//   - a set wall clock as ClockStep; the compositor gone as DisplayLost
//   - one poll over the display's fd, the stop signals' pipe and the clock-step timer, to the
//     deadline; no threads of its own, no GL
//   doesn't:
//   - keys, motion events, the wheel
//   - icons (Wayland has no way to set one: the app id names the desktop entry)
//   - placement or staying on top (the compositor places windows, keeps where they are to
//     itself, and offers no way to stay on top)
//   - print: libwayland's own messages are silenced, the host prints DisplayLost

#include <deque>
#include <memory>
#include <optional>

#include "platform/backends/common/close_queue.h"
#include "platform/backends/common/program.h"
#include "platform/backends/common/window_table.h"
#include "platform/backends/posix/clock_step.h"
#include "platform/backends/posix/stop_signals.h"
#include "platform/backends/posix/wait.h"
#include "platform/host/accessibility.h"
#include "platform/host/backend.h"

namespace orv::backends {
namespace wayland {
class Decor;
class Registry;
class Window;
class Pointer;
}  // namespace wayland

class WaylandBackend : public host::Backend {
 public:
  // Connects to $WAYLAND_DISPLAY; throws std::runtime_error with a one-line reason when it
  // cannot. The program's app id is what the compositor and the desktop know the windows by.
  explicit WaylandBackend(ProgramIdentity program);
  WaylandBackend(ProgramIdentity program, std::unique_ptr<posix::ClockStepWatch> clock);
  ~WaylandBackend() override;

  host::ScreenMetrics Metrics() override;
  host::WindowId OpenWindow(const host::WindowRequest& request) override;
  void ShowWindow(host::WindowId window) override;
  void CloseWindow(host::WindowId window) override;
  // The compositor places windows and keeps their places to itself; no protocol keeps one
  // on top.
  Abilities WindowAbilities() const override { return {false, false}; }
  void Present(host::WindowId window, const host::ClientPicture& pixels,
               host::PixelRect changed) override;
  host::Clock::time_point Now() override { return host::Clock::now(); }
  host::WallClock::time_point TimeOfDay() override { return host::WallClock::now(); }
  host::WaitResult Wait(std::optional<host::Clock::time_point> deadline) override;
  // The AT-SPI bridge (accessibility.cpp), and the descriptor it has the waits watch.
  std::unique_ptr<host::AccessibilityBridge> OpenAccessibility(host::AccessibleHost& host) override;
  void Watch(int fd, short events) override { watched_ = {fd, events}; }

 private:
  std::int32_t Scale() const;

  ProgramIdentity program_;
  posix::StopSignals signals_;
  std::unique_ptr<wayland::Registry> registry_;
  std::unique_ptr<posix::ClockStepWatch> clock_;
  std::unique_ptr<wayland::Decor> decor_;
  std::unique_ptr<wayland::Pointer> pointer_;
  WindowTable<std::unique_ptr<wayland::Window>> windows_;
  std::deque<host::Event> events_;  // the pointer's
  CloseQueue pending_close_;
  posix::Watched watched_;
};

}  // namespace orv::backends
