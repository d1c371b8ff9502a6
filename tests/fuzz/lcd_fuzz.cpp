// The clock's painters and its tick at arbitrary reference points, sizes, alignments, texts
// and injected failures, on a real host with the headless backend. The painters paint exactly
// their shape clipped to the surface, or fail exactly where a 16-bit sum overflows; the tick
// places its digit by the 16-bit rules at any width, lets nothing escape, keeps no brush, and
// never touches the control's border; Show and Clear
// keep the run state's rules; and once the window is gone no drawing object is left.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fuzzer/FuzzedDataProvider.h>

#include "lcd/LCD.h"
#include "lcd/testing.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/host/host.h"
#include "platform/host/testing.h"
#include "platform/model/failure.h"
#include "platform/raster/ModuleLCDComponent.h"
#include "platform/raster/raster.h"
#include "platform/raster/testing.h"

namespace {

using namespace ModuleLCDComponent;
using orv::LCD;
using orv::LCDTestAccess;
using orv::raster::Kind;
namespace host = orv::host;

[[noreturn]] void Finding(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "finding: %s %s\n", what, detail.c_str());
  std::abort();
}

constexpr std::string_view kForm = R"({
  "Form": "FuzzForm", "Caption": "Fuzz", "ClientLeft": 0, "ClientTop": 0,
  "ClientWidth": 3975, "ClientHeight": 1680,
  "Controls": [{"Name": "LCD1", "Class": "ProjectOrvanta.LCD", "Left": 120, "Top": 120,
                "Width": 3735, "Height": 495}]
})";

host::Project FuzzProject() {
  host::Project p;
  p.name = "Fuzz";
  p.startup_form = "FuzzForm";
  p.forms.push_back({"FuzzForm", kForm, [] { return std::make_unique<host::Form>(); }});
  p.controls.push_back(LCD::Class("ProjectOrvanta.LCD"));
  return p;
}

using Pixels = std::set<std::pair<int, int>>;

void Block(Pixels& out, int x0, int y0, int x1, int y1) {  // inclusive
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) out.insert({x, y});
}

// What each painter paints at (x, y), and whether it fails, as the drawing rules give them.
struct Expected {
  Pixels pixels;
  bool fails = false;
};

Expected ExpectedPaint(int painter, int x, int y) {
  Expected e;
  if (painter == 0) {
    if (x > 32757 || y > 32764) return {{}, true};
    Block(e.pixels, x + 1, y, x + 9, y + 2);
    e.pixels.insert({x, y + 1});
    e.pixels.insert({x + 10, y + 1});
  } else if (painter == 1) {
    if (x > 32764 || y > 32759) return {{}, true};
    Block(e.pixels, x, y + 1, x + 2, y + 7);
    e.pixels.insert({x + 1, y});
    e.pixels.insert({x + 1, y + 8});
  } else {
    if (x < -32766 || x > 32766 || y > 32758) return {{}, true};
    Block(e.pixels, x - 2, y + 6, x, y + 8);
    if (y >= 32751) return {e.pixels, true};
    Block(e.pixels, x - 2, y + 14, x, y + 16);
  }
  return e;
}

// Surfaces wide or tall enough that a painter near the 16-bit limits still lands inside.
constexpr std::pair<int, int> kPaintSurfaces[] = {{1, 1}, {20, 30}, {249, 33}, {32768, 3}, {3, 32768}};

void CheckPainter(LCD& lcd, FuzzedDataProvider& in) {
  const int painter = in.ConsumeIntegralInRange<int>(0, 2);
  const auto x = in.ConsumeIntegral<LCD::Integer>();
  const auto y = in.ConsumeIntegral<LCD::Integer>();
  // The long thin surfaces cost a thousand times more to check; one painter in eight gets one.
  const auto [w, h] = in.ConsumeIntegralInRange<int>(0, 7) == 0 ? in.PickValueInArray(kPaintSurfaces)
                                                                : kPaintSurfaces[in.ConsumeIntegralInRange<int>(0, 2)];
  const bool no_brush = in.ConsumeIntegralInRange<int>(0, 7) == 0;

  const Handle dc = CreateCompatibleDC(0);
  const Handle bitmap = CreateCompatibleBitmap(dc, w, h);
  const Handle old = SelectObject(dc, bitmap);
  const Handle white = CreateSolidBrush(0x00FFFFFF);
  RECT all;
  SetRect(all, 0, 0, w, h);
  FillRect(dc, all, white);
  DeleteObject(white);

  const int brushes = orv::raster::LiveObjects(Kind::kBrush);
  const LCD::Long held = LCDTestAccess::hMemDC(lcd);
  LCDTestAccess::hMemDC(lcd) = dc;
  if (no_brush) orv::raster::testing::FailNextCreations(Kind::kBrush, 1);
  bool failed = false;
  try {
    if (painter == 0) LCDTestAccess::DrawHorizontalSegment(lcd, x, y);
    if (painter == 1) LCDTestAccess::DrawVerticalSegment(lcd, x, y);
    if (painter == 2) LCDTestAccess::DrawColon(lcd, x, y);
  } catch (const orv::model::Failure& f) {
    failed = true;
    if (f.number() != orv::model::ErrorNumber::kOverflow) Finding("a painter failed with no overflow");
  }
  LCDTestAccess::hMemDC(lcd) = held;
  orv::raster::testing::ResetFailures();

  const std::string where = "painter " + std::to_string(painter) + " at (" + std::to_string(x) +
                            ", " + std::to_string(y) + ") on " + std::to_string(w) + "x" + std::to_string(h);
  if (orv::raster::LiveObjects(Kind::kBrush) != brushes) Finding("a painter kept its brush", where);
  Expected want = no_brush ? Expected{} : ExpectedPaint(painter, x, y);
  if (failed != want.fails) Finding(failed ? "a painter failed where nothing overflows" : "a painter did not fail", where);

  // Every pixel of the shape that lies on the surface is black, and no other pixel is.
  const orv::raster::Surface& s = *orv::raster::SurfaceOf(dc);
  std::size_t inside = 0;
  for (const auto& [px, py] : want.pixels) {
    if (px < 0 || py < 0 || px >= s.width || py >= s.height) continue;
    ++inside;
    if (s.at(px, py) != 0) {
      Finding("a painter missed a pixel of its shape",
              where + " pixel (" + std::to_string(px) + ", " + std::to_string(py) + ")");
    }
  }
  const auto black = static_cast<std::size_t>(std::count(s.pixels.begin(), s.pixels.end(), 0u));
  if (black != inside) {
    Finding("a painter painted outside its shape", where + ": " + std::to_string(black) +
                                                        " pixels painted, expected " + std::to_string(inside));
  }
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

float FuzzSize(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 5)) {
    case 0: {
      // Any float the host might report, but none that makes a surface of hundreds of
      // megabytes: those are valid, only slow to fill.
      const auto bits = in.ConsumeIntegral<std::uint32_t>();
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return std::fabs(f) > 1e5f || std::fabs(f) < 1e3f || !std::isfinite(f) ? f : f / 64.0f;
    }
    case 1: return in.PickValueInArray({32767.0f, 32768.0f, 32771.5f, 65536.0f, -1.0f, 100.5f, 101.5f, 4.0f, 3.5f});
    default: return static_cast<float>(in.ConsumeIntegralInRange<int>(0, 400)) / 2.0f;
  }
}

constexpr const char* kMembers[] = {
    "ScaleWidth", "ScaleHeight", "hDC", "BackColor", "Height", "Enabled", "Cls", "TimeText",
    "TwipsPerPixelY", "TimerLCD.Enabled", "ShapeBorder(0).BorderStyle", "ShapeBorder(1).Width",
    "ShapeBorder(0).Height", "PropertyChanged"};

void InjectFaults(LCD& lcd, FuzzedDataProvider& in) {
  const int n = in.ConsumeIntegralInRange<int>(0, 2);
  for (int i = 0; i < n; ++i) {
    host::testing::FailMember(lcd, in.PickValueInArray(kMembers), in.ConsumeIntegralInRange<int>(1, 3),
                              orv::model::ErrorNumber::kInvalidProcedureCall,
                              in.ConsumeIntegralInRange<int>(0, 3));
  }
  if (in.ConsumeBool()) {
    orv::raster::testing::FailNextCreations(static_cast<Kind>(in.ConsumeIntegralInRange<int>(0, 2)),
                                            in.ConsumeIntegralInRange<int>(0, 3));
  }
}

void ClearFaults() {
  host::testing::ResetFaults();
  orv::raster::testing::ResetFailures();
}

// The run state's rules: a running timer has its surface, a bitmap has its context.
void CheckRunState(LCD& lcd) {
  const bool running = lcd.TimerNamed("TimerLCD").Enabled() != orv::model::kFalse;
  if (running && (LCDTestAccess::hMemDC(lcd) == 0 || LCDTestAccess::hBitmap(lcd) == 0)) {
    Finding("the timer runs without a surface");
  }
  if (LCDTestAccess::hBitmap(lcd) != 0 && LCDTestAccess::hMemDC(lcd) == 0) Finding("a bitmap without a context");
}

// The control's top two rows and left two columns, which the frame copy must never reach.
std::vector<orv::raster::Pixel> Border(const orv::raster::Surface& s) {
  std::vector<orv::raster::Pixel> out;
  for (int y = 0; y < std::min(s.height, 2); ++y)
    for (int x = 0; x < s.width; ++x) out.push_back(s.at(x, y));
  for (int y = 2; y < s.height; ++y)
    for (int x = 0; x < std::min(s.width, 2); ++x) out.push_back(s.at(x, y));
  return out;
}

void CheckTick(LCD& lcd, FuzzedDataProvider& in) {
  if (in.ConsumeBool()) {
    host::testing::SetTimeText(lcd, in.ConsumeRandomLengthString(80));
  } else {
    host::testing::SetTimeText(lcd, std::nullopt);
  }
  if (in.ConsumeBool()) host::testing::SetScaleSize(lcd, FuzzSize(in), FuzzSize(in));
  if (in.ConsumeBool()) LCDTestAccess::Alignment(lcd) = in.ConsumeIntegral<std::int32_t>();
  const orv::raster::Surface& visible = *orv::raster::SurfaceOf(lcd.hDC());
  const auto border = Border(visible);
  const int contexts = orv::raster::LiveObjects(Kind::kContext);
  const int bitmaps = orv::raster::LiveObjects(Kind::kBitmap);
  InjectFaults(lcd, in);
  try {
    LCDTestAccess::Tick(lcd);
  } catch (const std::exception& e) {
    Finding("the tick let a failure escape:", e.what());
  }
  ClearFaults();
  if (orv::raster::LiveObjects(Kind::kBrush) != 0) Finding("the tick kept a brush");
  if (orv::raster::LiveObjects(Kind::kContext) != contexts || orv::raster::LiveObjects(Kind::kBitmap) != bitmaps) {
    Finding("the tick made or freed a context or bitmap");
  }
  if (Border(*orv::raster::SurfaceOf(lcd.hDC())) != border) Finding("the tick drew on the control's border");
}

// Where the tick puts an "8" for a width and an alignment, by the placement rules: a result
// out of the 16- or 32-bit range leaves x at the measured width, 18.
std::optional<int> Rounded(double v, double lo, double hi) {
  if (!std::isfinite(v)) return std::nullopt;
  const double r = std::nearbyint(v);
  if (r < lo || r > hi) return std::nullopt;
  return static_cast<int>(r);
}

int PlacedX(float scale_width, std::int32_t alignment) {
  constexpr int kWidth = 18;
  if (alignment == 0) return 7;
  if (alignment == 1) return Rounded(static_cast<double>(scale_width) - kWidth, -32768, 32767).value_or(kWidth);
  if (alignment == 2) {
    const auto sum = Rounded(static_cast<double>(scale_width) - kWidth + 8, INT32_MIN, INT32_MAX);
    if (!sum) return kWidth;
    const int half = *sum / 2;
    return half >= -32768 && half <= 32767 ? half : kWidth;
  }
  return kWidth;
}

// One tick drawing "8" paints exactly its seven segments at the place the rules give, each
// segment whose reference point leaves the 16-bit range left out.
void CheckPlacement(LCD& lcd, FuzzedDataProvider& in) {
  if (LCDTestAccess::hBitmap(lcd) == 0) return;
  const float width = in.ConsumeBool() ? FuzzSize(in)
                                       : static_cast<float>(in.ConsumeIntegralInRange<int>(32700, 32800));
  const std::int32_t alignment = in.ConsumeBool() ? in.ConsumeIntegralInRange<int>(0, 2)
                                                  : in.ConsumeIntegral<std::int32_t>();
  host::testing::SetTimeText(lcd, "8");
  host::testing::SetScaleSize(lcd, width, 33);
  LCDTestAccess::Alignment(lcd) = alignment;

  const Handle dc = LCDTestAccess::hMemDC(lcd);
  const orv::raster::Surface& s = *orv::raster::SurfaceOf(dc);
  const Handle white = CreateSolidBrush(0x00FFFFFF);
  RECT all;
  SetRect(all, 0, 0, s.width, s.height);
  FillRect(dc, all, white);
  DeleteObject(white);
  LCDTestAccess::Tick(lcd);

  constexpr struct { int painter, dx, dy; } kEight[] = {
      {0, 0, 0}, {1, -2, 2}, {1, 10, 2}, {0, 0, 10}, {1, -2, 12}, {1, 10, 12}, {0, 0, 20}};
  const int x = PlacedX(width, alignment);
  Pixels want;
  for (const auto& seg : kEight) {
    const int sx = x + seg.dx, sy = 3 + seg.dy;
    if (sx < -32768 || sx > 32767) continue;
    const Expected e = ExpectedPaint(seg.painter, sx, sy);
    want.insert(e.pixels.begin(), e.pixels.end());
  }
  std::size_t inside = 0;
  for (const auto& [px, py] : want) {
    if (px < 0 || py < 0 || px >= s.width || py >= s.height) continue;
    ++inside;
    if (s.at(px, py) != 0) Finding("the tick missed a pixel of its 8", "at x " + std::to_string(x));
  }
  const auto black = static_cast<std::size_t>(std::count(s.pixels.begin(), s.pixels.end(), 0u));
  if (black != inside) {
    Finding("the tick painted other pixels than its 8", "width " + std::to_string(width) + ", alignment " +
                                                            std::to_string(alignment) + ", x " + std::to_string(x));
  }
}

void ShowOrClear(LCD& lcd, FuzzedDataProvider& in) {
  const bool show = in.ConsumeBool();
  if (in.ConsumeBool()) host::testing::SetScaleSize(lcd, FuzzSize(in), FuzzSize(in));
  InjectFaults(lcd, in);
  try {
    if (show) {
      lcd.Show();
    } else {
      lcd.Clear();
    }
  } catch (const orv::model::Failure&) {
    // The first failing member ends the method; the state rules still hold.
  }
  ClearFaults();
  CheckRunState(lcd);
}

void Stop(LCD& lcd) {
  lcd.Clear();
  if (LCDTestAccess::hMemDC(lcd) != 0 || LCDTestAccess::hBitmap(lcd) != 0) Finding("Clear left a handle");
  if (orv::raster::LiveObjects() != 0) Finding("Clear left drawing objects");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // The tick splits its text into characters by the locale's encoding.
  setenv("LC_ALL", in.ConsumeBool() ? "C.UTF-8" : "C", 1);
  {
    orv::backends::HeadlessBackend backend;
    host::Application app(backend, FuzzProject());
    host::Form& form = app.LoadStartup();
    auto& lcd = static_cast<LCD&>(form.Controls("LCD1"));
    for (int step = 0; step < 24 && in.remaining_bytes() > 0; ++step) {
      switch (in.ConsumeIntegralInRange<int>(0, 6)) {
        case 0: CheckPainter(lcd, in); break;
        case 6: CheckPlacement(lcd, in); break;
        case 1: CheckTick(lcd, in); break;
        case 2: ShowOrClear(lcd, in); break;
        case 3:
          try {
            // Up to some thousand pixels wide, and now and then at the 16-bit edge. The height
            // matters only for a moment: the control takes 33 pixels again at once.
            const bool edge = in.ConsumeIntegralInRange<int>(0, 15) == 0;
            const float width = edge ? in.PickValueInArray({491505.0f, 491520.0f, 491535.0f, -15.0f, 7.0f})
                                     : static_cast<float>(in.ConsumeIntegralInRange<int>(-1000, 20000));
            const float height = edge || in.ConsumeBool()
                                     ? 495.0f
                                     : static_cast<float>(in.ConsumeIntegralInRange<int>(-100, 1000));
            host::testing::Resize(lcd, width, height);
          } catch (const orv::model::Failure&) {
            // A size the host cannot give: the control keeps its surface.
          }
          break;
        case 4: app.RunFor(std::chrono::milliseconds(in.ConsumeIntegralInRange<int>(0, 400))); break;
        default: Stop(lcd); break;
      }
    }
    Stop(lcd);
  }
  if (orv::raster::LiveObjects() != 0) Finding("drawing objects left once the window is gone");
  return 0;
}
