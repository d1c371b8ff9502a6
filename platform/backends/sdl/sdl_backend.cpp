#include "platform/backends/sdl/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <signal.h>

#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace orv::backends {
namespace {

using host::WindowId;

// The prefix of the one line printed when the X server goes away.
char g_program[64] = "orvanta";

// Xlib calls this when the connection breaks; returning would make Xlib print its own lines
// and exit, so it never returns.
// Xlib's default exits the process on any protocol error. A request that names a window we
// have just destroyed (SDL wakes its wait by sending an event to one) is harmless; anything
// else is said in one line, and the clock goes on.
int OnXError(Display* /*display*/, XErrorEvent* event) {
  if (event->error_code == BadWindow) return 0;
  std::fprintf(stderr, "%s: X error %d on request %d\n", g_program, event->error_code,
               event->request_code);
  return 0;
}

int OnDisplayLost(Display* display) {
  const int error = errno;
  const char* reason = (error == 0 || error == EPIPE || error == EAGAIN || error == ECONNRESET)
                           ? "the X server closed the connection"
                           : std::strerror(error);
  char line[256];
  const int n = std::snprintf(line, sizeof line, "%s: lost the display: %s (%s)\n", g_program,
                              reason, display != nullptr ? XDisplayString(display) : "?");
  if (n > 0) {
    const auto len = std::min(static_cast<std::size_t>(n), sizeof line - 1);
    [[maybe_unused]] const auto written = ::write(STDERR_FILENO, line, len);
  }
  _exit(1);
}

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

// Twips per pixel from dots per inch. The DPI is taken to whole dots per inch first: X keeps
// the screen's size in whole millimetres, so 96 DPI comes back as 96.09 or 95.97.
float TwipsPerPixel(float dpi) {
  if (!(dpi >= 1.0f) || !std::isfinite(dpi)) return 15.0f;
  return 1440.0f / std::round(dpi);
}

struct Dpi {
  float horizontal = 0.0f;
  float vertical = 0.0f;
};

// The X server's own screen resolution, from the size it keeps in millimetres: what Xvfb -dpi
// and xrandr --dpi set, and what X clients take as the screen's DPI. SDL's figure comes from
// the monitor (RandR outputs, which Xvfb reports without a size), so it is only a fallback.
std::optional<Dpi> X11ScreenDpi() {
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  const int screen = XDefaultScreen(display);
  const int width = XDisplayWidth(display, screen);
  const int width_mm = XDisplayWidthMM(display, screen);
  const int height = XDisplayHeight(display, screen);
  const int height_mm = XDisplayHeightMM(display, screen);
  XCloseDisplay(display);
  if (width <= 0 || width_mm <= 0 || height <= 0 || height_mm <= 0) return std::nullopt;
  return Dpi{static_cast<float>(width) * 25.4f / static_cast<float>(width_mm),
             static_cast<float>(height) * 25.4f / static_cast<float>(height_mm)};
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

SdlBackend::SdlBackend(std::string program) {
  const auto len = std::min(program.size(), sizeof g_program - 1);
  std::memcpy(g_program, program.data(), len);
  g_program[len] = '\0';

  // A clock on screen is no reason to keep the screen saver off.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // Closing the last window is a CloseRequest like any other, not a second one by SDL_QUIT.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");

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
    XSetIOErrorHandler(OnDisplayLost);
    XSetErrorHandler(OnXError);
  }
  SDL_StopTextInput();
  for (const Uint32 type : kIgnored) SDL_EventState(type, SDL_IGNORE);
}

SdlBackend::~SdlBackend() {
  for (auto& [id, window] : windows_) SDL_DestroyWindow(window.sdl);
  windows_.clear();
  SDL_Quit();
  if (display_ != nullptr) pthread_sigmask(SIG_SETMASK, &wait_mask_, nullptr);
}

std::string SdlBackend::VideoDriver() const {
  const char* name = SDL_GetCurrentVideoDriver();
  return name != nullptr ? name : "";
}

host::ScreenMetrics SdlBackend::Metrics() {
  int display = 0;
  if (!windows_.empty())
    display = std::max(0, SDL_GetWindowDisplayIndex(windows_.begin()->second.sdl));

  host::ScreenMetrics metrics;
  float hdpi = 0.0f;
  float vdpi = 0.0f;
  if (SDL_GetDisplayDPI(display, nullptr, &hdpi, &vdpi) != 0) hdpi = vdpi = 0.0f;
  // Wayland has no DPI, only a scale the compositor applies to windows like ours that are
  // not high-DPI aware: the logical resolution is 96. (SDL's figure is the monitor's.)
  if (VideoDriver() == "wayland") hdpi = vdpi = 96.0f;
  if (VideoDriver() == "x11") {
    if (const auto x11 = X11ScreenDpi()) {
      hdpi = x11->horizontal;
      vdpi = x11->vertical;
    }
  }
  metrics.twips_per_pixel_x = TwipsPerPixel(hdpi);
  metrics.twips_per_pixel_y = TwipsPerPixel(vdpi);
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(display, &mode) == 0) {
    metrics.width = mode.w;
    metrics.height = mode.h;
  }
  return metrics;
}

WindowId SdlBackend::OpenWindow(const host::WindowSpec& request) {
  if (request.client_width <= 0 || request.client_height <= 0) {
    throw std::invalid_argument("window size must be positive");
  }
  const int position = request.centred ? static_cast<int>(SDL_WINDOWPOS_CENTERED)
                                    : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  // Hidden until ShowWindow, so the window is mapped with its first picture in place.
  SDL_Window* sdl = SDL_CreateWindow(request.caption.c_str(), position, position, request.client_width,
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
  if (display_ == nullptr) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(sdl, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
      display_ = info.info.x11.display;
      // SIGINT and SIGTERM now arrive only while Wait sleeps (ppoll lets them in), so none
      // can slip in between looking for events and going to sleep.
      sigset_t stop;
      sigemptyset(&stop);
      sigaddset(&stop, SIGINT);
      sigaddset(&stop, SIGTERM);
      pthread_sigmask(SIG_BLOCK, &stop, &wait_mask_);
    }
  }

  Window window;
  window.sdl = sdl;
  window.width = request.client_width;
  window.height = request.client_height;
  // No pixel is ever 0xFFFFFFFF, so the first present puts everything on screen.
  window.shown.assign(
      static_cast<std::size_t>(request.client_width) * static_cast<std::size_t>(request.client_height),
      0xFFFFFFFFu);
  const WindowId id = next_id_++;
  windows_.emplace(id, std::move(window));
  return id;
}

void SdlBackend::ShowWindow(WindowId window) {
  const auto it = windows_.find(window);
  if (it != windows_.end()) SDL_ShowWindow(it->second.sdl);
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
  Window& window = it->second;

  // Clip to the window and to the pixels given.
  const std::int32_t width = std::min(window.width, pixels.width);
  const std::int32_t height = std::min(window.height, pixels.height);
  std::int32_t left = std::max(changed.x, 0);
  std::int32_t top = std::max(changed.y, 0);
  std::int32_t right = std::min(changed.x + changed.width, width);
  std::int32_t bottom = std::min(changed.y + changed.height, height);
  if (left >= right || top >= bottom) return;

  // Narrow the rectangle to the pixels that differ from the screen: a clock redraws every
  // tick but changes once a second, and each put costs a round trip to the display.
  const auto src_stride = static_cast<std::size_t>(pixels.width);
  const auto dst_stride = static_cast<std::size_t>(window.width);
  std::int32_t min_x = right, max_x = left - 1, min_y = bottom, max_y = top - 1;
  for (std::int32_t y = top; y < bottom; ++y) {
    const raster::Pixel* src = pixels.pixels.data() + static_cast<std::size_t>(y) * src_stride;
    raster::Pixel* dst = window.shown.data() + static_cast<std::size_t>(y) * dst_stride;
    for (std::int32_t x = left; x < right; ++x) {
      const auto ux = static_cast<std::size_t>(x);
      if (src[ux] == dst[ux]) continue;
      dst[ux] = src[ux];
      min_x = std::min(min_x, x);
      max_x = std::max(max_x, x);
      min_y = std::min(min_y, y);
      max_y = std::max(max_y, y);
    }
  }
  if (max_x < min_x) return;
  left = min_x;
  right = max_x + 1;
  top = min_y;
  bottom = max_y + 1;

  SDL_Surface* surface = SDL_GetWindowSurface(window.sdl);
  if (surface == nullptr) {
    throw std::runtime_error(std::string("no window surface: ") + SDL_GetError());
  }
  const bool must_lock = SDL_MUSTLOCK(surface);
  if (must_lock && SDL_LockSurface(surface) != 0) {
    throw std::runtime_error(std::string("cannot lock the window surface: ") + SDL_GetError());
  }
  const raster::Pixel* src = pixels.pixels.data() + static_cast<std::size_t>(top) * src_stride +
                             static_cast<std::size_t>(left);
  auto* dst = static_cast<Uint8*>(surface->pixels) +
              static_cast<std::ptrdiff_t>(top) * surface->pitch +
              static_cast<std::ptrdiff_t>(left) * surface->format->BytesPerPixel;
  // A plain copy when the surface is XRGB8888, a conversion otherwise.
  SDL_ConvertPixels(right - left, bottom - top, SDL_PIXELFORMAT_RGB888, src, pixels.width * 4,
                    surface->format->format, dst, surface->pitch);
  if (must_lock) SDL_UnlockSurface(surface);

  const SDL_Rect rect{left, top, right - left, bottom - top};
  SDL_UpdateWindowSurfaceRects(window.sdl, &rect, 1);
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
          timespec timeout{};
          if (deadline) {
            const auto left = *deadline - host::Clock::now();
            if (left <= host::Clock::duration::zero()) return std::nullopt;
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            timeout.tv_sec = static_cast<time_t>(ns / 1000000000);
            timeout.tv_nsec = static_cast<long>(ns % 1000000000);
          }
          pollfd fd{ConnectionNumber(display_), POLLIN, 0};
          // 0 is the deadline; otherwise the server sent something, or a signal came in,
          // which SDL turns into SDL_QUIT as it reads.
          if (ppoll(&fd, 1, deadline ? &timeout : nullptr, &wait_mask_) == 0) return std::nullopt;
        }
        sdl_drained_ = false;
      }
      if (SDL_PollEvent(&event) == 0) {
        sdl_drained_ = true;
        continue;
      }
    } else {
      int timeout = -1;
      if (deadline) {
        const auto now = host::Clock::now();
        if (now >= *deadline) return std::nullopt;
        // Rounded up: waking a fraction early would only mean waiting again for nothing.
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
        timeout = static_cast<int>(std::min<decltype(ms)>(ms, INT_MAX));
      }
      if (SDL_WaitEventTimeout(&event, timeout) == 0) {
        if (!deadline) return host::DisplayLost{SDL_GetError()};
        continue;  // the deadline is checked at the top
      }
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
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return host::CloseRequest{id};
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        // The window surface still holds the last frame; put all of it back.
        SDL_UpdateWindowSurface(windows_.at(id).sdl);
      }
      return std::nullopt;
    }
    case SDL_QUIT:
      // SIGINT, SIGTERM or the session ending: every window is asked to close.
      QueueCloseForAll();
      if (pending_close_.empty()) return std::nullopt;
      {
        const host::WindowId first = pending_close_.front();
        pending_close_.pop_front();
        return host::CloseRequest{first};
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

void SdlBackend::QueueCloseForAll() {
  for (const auto& [id, window] : windows_) {
    if (std::find(pending_close_.begin(), pending_close_.end(), id) == pending_close_.end()) {
      pending_close_.push_back(id);
    }
  }
}

}  // namespace orv::backends
