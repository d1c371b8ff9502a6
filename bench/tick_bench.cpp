// One clock tick of the demo's 249 x 33 control on the headless raster layer, beside the
// least any renderer of that frame must do (clear 245 x 29 pixels, copy them in at (2, 2))
// and beside the same frame drawn with cairo. Ends with the ratios the targets are set in.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#if ORVANTA_BENCH_CAIRO
#include <cairo.h>
#endif

#include "app/FormOrvanta.h"
#include "lcd/LCD.h"
#include "lcd/testing.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/host/testing.h"
#include "platform/raster/raster.h"

namespace {

using orv::raster::Pixel;

// One painter at a place of the demo's frame.
void Horizontal(orv::LCD& c) { orv::LCDTestAccess::DrawHorizontalSegment(c, 68, 3); }
void Vertical(orv::LCD& c) { orv::LCDTestAccess::DrawVerticalSegment(c, 66, 5); }
void Colon(orv::LCD& c) { orv::LCDTestAccess::DrawColon(c, 104, 3); }

constexpr int kWidth = 249;  // the demo's control, and its off-screen surface
constexpr int kHeight = 33;
constexpr int kInnerWidth = kWidth - 4;
constexpr int kInnerHeight = kHeight - 4;
constexpr Pixel kBackground = orv::raster::ToPixel(0x0000B880);

const char* const kTexts[] = {"10:30:59", "10:30:59 PM"};

// The demo window on the headless backend, its clock shown and its text fixed.
struct Demo {
  orv::backends::HeadlessBackend backend;
  orv::host::Application app{backend, orv::ProjectOrvanta()};
  // Every firing runs, so each iteration of the host tick is a tick.
  orv::host::Form& form = [this]() -> orv::host::Form& {
    app.SetFirings(orv::host::Application::Firings::kEvery);
    return app.LoadStartup();
  }();
  orv::LCD& lcd = static_cast<orv::LCD&>(form.Controls("LCD1"));

  void SetText(const char* text) { orv::host::testing::SetTimeText(lcd, std::string(text)); }
  const orv::raster::Surface& Visible() const { return *orv::raster::SurfaceOf(lcd.hDC()); }
};

Demo* g_demo = nullptr;

// --- the frame as rectangles, for cairo: the control's geometry, centred as the demo is ----

struct Box {
  int x, y, w, h;
};

std::vector<Box> FrameBoxes(const std::string& text) {
  static constexpr const char* kFlags[10] = {"1110111", "0010010", "1011101", "1011011",
                                             "0111010", "1101011", "1101111", "1010010",
                                             "1111111", "1111011"};
  static constexpr int kDx[7] = {0, -2, 10, 0, -2, 10, 0};
  static constexpr int kDy[7] = {0, 2, 2, 10, 12, 12, 20};
  static constexpr bool kHorizontal[7] = {true, false, false, true, false, false, true};
  std::vector<Box> boxes;
  int width = 0;
  for (char c : text) width += c == ':' ? 6 : 18;
  int x = (kWidth - width + 8) / 2;
  const int y = 3;
  for (char c : text) {
    if (c == ':') {
      boxes.push_back({x - 2, y + 6, 3, 3});
      boxes.push_back({x - 2, y + 14, 3, 3});
      x += 6;
      continue;
    }
    if (c >= '0' && c <= '9') {
      for (int f = 0; f < 7; ++f) {
        if (kFlags[c - '0'][f] != '1') continue;
        const int sx = x + kDx[f], sy = y + kDy[f];
        if (kHorizontal[f]) {
          boxes.push_back({sx + 1, sy, 9, 3});
          boxes.push_back({sx, sy + 1, 1, 1});
          boxes.push_back({sx + 10, sy + 1, 1, 1});
        } else {
          boxes.push_back({sx, sy + 1, 3, 7});
          boxes.push_back({sx + 1, sy, 1, 1});
          boxes.push_back({sx + 1, sy + 8, 1, 1});
        }
      }
    }
    x += 18;
  }
  return boxes;
}

// --- benchmarks ---------------------------------------------------------------------------

void Tick(benchmark::State& state, const char* text) {
  g_demo->SetText(text);
  for (auto _ : state) {
    orv::LCDTestAccess::Tick(g_demo->lcd);
    benchmark::ClobberMemory();
  }
}

void Floor(benchmark::State& state) {
  std::vector<Pixel> block(static_cast<std::size_t>(kInnerWidth * kInnerHeight));
  std::vector<Pixel> surface(static_cast<std::size_t>(kWidth * kHeight));
  const std::size_t row = kInnerWidth * sizeof(Pixel);
  for (auto _ : state) {
    std::memset(block.data(), 0, block.size() * sizeof(Pixel));
    for (std::size_t r = 0; r < kInnerHeight; ++r) {
      std::memcpy(surface.data() + (r + 2) * kWidth + 2, block.data() + r * kInnerWidth, row);
    }
    benchmark::DoNotOptimize(surface.data());
    benchmark::ClobberMemory();
  }
}

#if ORVANTA_BENCH_CAIRO
// What a developer would otherwise write: an off-screen image surface kept across frames,
// the background filled, every segment one path filled once, then painted into the control's
// surface at (2, 2). Antialiasing off, so the pixels are the control's own.
struct CairoFrame {
  cairo_surface_t* offscreen = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_surface_t* visible = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t* off = cairo_create(offscreen);
  cairo_t* vis = cairo_create(visible);

  CairoFrame() {
    cairo_set_antialias(off, CAIRO_ANTIALIAS_NONE);
    cairo_set_antialias(vis, CAIRO_ANTIALIAS_NONE);
    cairo_set_operator(vis, CAIRO_OPERATOR_SOURCE);
  }
  ~CairoFrame() {
    cairo_destroy(vis);
    cairo_destroy(off);
    cairo_surface_destroy(visible);
    cairo_surface_destroy(offscreen);
  }
  CairoFrame(const CairoFrame&) = delete;
  CairoFrame& operator=(const CairoFrame&) = delete;

  void Draw(const std::string& text) {
    cairo_set_source_rgb(off, 0x80 / 255.0, 0xB8 / 255.0, 0.0);
    cairo_rectangle(off, 0, 0, kInnerWidth, kInnerHeight);
    cairo_fill(off);
    cairo_set_source_rgb(off, 0, 0, 0);
    for (const Box& b : FrameBoxes(text)) cairo_rectangle(off, b.x, b.y, b.w, b.h);
    cairo_fill(off);
    cairo_set_source_surface(vis, offscreen, 2, 2);
    cairo_rectangle(vis, 2, 2, kInnerWidth, kInnerHeight);
    cairo_fill(vis);
    cairo_surface_flush(visible);
  }

  Pixel At(int x, int y) {
    const unsigned char* data = cairo_image_surface_get_data(visible);
    const int stride = cairo_image_surface_get_stride(visible);
    Pixel p;
    std::memcpy(&p, data + y * stride + x * 4, sizeof p);
    return p & 0x00FFFFFFu;
  }
};

// The cairo frame counts only if it shows what the control shows.
std::optional<std::string> CompareWithControl(CairoFrame& cairo, const char* text) {
  g_demo->SetText(text);
  orv::LCDTestAccess::Tick(g_demo->lcd);
  cairo.Draw(text);
  const orv::raster::Surface& control = g_demo->Visible();
  for (int y = 2; y < 2 + kInnerHeight; ++y) {
    for (int x = 2; x < 2 + kInnerWidth; ++x) {
      if (cairo.At(x, y) != control.at(x, y)) {
        char what[160];
        std::snprintf(what, sizeof what, "cairo frame differs at (%d, %d): expected %06X, got %06X",
                      x, y, static_cast<unsigned>(control.at(x, y)),
                      static_cast<unsigned>(cairo.At(x, y)));
        return what;
      }
    }
  }
  return std::nullopt;
}

void Cairo(benchmark::State& state, const char* text) {
  CairoFrame cairo;
  if (auto mismatch = CompareWithControl(cairo, text)) {
    state.SkipWithError(mismatch->c_str());
    for (auto _ : state) {
    }
    return;
  }
  const std::string s = text;
  for (auto _ : state) {
    cairo.Draw(s);
    benchmark::ClobberMemory();
  }
}
#else
void Cairo(benchmark::State& state, const char*) {
  state.SkipWithError("cairo is not installed (libcairo2-dev): no cairo frame to compare with");
  for (auto _ : state) {
  }
}
#endif

void Painter(benchmark::State& state, void (*paint)(orv::LCD&)) {
  for (auto _ : state) {
    paint(g_demo->lcd);
    benchmark::ClobberMemory();
  }
}

void ShowClear(benchmark::State& state) {
  for (auto _ : state) {
    g_demo->lcd.Show();
    g_demo->lcd.Clear();
  }
  g_demo->lcd.Show();
}

// One tick as the running program has it: the loop's timer, the tick, the window composed
// and compared with the screen. The text stays fixed, so nothing needs presenting.
void HostTick(benchmark::State& state, const char* text) {
  g_demo->SetText(text);
  g_demo->app.RunFor(std::chrono::milliseconds(50));
  const int presents = g_demo->backend.window(1).presents;
  for (auto _ : state) g_demo->app.RunFor(std::chrono::milliseconds(50));
  if (g_demo->backend.window(1).presents != presents) {
    state.SkipWithError("the window was presented again although nothing changed");
  }
}

// The same after the caches have been filled with something else, as after the 50 ms the
// running program sleeps between ticks on a busy machine.
void HostTickCold(benchmark::State& state, const char* text) {
  std::vector<unsigned char> other(std::size_t{64} << 20);
  g_demo->SetText(text);
  g_demo->app.RunFor(std::chrono::milliseconds(50));
  unsigned char fill = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::memset(other.data(), ++fill, other.size());
    benchmark::ClobberMemory();
    state.ResumeTiming();
    g_demo->app.RunFor(std::chrono::milliseconds(50));
  }
}

// --- the ratios ---------------------------------------------------------------------------

// Prints as usual and keeps each benchmark's time (the median when repeated) for the summary.
class Reporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      const std::string name = run.run_name.str();
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || (run.run_type == Run::RT_Iteration && !medians_.count(name))) {
        ns_[name] = run.GetAdjustedRealTime() * Scale(run.time_unit);
        if (median) medians_[name] = true;
      }
    }
  }

  std::optional<double> Ns(const std::string& name) const {
    const auto it = ns_.find(name);
    if (it == ns_.end()) return std::nullopt;
    return it->second;
  }

 private:
  static double Scale(benchmark::TimeUnit unit) {
    switch (unit) {
      case benchmark::kSecond: return 1e9;
      case benchmark::kMillisecond: return 1e6;
      case benchmark::kMicrosecond: return 1e3;
      default: return 1;
    }
  }
  std::map<std::string, double> ns_;
  std::map<std::string, bool> medians_;
};

void PrintSummary(const Reporter& r) {
  const auto floor = r.Ns("floor/memset+memcpy");
  std::printf("\nOne tick of the 249 x 33 control (targets: at most 2 x the floor, at least 5 x "
              "faster than cairo)\n");
  std::printf("%-14s %10s %10s %10s %12s %16s\n", "text", "tick ns", "floor ns", "cairo ns",
              "tick/floor", "cairo/tick");
  for (const char* text : kTexts) {
    const auto tick = r.Ns(std::string("tick/") + text);
    const auto cairo = r.Ns(std::string("cairo_frame/") + text);
    if (!tick) continue;
    char floor_s[32] = "-", cairo_s[32] = "-", ratio_floor[32] = "-", ratio_cairo[32] = "-";
    if (floor) {
      std::snprintf(floor_s, sizeof floor_s, "%.0f", *floor);
      std::snprintf(ratio_floor, sizeof ratio_floor, "%.2f %s", *tick / *floor,
                    *tick <= 2 * *floor ? "ok" : "MISS");
    }
    if (cairo) {
      std::snprintf(cairo_s, sizeof cairo_s, "%.0f", *cairo);
      std::snprintf(ratio_cairo, sizeof ratio_cairo, "%.1f %s", *cairo / *tick,
                    *cairo >= 5 * *tick ? "ok" : "MISS");
    }
    std::printf("%-14s %10.0f %10s %10s %12s %16s\n", (std::string("\"") + text + "\"").c_str(),
                *tick, floor_s, cairo_s, ratio_floor, ratio_cairo);
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  Demo demo;
  g_demo = &demo;

  for (const char* text : kTexts) {
    benchmark::RegisterBenchmark((std::string("tick/") + text).c_str(), Tick, text);
  }
  benchmark::RegisterBenchmark("floor/memset+memcpy", Floor);
  for (const char* text : kTexts) {
    benchmark::RegisterBenchmark((std::string("cairo_frame/") + text).c_str(), Cairo, text);
  }
  benchmark::RegisterBenchmark("painter/horizontal", Painter, &Horizontal);
  benchmark::RegisterBenchmark("painter/vertical", Painter, &Vertical);
  benchmark::RegisterBenchmark("painter/colon", Painter, &Colon);
  benchmark::RegisterBenchmark("show+clear", ShowClear);
  for (const char* text : kTexts) {
    benchmark::RegisterBenchmark((std::string("host_tick/") + text).c_str(), HostTick, text);
  }
  benchmark::RegisterBenchmark("host_tick_cold/10:30:59", HostTickCold, kTexts[0])
      ->Iterations(300);

  Reporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  PrintSummary(reporter);
  benchmark::Shutdown();

  demo.app.Unload(demo.form);
  g_demo = nullptr;
  return 0;
}
