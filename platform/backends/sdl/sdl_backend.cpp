#include "platform/backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "platform/backends/sdl/dpi.h"
#include "platform/backends/posix/wait.h"
#include "platform/backends/sdl/first_picture.h"
#include "platform/backends/sdl/xlib_errors.h"

namespace orv::backends {
namespace {

using host::WindowId;

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string WhyNoDisplay() {
  const std::string x11 = Env("DISPLAY");
  const std::string wayland = Env("WAYLAND_DISPLAY");
  if (x11.empty() && wayland.empty()) return "no display (DISPLAY is not set)";
  std::string reason = !x11.empty() ? "cannot connect to display \"" + x11 + "\""
                                    : "cannot connect to Wayland display \"" + wayland + "\"";
  const std::string sdl = SDL_GetError();
  return sdl.empty() ? reason : reason + " (" + sdl + ")";
}

std::optional<host::MouseButton> ButtonOf(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return host::MouseButton::kLeft;
    case SDL_BUTTON_MIDDLE:
      return host::MouseButton::kMiddle;
    case SDL_BUTTON_RIGHT:
      return host::MouseButton::kRight;
    default:
      return std::nullopt;
  }
}

// Events nobody above us uses; ignoring them at the source keeps them from waking the loop.
constexpr Uint32 kIgnored[] = {
    SDL_KEYDOWN,       SDL_KEYUP,        SDL_TEXTEDITING,  SDL_TEXTINPUT,       SDL_KEYMAPCHANGED,
    SDL_MOUSEMOTION,   SDL_MOUSEWHEEL,   SDL_FINGERDOWN,   SDL_FINGERUP,        SDL_FINGERMOTION,
    SDL_DOLLARGESTURE, SDL_DOLLARRECORD, SDL_MULTIGESTURE, SDL_CLIPBOARDUPDATE, SDL_DROPFILE,
    SDL_DROPTEXT,      SDL_DROPBEGIN,    SDL_DROPCOMPLETE,
};

}  // namespace

SdlBackend::SdlBackend(std::string program, std::unique_ptr<posix::ClockStepWatch> clock)
    : clock_(std::move(clock)) {
  // Before any connection (the stop signals' handlers are in already: signals_).
  sdl::InstallXlibHandlers(program);

  // A clock on screen is no reason to keep the screen saver off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Closing the last window is a CloseRequest like any other, not a second one by SDL_QUIT.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The stop signals are ours (signals_); SDL's would restore the defaults at SDL_Quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");

  // Only the window systems the environment names: trying the others costs time and prints
  // their own complaints (libwayland about XDG_RUNTIME_DIR, for one).
  if (Env("SDL_VIDEODRIVER").empty()) {
    const bool x11 = !Env("DISPLAY").empty();
    const bool wayland = !Env("WAYLAND_DISPLAY").empty();
    if (!x11 && !wayland) throw std::runtime_error(WhyNoDisplay());
    if (!wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    if (!x11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  }
  // The window takes no text, so Xlib need not parse the locale's compose table (some
  // 300 kB under a UTF-8 locale, 20 ms here) when SDL opens its input method. Only for X11:
  // xkbcommon, on Wayland, refuses an empty table and SDL then opens no window.
  const char* driver_hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (driver_hint != nullptr && std::strcmp(driver_hint, "x11") == 0) {
    setenv("XCOMPOSEFILE", "/dev/null", 0);
    // Software surfaces only: the window's pixels are ours, one for one. (Wayland has no
    // window framebuffer of its own: SDL gives one through a renderer, which this forbids.)
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  }
  if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(WhyNoDisplay());
  // Without a display SDL falls back to its offscreen driver, which opens nothing anyone sees.
  const std::string driver = VideoDriver();
  if (driver != "x11" && driver != "wayland") {
    SDL_Quit();
    throw std::runtime_error(WhyNoDisplay());
  }

  if (driver == "x11") {
    sdl::InstallXlibHandlers(program);
    // Every X event, so a window destroyed from outside is seen (SDL itself ignores that).
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  }
  if (clock_ == nullptr) clock_ = std::make_unique<posix::ClockStepWatch>();
  SDL_StopTextInput();
  for (const Uint32 type : kIgnored) SDL_EventState(type, SDL_IGNORE);
}

// A signal from here on only writes to the pipe nobody reads any more: absorbed.
SdlBackend::~SdlBackend() {
  for (auto& [id, window] : windows_) SDL_DestroyWindow(window.sdl);
  windows_.clear();
  SDL_Quit();
}

std::string SdlBackend::VideoDriver() const {
  const char* name = SDL_GetCurrentVideoDriver();
  return name != nullptr ? name : "";
}

host::ScreenMetrics SdlBackend::Metrics() {
  // The figures of where windows go: the first window's, or before there is one a hidden
  // window's, made for the purpose and never mapped.
  SDL_Window* probe = nullptr;
  SDL_Window* where = nullptr;
  if (!windows_.empty()) {
    where = windows_.begin()->second.sdl;
  } else {
    where = probe = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_HIDDEN);
  }
  const int display = where != nullptr ? std::max(0, SDL_GetWindowDisplayIndex(where)) : 0;

  host::ScreenMetrics metrics;
  float hdpi = 0.0f;
  float vdpi = 0.0f;
  if (SDL_GetDisplayDPI(display, nullptr, &hdpi, &vdpi) != 0) hdpi = vdpi = 0.0f;
  // Wayland has no DPI, only a scale the compositor applies to windows like ours that are
  // not high-DPI aware: the logical resolution is 96. (SDL's figure is the monitor's.)
  if (VideoDriver() == "wayland") hdpi = vdpi = 96.0f;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (where != nullptr && SDL_GetWindowWMInfo(where, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11) {
    if (const auto x11 = sdl::X11WindowScreenDpi(info.info.x11.display, info.info.x11.window)) {
      hdpi = x11->horizontal;
      vdpi = x11->vertical;
    }
  }
  metrics.twips_per_pixel_x = host::TwipsPerPixelAt(hdpi);
  metrics.twips_per_pixel_y = host::TwipsPerPixelAt(vdpi);
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
    metrics.width = mode.w;
    metrics.height = mode.h;
  }
  if (probe != nullptr) SDL_DestroyWindow(probe);
  return metrics;
}

WindowId SdlBackend::OpenWindow(const host::WindowSpec& request) {
  if (request.client_width <= 0 || request.client_height <= 0) {
    throw std::invalid_argument("window size must be positive");
  }
  const int position = request.centred ? static_cast<int>(SDL_WINDOWPOS_CENTERED)
                                       : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  // Hidden until ShowWindow, so the window is mapped with its first picture in place.
  SDL_Window* sdl =
      SDL_CreateWindow(request.caption.c_str(), position, position, request.client_width,
                       request.client_height, SDL_WINDOW_HIDDEN);
  if (sdl == nullptr)
    throw std::runtime_error(std::string("cannot create a window: ") + SDL_GetError());

  if (!request.icon_pixels.empty()) {
    const auto side = static_cast<std::size_t>(std::max(request.icon_size, 0));
    if (request.icon_pixels.size() != side * side) {
      SDL_DestroyWindow(sdl);
      throw std::invalid_argument("icon_pixels must hold icon_size * icon_size pixels");
    }
    // SDL wants a mutable buffer; it copies the pixels into the window's property.
    std::vector<raster::Pixel> copy = request.icon_pixels;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceFrom(copy.data(), request.icon_size, request.icon_size, 32,
                                 request.icon_size * 4, 0x00FF0000u, 0x0000FF00u, 0x000000FFu, 0u);
    if (icon != nullptr) {
      SDL_SetWindowIcon(sdl, icon);
      SDL_FreeSurface(icon);
    }
  }
  Window window;
  window.sdl = sdl;
  window.width = request.client_width;
  window.height = request.client_height;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(sdl, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
    window.x11 = info.info.x11.window;
    if (display_ == nullptr) display_ = info.info.x11.display;
  }
  // A window exists: stop signals now ask for a close instead of ending the process.
  signals_.Connected();
  const WindowId id = next_id_++;
  windows_.emplace(id, window);
  return id;
}

void SdlBackend::ShowWindow(WindowId id) {
  const auto it = windows_.find(id);
  if (it == windows_.end() || it->second.destroyed) return;
  Window& window = it->second;
  SDL_Surface* surface = display_ != nullptr ? SDL_GetWindowSurface(window.sdl) : nullptr;
  const bool pictured = surface != nullptr && window.x11 != 0 &&
                        sdl::SetBackgroundPicture(display_, window.x11, *surface);
  SDL_ShowWindow(window.sdl);  // on X11 it returns once the window is mapped
  if (pictured) sdl::ClearBackgroundPicture(display_, window.x11);
  // What was drawn into the unmapped window is gone; put it back.
  Repaint(window);
}

void SdlBackend::CloseWindow(WindowId window) {
  const auto it = windows_.find(window);
  if (it == windows_.end()) return;
  SDL_DestroyWindow(it->second.sdl);
  windows_.erase(it);
  std::erase(pending_close_, window);
}

void SdlBackend::Present(WindowId id, const raster::Surface& pixels, host::PixelRect changed) {
  const auto it = windows_.find(id);
  if (it == windows_.end()) return;
  it->second.picture = &pixels;
  Put(it->second, changed);
}

void SdlBackend::Repaint(Window& window) {
  if (window.picture != nullptr) Put(window, {0, 0, window.picture->width, window.picture->height});
}

// The rectangle of the host's picture into the window's surface, clipped to both: after a
// resize from outside the surface is whatever size the window system gave it.
void SdlBackend::Put(Window& window, host::PixelRect rect) {
  const raster::Surface* pixels = window.picture;
  if (window.destroyed || pixels == nullptr) return;
  SDL_Surface* surface = SDL_GetWindowSurface(window.sdl);
  if (surface == nullptr) {
    const std::string why = SDL_GetError();
    if (why == "Out of memory") throw std::bad_alloc();  // SDL_OutOfMemory's words
    throw std::runtime_error("no window surface: " + why);
  }
  const std::int32_t width = std::min(surface->w, pixels->width);
  const std::int32_t height = std::min(surface->h, pixels->height);
  const std::int32_t left = std::max(rect.x, 0);
  const std::int32_t top = std::max(rect.y, 0);
  const std::int32_t right = std::min(rect.x + rect.width, width);
  const std::int32_t bottom = std::min(rect.y + rect.height, height);
  if (left >= right || top >= bottom) return;

  const bool must_lock = SDL_MUSTLOCK(surface);
  if (must_lock && SDL_LockSurface(surface) != 0) {
    throw std::runtime_error(std::string("cannot lock the window surface: ") + SDL_GetError());
  }
  const auto src_stride = static_cast<std::size_t>(pixels->width);
  const raster::Pixel* src = pixels->pixels.data() + static_cast<std::size_t>(top) * src_stride +
                             static_cast<std::size_t>(left);
  auto* dst = static_cast<Uint8*>(surface->pixels) +
              static_cast<std::ptrdiff_t>(top) * surface->pitch +
              static_cast<std::ptrdiff_t>(left) * surface->format->BytesPerPixel;
  // A plain copy when the surface is XRGB8888, a conversion otherwise.
  SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, src, pixels->width * 4,
                    surface->format->format, dst, surface->pitch);
  if (must_lock) SDL_UnlockSurface(surface);

  const SDL_Rect sdl_rect{left, top, right - left, bottom - top};
  SDL_UpdateWindowSurfaceRects(window.sdl, &sdl_rect, 1);
}

host::WaitResult SdlBackend::Wait(std::optional<host::Clock::time_point> deadline) {
  for (;;) {
    if (!pending_close_.empty()) {
      const host::WindowId id = pending_close_.front();
      pending_close_.pop_front();
      return host::CloseRequest{id};
    }
    SDL_Event event;
    if (display_ != nullptr) {
      // On X11 the loop sleeps on the connection itself, to the nanosecond: SDL's own wait
      // wakes up to a millisecond early and asks the server a dozen times a wake-up whether
      // anything came. SDL reads only once something did, and hands out what it read until
      // its round ends with 0.
      if (sdl_drained_) {
        XFlush(display_);
        if (XEventsQueued(display_, QueuedAfterReading) == 0) {
          const posix::Woken woken =
              posix::WaitForAny(ConnectionNumber(display_), signals_, *clock_, deadline);
          if (woken.deadline) return std::nullopt;
          if (woken.stop) QueueCloseForAll();
          if (woken.clock_step) return host::ClockStep{};
          // Anything on the connection, an error too, is for Xlib to read (and report).
          if (!woken.connection) continue;
        }
        sdl_drained_ = false;
      }
      if (SDL_PollEvent(&event) == 0) {
        sdl_drained_ = true;
        continue;
      }
    } else {
      // Elsewhere SDL waits, and a stop signal is seen within a quarter of a second.
      if (signals_.Take()) {
        QueueCloseForAll();
        continue;
      }
      // And a set wall clock likewise, at the next of those wake-ups.
      pollfd step{clock_->fd(), POLLIN, 0};
      if (step.fd >= 0 && ::poll(&step, 1, 0) > 0 && clock_->Stepped()) return host::ClockStep{};
      int timeout = 250;
      if (deadline) {
        const auto now = host::Clock::now();
        if (now >= *deadline) return std::nullopt;
        // Rounded up: waking a fraction early would only mean waiting again for nothing.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
        timeout = static_cast<int>(std::min<decltype(ms)>(ms, timeout));
      }
      if (SDL_WaitEventTimeout(&event, timeout) == 0) continue;  // the deadline, at the top
    }
    if (auto translated = Translate(event)) return translated;
  }
}

std::optional<host::Event> SdlBackend::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const WindowId id = FindBySdlId(event.button.windowID);
      const auto button = ButtonOf(event.button.button);
      if (id == 0 || !button) return std::nullopt;
      if (event.type == SDL_MOUSEBUTTONDOWN) {
        return host::MouseDown{id, event.button.x, event.button.y, *button, event.button.clicks};
      }
      return host::MouseUp{id, event.button.x, event.button.y, *button};
    }
    case SDL_WINDOWEVENT: {
      const WindowId id = FindBySdlId(event.window.windowID);
      if (id == 0) return std::nullopt;
      Window& window = windows_.at(id);
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          return host::CloseRequest{id};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          // The window is fixed-size, but a window manager may resize any window: it gets
          // its size back, and meanwhile shows what fits.
          if (event.window.data1 != window.width || event.window.data2 != window.height) {
            SDL_SetWindowSize(window.sdl, window.width, window.height);
          }
          Repaint(window);
          return std::nullopt;
        case SDL_WINDOWEVENT_EXPOSED:
          Repaint(window);
          return std::nullopt;
        default:
          return std::nullopt;
      }
    }
    case SDL_SYSWMEVENT: {
      const SDL_SysWMmsg* msg = event.syswm.msg;
      if (msg == nullptr || msg->subsystem != SDL_SYSWM_X11) return std::nullopt;
      const XEvent& x = msg->msg.x11.event;
      if (x.type != DestroyNotify) return std::nullopt;
      const WindowId id = FindByX11(x.xdestroywindow.window);
      if (id == 0) return std::nullopt;
      windows_.at(id).destroyed = true;
      std::erase(pending_close_, id);
      return host::WindowDestroyed{id};
    }
    default:
      return std::nullopt;
  }
}

WindowId SdlBackend::FindBySdlId(std::uint32_t sdl_id) const {
  for (const auto& [id, window] : windows_) {
    if (SDL_GetWindowID(window.sdl) == sdl_id) return id;
  }
  return 0;
}

WindowId SdlBackend::FindByX11(unsigned long x11) const {
  for (const auto& [id, window] : windows_) {
    if (window.x11 == x11 && !window.destroyed) return id;
  }
  return 0;
}

void SdlBackend::QueueCloseForAll() {
  for (const auto& [id, window] : windows_) {
    if (window.destroyed) continue;
    if (std::find(pending_close_.begin(), pending_close_.end(), id) == pending_close_.end()) {
      pending_close_.push_back(id);
    }
  }
}

}  // namespace orv::backends
