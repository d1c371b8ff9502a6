#pragma once
// Real windows through SDL2: X11 when DISPLAY is set, Wayland when only WAYLAND_DISPLAY is.
//   does:    fixed-size top-level windows with a caption and an icon, centred on request,
//            created hidden and mapped (ShowWindow) with their first picture in place; the
//            rectangle the host presents put on screen one for one through the window's
//            software surface (no renderer, no GPU, no scaling), clipped to the surface the
//            window has; a window resized from outside is given its size back and repainted
//            from the host's picture, as after an expose; twips per pixel from the screen's
//            DPI (on X11 the server's own resolution of the window's screen, as Xvfb -dpi or
//            xrandr --dpi set it; 15 when unknown); waits that block until an event or the deadline
//            and never spin; left, middle and right buttons as MouseDown (with the click count SDL
//            counts) and MouseUp in client pixels; the close button (WM_DELETE_WINDOW) as
//            CloseRequest; a window destroyed from outside (on X11) as WindowDestroyed;
//            SIGINT and SIGTERM as a CloseRequest for every open window, ending the process
//            (130 / 143) until the first window exists and absorbed once the last one has
//            closed (posix/stop_signals.h); on X11 a set wall clock as ClockStep
//            (posix/clock_step.h), from the same poll as the connection.
//   doesn't: keep a copy of what is on screen (the host knows it), keys, text input, mouse
//            motion, the wheel, resizing, high-DPI scaling, SDL's offscreen or console
//            drivers (no display is a failure), more than one backend per process (it owns
//            SDL's video subsystem and the stop signals).
//   on X11:  losing the display ends the process at once with one line on stderr,
//            "<program>: lost the display: <reason>", and status 1: Xlib cannot carry on
//            after an I/O error, so DisplayLost is only returned when SDL itself fails.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>

#include "platform/backends/posix/clock_step.h"
#include "platform/backends/posix/stop_signals.h"
#include "platform/host/backend.h"

struct SDL_Window;
struct _XDisplay;  // Xlib's Display
union SDL_Event;

namespace orv::backends {

class SdlBackend : public host::Backend {
 public:
  // Starts SDL's video subsystem; throws std::runtime_error with a short reason when there
  // is no display to talk to. `program` prefixes the line printed when the display is lost.
  // `clock` is the clock-step watch of the X11 wait (tests give one that acts out a set
  // clock); without one, the real timerfd.
  explicit SdlBackend(std::string program = "orvanta",
                      std::unique_ptr<posix::ClockStepWatch> clock = nullptr);
  ~SdlBackend() override;
  SdlBackend(const SdlBackend&) = delete;
  SdlBackend& operator=(const SdlBackend&) = delete;

  host::ScreenMetrics Metrics() override;
  host::WindowId OpenWindow(const host::WindowSpec& request) override;
  void ShowWindow(host::WindowId window) override;
  void CloseWindow(host::WindowId window) override;
  // Keeps a reference to `pixels` (the host's picture of the window, alive until
  // CloseWindow) to repaint what the window system loses.
  void Present(host::WindowId window, const raster::Surface& pixels,
               host::PixelRect changed) override;
  host::Clock::time_point Now() override { return host::Clock::now(); }
  host::WallClock::time_point TimeOfDay() override { return host::WallClock::now(); }
  host::WaitResult Wait(std::optional<host::Clock::time_point> deadline) override;

  // The name of the video driver SDL chose ("x11", "wayland", ...).
  std::string VideoDriver() const;

 private:
  struct Window {
    SDL_Window* sdl = nullptr;
    unsigned long x11 = 0;   // the X window, 0 elsewhere
    std::int32_t width = 0;  // as requested; the window is held to it
    std::int32_t height = 0;
    const raster::Surface* picture = nullptr;  // the host's, from the last Present
    bool destroyed = false;                    // from outside: nothing more is drawn
  };

  void Put(Window& window, host::PixelRect rect);
  void Repaint(Window& window);
  std::optional<host::Event> Translate(const SDL_Event& event);
  host::WindowId FindBySdlId(std::uint32_t sdl_id) const;
  host::WindowId FindByX11(unsigned long x11) const;
  void QueueCloseForAll();

  // First: the handlers are in before SDL connects (a server may never answer).
  posix::StopSignals signals_;
  std::map<host::WindowId, Window> windows_;
  host::WindowId next_id_ = 1;
  // Close requests still to hand out, one per Wait, after SIGINT or SIGTERM.
  std::deque<host::WindowId> pending_close_;
  // X11 only: the connection Wait sleeps on, beside the stop signals and the clock step.
  ::_XDisplay* display_ = nullptr;
  std::unique_ptr<posix::ClockStepWatch> clock_;
  bool sdl_drained_ = false;  // SDL_PollEvent ended its round: nothing read is left
};

}  // namespace orv::backends
