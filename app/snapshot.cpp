// orvanta-snapshot: renders the demo window on the headless backend at a given time of day
// and writes its client area to a PNG, so a person (or an end-to-end test) can see exactly
// what the window should show.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "app/FormOrvanta.h"
#include "app/print.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/headless/png.h"

namespace {

constexpr char kUsage[] =
    "usage: orvanta-snapshot --out FILE [--time HH:MM:SS] [--text TEXT] [--dpi N]\n"
    "Writes the window's client area after the clock's first tick (to stdout for --out -).\n"
    "--text draws TEXT as the time of day, as another system's regional format would give it.\n";

// The whole of text as a number in [low, high], or nullopt.
template <typename T>
std::optional<T> Whole(std::string_view text, T low, T high) {
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

struct TimeOfDay {
  int h, m, s;
};

// Exactly HH:MM:SS, two digits each (no sign); a leap second is not a time the clock can be
// set to.
std::optional<TimeOfDay> ParseTime(std::string_view text) {
  if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
  for (const std::size_t at : {0u, 1u, 3u, 4u, 6u, 7u}) {
    if (text[at] < '0' || text[at] > '9') return std::nullopt;
  }
  const auto h = Whole(text.substr(0, 2), 0, 23);
  const auto m = Whole(text.substr(3, 2), 0, 59);
  const auto s = Whole(text.substr(6, 2), 0, 59);
  if (!h || !m || !s) return std::nullopt;
  return TimeOfDay{*h, *m, *s};
}

// Where a rename may replace what the path leads to: its links followed to a regular file,
// or to nothing; nullopt when the PNG goes into the path directly (a device, a pipe, -). The
// links of a process's descriptors (/dev/stdout, /dev/fd/1, /proc/self/fd/1) name an open
// file, not a place beside which a new one could be put.
std::optional<std::string> PlaceToReplace(std::string path) {
  if (path == "-") return std::nullopt;
  for (int hops = 0; hops < 40; ++hops) {
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    char* real = ::realpath(folder.empty() ? "." : folder.c_str(), nullptr);
    const bool descriptors = real != nullptr && std::string_view(real).starts_with("/proc/");
    std::free(real);
    if (descriptors) return std::nullopt;
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0 || static_cast<std::size_t>(n) == sizeof target) break;
    const std::string next(target, static_cast<std::size_t>(n));
    path = next[0] == '/' ? next : folder + next;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return std::nullopt;
  return path;
}

[[noreturn]] void WriteFailed(const std::string& path, int error, const char* otherwise) {
  throw std::runtime_error("cannot write " + path + ": " +
                           (error != 0 ? std::strerror(error) : otherwise));
}

// Writes the PNG into `file`; a failure names `path` and the system's reason.
void WriteTo(const orv::raster::Surface& pixels, std::FILE* file, const std::string& path) {
  errno = 0;
  try {
    orv::backends::WritePng(pixels, file, path);
  } catch (const std::exception& e) {
    WriteFailed(path, errno, e.what());
  }
}

// The temporary file beside `target`, made as the host's save makes its own: mkstemp, a name
// no one can guess, created exclusively (never a file or a link someone planted there), then
// given the mode a new file would have.
std::FILE* CreateBeside(const std::string& target, std::string& temporary,
                        const std::string& path) {
  temporary = target + ".partial-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) WriteFailed(path, errno, "cannot create a file");
  const mode_t mask = ::umask(0);
  ::umask(mask);
  std::FILE* file = ::fchmod(fd, 0666 & ~mask) == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    const int error = errno;
    ::close(fd);
    ::unlink(temporary.c_str());
    WriteFailed(path, error, "cannot create a file");
  }
  return file;
}

// A regular file (or none) where the path's links end is replaced by a file written beside it
// and renamed over it, so a failed write leaves no partial file and the links stay; anything
// else (a device, a pipe, stdout as -) is written directly.
void Write(const orv::raster::Surface& pixels, const std::string& path) {
  const std::optional<std::string> final_path = PlaceToReplace(path);
  if (!final_path) {
    if (path == "-") {
      WriteTo(pixels, stdout, "stdout");
      return;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) WriteFailed(path, errno, "cannot open it");
    try {
      WriteTo(pixels, file, path);
    } catch (...) {
      std::fclose(file);
      throw;
    }
    if (std::fclose(file) != 0) WriteFailed(path, errno, "cannot close it");
    return;
  }
  std::string temporary;
  std::FILE* file = CreateBeside(*final_path, temporary, path);
  int error = 0;
  try {
    WriteTo(pixels, file, path);
  } catch (...) {
    std::fclose(file);
    std::remove(temporary.c_str());
    throw;
  }
  if (std::fclose(file) != 0 || std::rename(temporary.c_str(), final_path->c_str()) != 0) {
    error = errno;
    std::remove(temporary.c_str());
    WriteFailed(path, error, "cannot replace it");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  std::optional<std::string> text;
  TimeOfDay time{10, 30, 59};
  int dpi = 96;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--out" && has_value) {
      out = argv[++i];
    } else if (arg == "--time" && has_value) {
      const auto parsed = ParseTime(argv[++i]);
      if (!parsed) {
        std::fprintf(stderr,
                     "orvanta-snapshot: --time wants HH:MM:SS (00:00:00 to 23:59:59), got '%s'\n",
                     argv[i]);
        return 2;
      }
      time = *parsed;
    } else if (arg == "--text" && has_value) {
      text = argv[++i];
    } else if (arg == "--dpi" && has_value) {
      const auto parsed = Whole(std::string_view(argv[++i]), orv::host::kLowestDpi, 960);
      if (!parsed) {
        std::fprintf(stderr,
                     "orvanta-snapshot: --dpi wants a whole number from %d to 960, got '%s'\n",
                     orv::host::kLowestDpi, argv[i]);
        return 2;
      }
      dpi = *parsed;
    } else if (!has_value &&
               (arg == "--out" || arg == "--time" || arg == "--text" || arg == "--dpi")) {
      std::fprintf(stderr, "orvanta-snapshot: option '%s' requires an argument\n%s", arg.c_str(),
                   kUsage);
      return 2;
    } else if (arg == "--help") {
      return orv::app::PrintWhole("orvanta-snapshot", kUsage, "--help");
    } else {
      std::fprintf(stderr, "orvanta-snapshot: unknown argument '%s'\n%s", arg.c_str(), kUsage);
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "orvanta-snapshot: --out is required\n%s", kUsage);
    return 2;
  }

  try {
    orv::host::ScreenMetrics metrics;
    metrics.twips_per_pixel_x = metrics.twips_per_pixel_y =
        orv::host::TwipsPerPixelAt(static_cast<float>(dpi));
    // No screen to fit: the window at 960 DPI is larger than any default.
    metrics.width = metrics.height = orv::host::kMaxWindowSide;
    orv::backends::HeadlessBackend backend(metrics);
    backend.SetLocalTime(time.h, time.m, time.s);
    backend.SetTimeText(text);
    orv::host::Application app(backend, orv::ProjectOrvanta());
    orv::host::Form& form = app.LoadStartup();
    // The first frame is drawn at the timer's first tick after the window loads.
    app.RunFor(std::chrono::milliseconds(50));
    Write(app.WindowPixels(form).Copy(), out);
    app.Unload(form);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanta-snapshot: %s\n", e.what());
    return 1;
  }
  return 0;
}
