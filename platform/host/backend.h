#pragma once
// What the host needs of a window system. The host owns this interface; each backend of
// platform/backends/ implements it, and nothing above the host knows which one runs.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/host/accessibility_bridge.h"
#include "platform/raster/raster.h"

namespace orv::host {

class AccessibleHost;

using Clock = std::chrono::steady_clock;

// The time of day, in 64-bit microseconds since 1970: system_clock's nanoseconds end on
// 2262-04-11, and a clock set past that would show nonsense.
struct WallClock {
  using duration = std::chrono::microseconds;
  using rep = duration::rep;
  using period = duration::period;
  using time_point = std::chrono::time_point<WallClock>;
  static constexpr bool is_steady = false;

  static time_point now() noexcept {
    timespec t{};
    clock_gettime(CLOCK_REALTIME, &t);  // (libfaketime answers it; mingw's winpthreads has it)
    return time_point(std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_nsec / 1000));
  }
  static std::time_t to_time_t(time_point t) noexcept {
    return static_cast<std::time_t>(
        std::chrono::floor<std::chrono::seconds>(t.time_since_epoch()).count());
  }
  static time_point from_time_t(std::time_t t) noexcept {
    return time_point(std::chrono::seconds(t));
  }
};
using WindowId = std::int32_t;

struct PixelPoint {
  std::int32_t x = 0, y = 0;
  bool operator==(const PixelPoint&) const = default;
};

struct PixelRect {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
  bool empty() const { return width <= 0 || height <= 0; }
};

// A window's client area as the host composed it: width x height pixels, row-major, wherever
// they lie (the host's own copy, or the memory the backend lent it). A surface is one.
struct ClientPicture {
  const raster::Pixel* pixels = nullptr;
  std::int32_t width = 0, height = 0;

  ClientPicture() = default;
  ClientPicture(const raster::Pixel* p, std::int32_t w, std::int32_t h)
      : pixels(p), width(w), height(h) {}
  ClientPicture(const raster::Surface& s)  // (implicit: a surface is a picture)
      : pixels(s.pixels.data()), width(s.width), height(s.height) {}
  std::size_t size() const {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  }
  raster::Pixel at(std::int32_t x, std::int32_t y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  // A surface of its own with these pixels (a picture to keep, or to write out).
  raster::Surface Copy() const {
    raster::Surface s;
    s.width = width;
    s.height = height;
    s.pixels.assign(pixels, pixels + size());
    return s;
  }
};

struct ScreenMetrics {
  float twips_per_pixel_x = 15.0f;
  float twips_per_pixel_y = 15.0f;
  std::int32_t width = 1024;  // pixels
  std::int32_t height = 768;
};

// The lowest density taken for a display's: below it a window of the usual size would be a
// few pixels (a resource line cut to "Xft.dpi: 1"), so the figure is unusable.
inline constexpr int kLowestDpi = 24;

inline constexpr float kTwipsPerInch = 1440.0f;

// Twips per pixel at a density in dots per inch, 15 when the figure is unusable. The DPI is
// taken to whole dots per inch first: X keeps the screen's size in whole millimetres, so
// 96 DPI comes back as 96.09 or 95.97.
inline float TwipsPerPixelAt(float dpi) {
  if (!(dpi >= static_cast<float>(kLowestDpi)) || !std::isfinite(dpi)) return 15.0f;
  return kTwipsPerInch / std::round(dpi);
}

// The density in dots per inch at so many twips a pixel: TwipsPerPixelAt's inverse.
inline float DpiAt(float twips_per_pixel) { return kTwipsPerInch / twips_per_pixel; }

struct WindowRequest {
  std::string caption;
  std::int32_t client_width = 0;  // pixels
  std::int32_t client_height = 0;
  bool centred = true;
  // Where the window frame's top left corner goes on the screen, in place of `centred`.
  std::optional<PixelPoint> position;
  bool on_top = false;  // kept above the other windows, where the window system can
  // The window's icon, 0x00RRGGBB, empty for none.
  std::int32_t icon_size = 0;
  std::vector<raster::Pixel> icon_pixels;
  // The same icon drawn small (X11 carries both), empty for none.
  std::int32_t small_icon_size = 0;
  std::vector<raster::Pixel> small_icon_pixels;
};

enum class MouseButton { kLeft, kMiddle, kRight };

// Events a backend reports. Positions are client pixels of the window.
struct MouseDown { WindowId window; std::int32_t x, y; MouseButton button; int clicks; };
struct MouseUp { WindowId window; std::int32_t x, y; MouseButton button; };
struct CloseRequest { WindowId window; };  // the close button, or a signal to stop
// The window was destroyed from outside: the end of it, whatever its Form_Unload says.
struct WindowDestroyed { WindowId window; };
// The wall clock was set: whatever was derived from the time of day may be stale.
struct ClockStep {};
// The system's colours changed (Windows' WM_SYSCOLORCHANGE: high contrast on or off, another
// scheme): what shows a system colour is drawn again.
struct SystemColorsChange {};
struct DisplayLost { std::string reason; };  // the window system went away
using Event = std::variant<MouseDown, MouseUp, CloseRequest, WindowDestroyed, ClockStep,
                           SystemColorsChange, DisplayLost>;

// The result of a wait: an event, or nullopt when the deadline passed (or, for the headless
// backend, when virtual time reached the horizon the test set).
using WaitResult = std::optional<Event>;

class Backend {
 public:
  virtual ~Backend() = default;

  virtual ScreenMetrics Metrics() = 0;

  // Creates the window unmapped; throws std::runtime_error with a one-line reason when no
  // window can be opened.
  virtual WindowId OpenWindow(const WindowRequest& request) = 0;
  // Maps the window, once its first picture has been presented.
  virtual void ShowWindow(WindowId window) = 0;
  virtual void CloseWindow(WindowId window) = 0;

  // What the window system lets a client do with its windows.
  struct Abilities {
    bool place = true;        // open at a position, and tell where a window is
    bool keep_on_top = true;  // keep a window above the others
  };
  virtual Abilities WindowAbilities() const { return {}; }
  // Where the window frame's top left corner is on the screen now; none where the window
  // system does not tell (Wayland), or when the window is gone.
  virtual std::optional<PixelPoint> WindowPosition(WindowId /*window*/) { return std::nullopt; }

  // Puts the rectangle `changed` of the window's client pixels on screen, exactly that
  // rectangle and nothing to compare it with: the host has already compared what it composed
  // with what it last presented, and `changed` is what differs. `pixels` is the whole client
  // area, client_width x client_height, as the host keeps it.
  virtual void Present(WindowId window, const ClientPicture& pixels, PixelRect changed) = 0;
  // Where the backend keeps the window's picture in the host's own pixels (client_width x
  // client_height, row-major) and puts it on screen from: the host then composes into that
  // memory, and Present copies nothing. None where the backend's picture is in a format of
  // its own. Valid until the window is closed.
  virtual raster::Pixel* LendPixels(WindowId /*window*/) { return nullptr; }

  // Monotonic time, and the time of day.
  virtual Clock::time_point Now() = 0;
  virtual WallClock::time_point TimeOfDay() = 0;
  // The time of day as this system's regional format writes it, when the backend stands for
  // a system of its own (headless); none: the host formats it as the platform does.
  virtual std::optional<std::string> RegionalTimeText(WallClock::time_point /*when*/) {
    return std::nullopt;
  }

  // Sleeps until an event arrives or the deadline passes (forever without a deadline).
  virtual WaitResult Wait(std::optional<Clock::time_point> deadline) = 0;

  // The accessibility bridge for this window system, where the desktop says assistive
  // technology runs (accessibility.h); none elsewhere, and nothing of it is loaded.
  virtual std::unique_ptr<AccessibilityBridge> OpenAccessibility(AccessibleHost& /*host*/) {
    return nullptr;
  }
  // A descriptor the next waits watch as well (poll's events; -1 for none): a wait it wakes
  // returns as if its deadline had passed.
  virtual void Watch(int /*fd*/, short /*events*/) {}
  // Where the window's client area begins on the screen, where the window system says.
  virtual std::optional<PixelRect> ClientOnScreen(WindowId /*window*/) { return std::nullopt; }

  // True once the backend has nothing more to give before the caller's horizon (headless),
  // so the loop returns to its caller; a real backend never runs dry.
  virtual bool Exhausted() { return false; }
};

}  // namespace orv::host
