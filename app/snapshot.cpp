// orvanta-snapshot: renders the demo window on the headless backend at a given time of day
// and writes its client area to a PNG, so a person (or an end-to-end test) can see exactly
// what the window should show.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "app/FormOrvanta.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/headless/png.h"
#include "platform/host/testing.h"

namespace {

constexpr char kUsage[] =
    "usage: orvanta-snapshot --out FILE [--time HH:MM:SS] [--text TEXT] [--dpi N]\n"
    "Writes the window's client area after the clock's first tick. --text draws TEXT as\n"
    "the time of day, as another system's regional format would give it.\n";

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  std::optional<std::string> text;
  int h = 10, m = 30, s = 59;
  float dpi = 96;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--out" && has_value) {
      out = argv[++i];
    } else if (arg == "--time" && has_value) {
      if (std::sscanf(argv[++i], "%d:%d:%d", &h, &m, &s) != 3 || h < 0 || h > 23 || m < 0 ||
          m > 59 || s < 0 || s > 60) {
        std::fprintf(stderr, "orvanta-snapshot: --time wants HH:MM:SS, got '%s'\n", argv[i]);
        return 2;
      }
    } else if (arg == "--text" && has_value) {
      text = argv[++i];
    } else if (arg == "--dpi" && has_value) {
      dpi = std::strtof(argv[++i], nullptr);
      if (!(dpi >= 24 && dpi <= 960)) {
        std::fprintf(stderr, "orvanta-snapshot: --dpi wants 24 to 960, got '%s'\n", argv[i]);
        return 2;
      }
    } else if (arg == "--help") {
      std::printf("%s", kUsage);
      return 0;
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
    metrics.twips_per_pixel_x = metrics.twips_per_pixel_y = 1440.0f / dpi;
    orv::backends::HeadlessBackend backend(metrics);
    backend.SetLocalTime(h, m, s);
    orv::host::Application app(backend, orv::ProjectOrvanta());
    orv::host::Form& form = app.LoadStartup();
    if (text) orv::host::testing::SetTimeText(form.Controls("LCD1"), text);
    // The first frame is drawn at the timer's first tick after the window loads.
    app.RunFor(std::chrono::milliseconds(50));
    orv::backends::WritePng(app.WindowPixels(form), out);
    app.Unload(form);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanta-snapshot: %s\n", e.what());
    return 1;
  }
  return 0;
}
