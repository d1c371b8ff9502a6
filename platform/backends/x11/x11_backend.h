#pragma once
// Real windows on an X server, through the X protocol's own C binding (xcb).
//   does:    fixed-size top-level windows (see window.h for what a window manager reads),
//            centred, or placed and kept on top on request, and where one is when asked
//            (its root position less the frame a window manager added),
//            created unmapped and mapped by ShowWindow; pixels put one for one, of each present
//            exactly the rectangle given, through MIT-SHM or PutImage (present.h) on 24- and
//            32-bit TrueColor and 16-bit 5-6-5 visuals; Expose repainted from the last picture;
//            twips per pixel from Xft.dpi, else the screen's millimetres (dpi.h), of the
//            screen DISPLAY names; left, middle and right presses and releases, with the
//            click count of clicks.h; WM_DELETE_WINDOW as CloseRequest; the window destroyed
//            from outside as WindowDestroyed; SIGINT and SIGTERM as a CloseRequest for every
//            window (stop_signals.h); a set wall clock as ClockStep (clock_step.h); a broken
//            connection as DisplayLost. One poll over these fds, to the deadline.
//   doesn't: keys, motion, the wheel, resizing (an outside resize only clips what shows),
//            print, exit, or install an error handler: X errors are events and are dropped.

#include <memory>
#include <optional>
#include <string>

#include "platform/backends/common/close_queue.h"
#include "platform/backends/common/program.h"
#include "platform/backends/common/window_table.h"
#include "platform/backends/posix/clock_step.h"
#include "platform/backends/posix/stop_signals.h"
#include "platform/backends/posix/clicks.h"
#include "platform/backends/x11/connection.h"
#include "platform/backends/x11/format.h"
#include "platform/backends/x11/present.h"
#include "platform/backends/posix/wait.h"
#include "platform/host/accessibility.h"
#include "platform/host/backend.h"

namespace orv::backends {

class X11Backend : public host::Backend {
 public:
  // Connects to $DISPLAY; throws std::runtime_error with a one-line reason when it cannot or
  // when the screen's visual is not one we draw into. SIGINT and SIGTERM end the process
  // while it connects. The windows' WM_CLASS is the program's.
  explicit X11Backend(ProgramIdentity program);
  // With the clock-step watch given, for tests that act out a set clock.
  X11Backend(ProgramIdentity program, std::unique_ptr<posix::ClockStepWatch> clock);
  ~X11Backend() override;

  host::ScreenMetrics Metrics() override;
  host::WindowId OpenWindow(const host::WindowRequest& request) override;
  void ShowWindow(host::WindowId window) override;
  void CloseWindow(host::WindowId window) override;
  std::optional<host::PixelPoint> WindowPosition(host::WindowId window) override;
  void Present(host::WindowId window, const host::ClientPicture& pixels,
               host::PixelRect changed) override;
  raster::Pixel* LendPixels(host::WindowId window) override;
  host::Clock::time_point Now() override { return host::Clock::now(); }
  host::WallClock::time_point TimeOfDay() override { return host::WallClock::now(); }
  host::WaitResult Wait(std::optional<host::Clock::time_point> deadline) override;
  // The AT-SPI bridge (accessibility.cpp), and the descriptor it has the waits watch.
  std::unique_ptr<host::AccessibilityBridge> OpenAccessibility(host::AccessibleHost& host) override;
  void Watch(int fd, short events) override { watched_ = {fd, events}; }
  std::optional<host::PixelRect> ClientOnScreen(host::WindowId window) override;

  // "shm-fd", "shm-id" or "put-image" once a window is open, for tests and measurements.
  const char* PresentMethod() const;
  // For tests of the older servers' way: shared memory by segment id alone, never by fd.
  void ShmByIdOnly() { shm_by_id_only_ = true; }

 private:
  struct Window {
    xcb_window_t xid = 0;
    std::int32_t width = 0, height = 0;
    std::unique_ptr<x11::ServerImage> image;
    bool mapped = false;
    bool destroyed = false;  // from outside
  };

  std::optional<host::Event> Translate(const xcb_generic_event_t& event);
  xcb_generic_event_t* NextEvent(xcb_connection_t* c);
  Window* Find(xcb_window_t xid, host::WindowId* id);

  ProgramIdentity program_;
  posix::StopSignals signals_;
  x11::Connection connection_;
  x11::PixelFormat format_;
  std::unique_ptr<posix::ClockStepWatch> clock_;
  std::optional<float> dpi_, dpi_y_;  // once Metrics has asked
  WindowTable<Window> windows_;
  // What the next window tries, decided by the first window's attach.
  std::optional<x11::ServerImage::Shm> shm_;
  x11::ServerImage::Method method_ = x11::ServerImage::Method::kPutImage;
  bool shm_by_id_only_ = false;
  CloseQueue pending_close_;
  posix::Watched watched_;
  // Whether the socket may hold what xcb has not read: only then does a look at the events
  // read it (a wait that found nothing there leaves only xcb's queue to look at).
  bool socket_unread_ = true;
  posix::ClickCounter clicks_;
};

}  // namespace orv::backends
