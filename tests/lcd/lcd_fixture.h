#pragma once
// Shared by the clock's tests: a headless window that holds one LCD built from a definition
// the test chooses, an independent drawing of the seven-segment glyphs from coordinate
// tables, and pixel comparisons that say where they differ. lcd/testing.h is the way in to
// the control's private members.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lcd/LCD.h"
#include "lcd/testing.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/host/host.h"
#include "platform/host/control_site.h"
#include "platform/host/form_site.h"
#include "platform/host/testing.h"
#include "platform/raster/ModuleLCDComponent.h"
#include "platform/raster/raster.h"
#include "platform/raster/testing.h"

namespace orv {

namespace lcd_test {

using Access = LCDTestAccess;
using raster::Pixel;
using raster::Surface;

inline constexpr Pixel kBlack = 0x000000;
inline constexpr Pixel kBack = 0x80B800;   // red 128, green 184, blue 0
inline constexpr Pixel kGrey = 0x737373;
inline constexpr Pixel kWhite = 0xFFFFFF;
inline constexpr Pixel kFormBack = 0xF0F0F0;  // the window's button-face background

// --- pixel sets and images ---------------------------------------------------------------

using Point = std::pair<int, int>;  // (x, y)
using PixelSet = std::set<Point>;

// Every pixel that is not `background`.
inline PixelSet Painted(const Surface& s, Pixel background) {
  PixelSet out;
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      if (s.at(x, y) != background) out.insert({x, y});
    }
  }
  return out;
}

inline std::string Show(const PixelSet& set, std::size_t limit = 12) {
  std::ostringstream out;
  out << set.size() << " pixels {";
  std::size_t n = 0;
  for (const auto& [x, y] : set) {
    if (n++ == limit) {
      out << " ...";
      break;
    }
    out << " (" << x << "," << y << ")";
  }
  out << " }";
  return out.str();
}

inline Surface Blank(int width, int height, Pixel fill) {
  Surface s;
  s.width = width;
  s.height = height;
  s.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill);
  return s;
}

inline void Put(Surface& s, int x, int y, Pixel p) {
  if (x < 0 || y < 0 || x >= s.width || y >= s.height) return;
  s.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(s.width) +
           static_cast<std::size_t>(x)] = p;
}

inline void Ink(Surface& s, const PixelSet& set, Pixel p = kBlack) {
  for (const auto& [x, y] : set) Put(s, x, y, p);
}

inline Surface Crop(const Surface& s, int left, int top, int width, int height) {
  Surface out = Blank(width, height, 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Put(out, x, y, s.at(left + x, top + y));
  }
  return out;
}

inline std::string Hex(Pixel p) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", p);
  return buf;
}

// Pixel for pixel; on a difference, how many pixels differ and the first few of them.
inline ::testing::AssertionResult SameImage(const Surface& actual, const Surface& expected) {
  if (actual.width != expected.width || actual.height != expected.height) {
    return ::testing::AssertionFailure()
           << "expected " << expected.width << " x " << expected.height << ", got "
           << actual.width << " x " << actual.height;
  }
  std::ostringstream first;
  int bad = 0;
  for (int y = 0; y < actual.height; ++y) {
    for (int x = 0; x < actual.width; ++x) {
      if (actual.at(x, y) == expected.at(x, y)) continue;
      if (bad++ < 6) {
        first << "\n  at (" << x << ", " << y << "): expected " << Hex(expected.at(x, y))
              << ", got " << Hex(actual.at(x, y));
      }
    }
  }
  if (bad == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << bad << " pixels differ" << first.str();
}

// --- reference glyphs --------------------------------------------------------------------
// Drawn from the pixel tables of the bars and dots, independently of the control's code.
// Segments use the usual letters: a top, b upper right, c lower right, d bottom, e lower
// left, f upper left, g middle.

// An 11 x 3 bar with pointed ends, from its reference point.
inline PixelSet HorizontalBar(int x, int y) {
  PixelSet s;
  for (int c = x + 1; c <= x + 9; ++c) {
    s.insert({c, y});
    s.insert({c, y + 2});
  }
  for (int c = x; c <= x + 10; ++c) s.insert({c, y + 1});
  return s;
}

// A 3 x 9 bar with pointed ends.
inline PixelSet VerticalBar(int x, int y) {
  PixelSet s{{x + 1, y}, {x + 1, y + 8}};
  for (int r = y + 1; r <= y + 7; ++r) {
    for (int c = x; c <= x + 2; ++c) s.insert({c, r});
  }
  return s;
}

inline PixelSet Square3(int right, int top) {
  PixelSet s;
  for (int r = top; r < top + 3; ++r) {
    for (int c = right - 2; c <= right; ++c) s.insert({c, r});
  }
  return s;
}

inline PixelSet ColonDots(int x, int y) {
  PixelSet s = Square3(x, y + 6);
  s.merge(Square3(x, y + 14));
  return s;
}

// One segment of the digit whose reference point is (x, y).
inline PixelSet SegmentAt(char segment, int x, int y) {
  switch (segment) {
    case 'a': return HorizontalBar(x, y);
    case 'g': return HorizontalBar(x, y + 10);
    case 'd': return HorizontalBar(x, y + 20);
    case 'f': return VerticalBar(x - 2, y + 2);
    case 'b': return VerticalBar(x + 10, y + 2);
    case 'e': return VerticalBar(x - 2, y + 12);
    case 'c': return VerticalBar(x + 10, y + 12);
    default: return {};
  }
}

inline std::string_view SegmentsOfDigit(char digit) {
  switch (digit) {
    case '0': return "abcdef";
    case '1': return "bc";
    case '2': return "abdeg";
    case '3': return "abcdg";
    case '4': return "bcfg";
    case '5': return "acdfg";
    case '6': return "acdefg";
    case '7': return "abc";
    case '8': return "abcdefg";
    case '9': return "abcdfg";
    default: return "";
  }
}

// A character cell of a frame: its reference x and what it shows, as segment letters or ":".
struct Cell {
  int x;
  std::string shows;
};

// Cells for an ASCII text at the given x positions (a character that is neither a digit nor
// ":" shows nothing).
inline std::vector<Cell> Cells(std::string_view text, std::vector<int> xs) {
  std::vector<Cell> out;
  for (std::size_t i = 0; i < text.size() && i < xs.size(); ++i) {
    out.push_back({xs[i], text[i] == ':' ? std::string(":") : std::string(SegmentsOfDigit(text[i]))});
  }
  return out;
}

inline constexpr int kGlyphTop = 3;

inline PixelSet CellPixels(const Cell& cell) {
  if (cell.shows == ":") return ColonDots(cell.x, kGlyphTop);
  PixelSet s;
  for (char segment : cell.shows) s.merge(SegmentAt(segment, cell.x, kGlyphTop));
  return s;
}

// The off-screen picture a tick leaves in its width x height block: BackColor with the cells'
// segments in black.
inline Surface Frame(int width, int height, const std::vector<Cell>& cells, Pixel back = kBack) {
  Surface s = Blank(width, height, back);
  for (const Cell& c : cells) Ink(s, CellPixels(c));
  return s;
}

// The control's own pixels after the frame was copied to (2, 2); the rest shows BackColor.
inline Surface ControlShowing(int width, int height, const Surface& frame, Pixel back = kBack) {
  Surface s = Blank(width, height, back);
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) Put(s, x + 2, y + 2, frame.at(x, y));
  }
  return s;
}

// The composed control: two outline rings (when shown) around `interior`, which fills the
// rest from (2, 2).
inline Surface Bordered(int width, int height, bool outlines, const Surface& interior,
                        Pixel back = kBack) {
  Surface s = ControlShowing(width, height, interior, back);
  if (!outlines) {
    for (int x = 0; x < width; ++x) {
      for (int y : {0, 1, height - 2, height - 1}) Put(s, x, y, back);
    }
    for (int y = 0; y < height; ++y) {
      for (int x : {0, 1, width - 2, width - 1}) Put(s, x, y, back);
    }
    return s;
  }
  for (int ring = 1; ring >= 0; --ring) {
    const Pixel p = ring == 0 ? kGrey : kWhite;
    const int l = ring, t = ring, r = width - 1 - ring, b = height - 1 - ring;
    for (int x = l; x <= r; ++x) {
      Put(s, x, t, p);
      Put(s, x, b, p);
    }
    for (int y = t; y <= b; ++y) {
      Put(s, l, y, p);
      Put(s, r, y, p);
    }
  }
  return s;
}

// --- the host ------------------------------------------------------------------------------

// Sets LC_ALL (and optionally LOCPATH) for an Application about to be created, and puts the
// environment and the process locale back afterwards.
class ScopedLocale {
 public:
  ScopedLocale(const std::string& lc_all, const std::string& locpath = "") {
    Save("LC_ALL", saved_lc_all_);
    Save("LOCPATH", saved_locpath_);
    const char* current = std::setlocale(LC_ALL, nullptr);
    saved_locale_ = current != nullptr ? current : "C";
    ::setenv("LC_ALL", lc_all.c_str(), 1);
    if (locpath.empty()) {
      ::unsetenv("LOCPATH");
    } else {
      ::setenv("LOCPATH", locpath.c_str(), 1);
    }
  }
  ~ScopedLocale() {
    Restore("LC_ALL", saved_lc_all_);
    Restore("LOCPATH", saved_locpath_);
    std::setlocale(LC_ALL, saved_locale_.c_str());
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;

 private:
  static void Save(const char* name, std::optional<std::string>& into) {
    if (const char* v = std::getenv(name)) into = v;
  }
  static void Restore(const char* name, const std::optional<std::string>& value) {
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  std::optional<std::string> saved_lc_all_, saved_locpath_;
  std::string saved_locale_;
};

// A window that handles whatever the test binds ("LCD1_Click", ...), and does nothing on
// load or unload: the test starts and stops the clock itself.
class TestForm : public host::Form {
 public:
  void On(std::string handler, std::function<void()> fn) { Bind(std::move(handler), std::move(fn)); }
};

// Where LCD1 sits in the test window and what its definition stores, in twips. `properties`
// is the JSON array of stored entries, or empty for an instance without any (a new one).
struct Placement {
  int left = 120, top = 120, width = 3735, height = 495;
  std::string properties =
      R"([{"Key":"_extentx","Type":"int32","Value":6588},{"Key":"_extenty","Type":"int32","Value":873}])";
  int client_width = 6000, client_height = 1680;
};

inline std::string WindowDefinition(const Placement& p) {
  std::string json = R"({"Form":"TestForm","Caption":"Test","ClientLeft":45,"ClientTop":330,)";
  json += "\"ClientWidth\":" + std::to_string(p.client_width) +
          ",\"ClientHeight\":" + std::to_string(p.client_height) +
          R"(,"Controls":[{"Name":"LCD1","Class":"ProjectOrvanta.LCD",)";
  json += "\"Left\":" + std::to_string(p.left) + ",\"Top\":" + std::to_string(p.top) +
          ",\"Width\":" + std::to_string(p.width) + ",\"Height\":" + std::to_string(p.height);
  if (!p.properties.empty()) json += ",\"Properties\":" + p.properties;
  json += "}]}";
  return json;
}

// A stored-property entry as the window definition spells it.
inline std::string Entry(const std::string& key, const std::string& type, const std::string& value) {
  return R"({"Key":")" + key + R"(","Type":")" + type + R"(","Value":)" + value + "}";
}

// One headless window holding LCD1. Every test must leave no drawing object behind and no
// fault or failure pending for the next.
class LcdTest : public ::testing::Test {
 protected:
  void TearDown() override {
    Close();
    host::testing::ResetFaults();
    raster::testing::ResetFailures();
    raster::ResetSystemColors();
    EXPECT_EQ(raster::LiveObjects(), 0)
        << "leaked: " << raster::LiveObjects(raster::Kind::kContext) << " contexts, "
        << raster::LiveObjects(raster::Kind::kBitmap) << " bitmaps, "
        << raster::LiveObjects(raster::Kind::kBrush) << " brushes";
  }

  // Creates the window from its definition; LCD1 is initialised, reads its properties and is
  // sized. The clock stays stopped.
  void Load(const Placement& p = {}) {
    definition_ = WindowDefinition(p);
    host::Project project;
    project.name = "Orvanta";
    project.startup_form = "TestForm";
    project.forms.push_back(
        {"TestForm", definition_, [] { return std::make_unique<TestForm>(); }});
    project.controls.push_back(LCD::Class());
    Start(std::move(project));
  }

  void Start(host::Project project) {
    if (!locale_) locale_ = std::make_unique<ScopedLocale>("C");
    backend_ = std::make_unique<backends::HeadlessBackend>(metrics_);
    app_ = std::make_unique<host::Application>(*backend_, std::move(project));
    form_ = &app_->LoadStartup();
    lcd_ = &static_cast<LCD&>(form_->Controls("LCD1"));
  }

  // Destroys the window and the application (the control gets no Clear).
  void Close() {
    app_.reset();
    form_ = nullptr;
    lcd_ = nullptr;
    backend_.reset();
    locale_.reset();
  }

  LCD& lcd() { return *lcd_; }
  TestForm& form() { return static_cast<TestForm&>(*form_); }
  host::Application& app() { return *app_; }
  backends::HeadlessBackend& backend() { return *backend_; }
  host::ControlSite& site() { return *lcd_->site(); }

  // The control's own pixels, and the off-screen surface (nullptr without one).
  const Surface& ControlPixels() { return *site().surface; }
  const Surface* Offscreen() { return raster::SurfaceOf(Access::hMemDC(lcd())); }

  // One tick showing `text` as the time of day.
  void TickShowing(const std::string& text) {
    host::testing::SetTimeText(lcd(), text);
    Access::Tick(lcd());
  }

  // The composed client area, composed afresh.
  Surface Window() {
    app_->RunFor(host::Clock::duration::zero());
    return app_->WindowPixels(*form_).Copy();
  }

  // LCD1's block of the composed window.
  Surface ControlOnWindow() {
    const Surface& w = Window();
    return Crop(w, site().left, site().top, site().width, site().height);
  }

  host::ScreenMetrics metrics_;
  std::unique_ptr<ScopedLocale> locale_;
  std::string definition_;
  std::unique_ptr<backends::HeadlessBackend> backend_;
  std::unique_ptr<host::Application> app_;
  host::Form* form_ = nullptr;
  LCD* lcd_ = nullptr;
};

}  // namespace lcd_test
}  // namespace orv
