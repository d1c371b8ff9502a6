// Drives the X11 backend the way the host does, for
// the end-to-end script: opens a window captioned "Probe", presents a known pattern, and loops
// on 50 ms deadlines as a running clock does (the host presents nothing on a tick that changes
// no pixel). It reports what it sees on stdout, one
// line per fact, and exits 0 once its window has been asked to close.
//
//   x11_backend_probe                  run as above
//   x11_backend_probe --forever        wait without a deadline (signals must still wake it)
//   x11_backend_probe --pattern FILE   write the expected client area as a PPM and exit
//   x11_backend_probe --clock-step     act out a set wall clock: the clock-step fd turns
//                                      readable and its read fails with ECANCELED, once

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <memory>
#include <string>
#include <variant>

#include "platform/backends/x11/x11_backend.h"
#define PROBE_NAME "x11_backend_probe"

namespace {

constexpr std::int32_t kWidth = 265;
constexpr std::int32_t kHeight = 112;

// Every channel varies, so a swapped channel, a shifted row or a scaled copy shows.
orv::raster::Surface Pattern() {
  orv::raster::Surface s;
  s.width = kWidth;
  s.height = kHeight;
  s.pixels.resize(static_cast<std::size_t>(kWidth * kHeight));
  for (std::int32_t y = 0; y < kHeight; ++y) {
    for (std::int32_t x = 0; x < kWidth; ++x) {
      const auto r = static_cast<std::uint32_t>(x * 7 + y) & 0xFFu;
      const auto g = static_cast<std::uint32_t>(y * 9) & 0xFFu;
      const auto b = static_cast<std::uint32_t>(x ^ y) & 0xFFu;
      s.pixels[static_cast<std::size_t>(y * kWidth + x)] = (r << 16) | (g << 8) | b;
    }
  }
  return s;
}

bool WritePpm(const orv::raster::Surface& s, const char* path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << s.width << ' ' << s.height << "\n255\n";
  for (const auto p : s.pixels) {
    const char rgb[3] = {static_cast<char>((p >> 16) & 0xFFu), static_cast<char>((p >> 8) & 0xFFu),
                         static_cast<char>(p & 0xFFu)};
    out.write(rgb, 3);
  }
  return static_cast<bool>(out);
}

const char* ButtonName(orv::host::MouseButton b) {
  switch (b) {
    case orv::host::MouseButton::kLeft:
      return "left";
    case orv::host::MouseButton::kMiddle:
      return "middle";
    case orv::host::MouseButton::kRight:
      return "right";
  }
  return "?";
}

// An eventfd stands for the timerfd: readable once, and its one read fails as a cancelled
// timer's does.
ssize_t CancelledRead(int fd, void* buffer, size_t size) {
  if (::read(fd, buffer, size) < 0) return -1;  // EAGAIN once consumed
  errno = ECANCELED;
  return -1;
}
int Armed(int, int, const itimerspec*, itimerspec*) { return 0; }

}  // namespace

int main(int argc, char** argv) {
  bool forever = false;
  bool clock_step = false;
  bool shm_by_id = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--forever") == 0) {
      forever = true;
    } else if (std::strcmp(argv[i], "--clock-step") == 0) {
      clock_step = true;
    } else if (std::strcmp(argv[i], "--shm-by-id") == 0) {
      shm_by_id = true;
    } else if (std::strcmp(argv[i], "--pattern") == 0 && i + 1 < argc) {
      return WritePpm(Pattern(), argv[i + 1]) ? 0 : 1;
    } else {
      std::fprintf(stderr, "usage: " PROBE_NAME " [--forever | --clock-step | --shm-by-id | --pattern FILE]\n");
      return 2;
    }
  }
  std::setvbuf(stdout, nullptr, _IOLBF, 0);

  try {
    auto watch = clock_step ? std::make_unique<orv::backends::posix::ClockStepWatch>(
                                  eventfd(1, EFD_NONBLOCK | EFD_CLOEXEC),
                                  orv::backends::posix::ClockStepWatch::Calls{CancelledRead, Armed})
                            : std::make_unique<orv::backends::posix::ClockStepWatch>();
    orv::backends::X11Backend backend({"orvanta", "Orvanta"}, std::move(watch));
    if (shm_by_id) backend.ShmByIdOnly();
    const auto metrics = backend.Metrics();
    std::printf("metrics twips_x=%g twips_y=%g width=%d height=%d\n",
                static_cast<double>(metrics.twips_per_pixel_x),
                static_cast<double>(metrics.twips_per_pixel_y), metrics.width, metrics.height);

    orv::host::WindowRequest request;
    request.caption = "Probe";
    request.client_width = kWidth;
    request.client_height = kHeight;
    request.icon_size = 2;
    request.icon_pixels = {0x80B800, 0x000000, 0x000000, 0x80B800};
    const auto window = backend.OpenWindow(request);
    const auto pattern = Pattern();
    backend.Present(window, pattern, {0, 0, kWidth, kHeight});
    backend.ShowWindow(window);
    std::printf("present %s\n", backend.PresentMethod());
    std::printf("open %d\n", window);

    auto deadline = backend.Now() + std::chrono::milliseconds(50);
    for (;;) {
      const auto result = backend.Wait(forever ? std::nullopt : std::optional(deadline));
      if (!result) {
        deadline += std::chrono::milliseconds(50);
        continue;
      }
      if (const auto* down = std::get_if<orv::host::MouseDown>(&*result)) {
        std::printf("mouse-down %d %d %s clicks=%d\n", down->x, down->y, ButtonName(down->button),
                    down->clicks);
      } else if (const auto* up = std::get_if<orv::host::MouseUp>(&*result)) {
        std::printf("mouse-up %d %d %s\n", up->x, up->y, ButtonName(up->button));
      } else if (const auto* close = std::get_if<orv::host::CloseRequest>(&*result)) {
        std::printf("close-request %d\n", close->window);
        backend.CloseWindow(close->window);
        return 0;
      } else if (std::holds_alternative<orv::host::ClockStep>(*result)) {
        std::printf("clock-step\n");
      } else if (const auto* lost = std::get_if<orv::host::DisplayLost>(&*result)) {
        std::fprintf(stderr, PROBE_NAME ": lost the display: %s\n", lost->reason.c_str());
        return 1;
      }
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, PROBE_NAME ": cannot open a window: %s\n", e.what());
    return 1;
  }
}
