// The clock that skips the firings that would repeat its frame shows, at every instant, what
// the clock that fires every 50 ms shows. One scripted session of the demo window runs twice on
// the headless backend, once each way, and the two are compared after every present and at
// every 50 ms of virtual time: through second, minute, hour and day roll-overs in a 12-hour
// format, both daylight-saving changes, steps of the wall clock, property writes, resizes,
// Clear and Show, clicks, and ticks whose drawing objects cannot be made.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/FormOrvanta.h"
#include "lcd/LCD.h"
#include "tests/lcd/lcd_fixture.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/host/host.h"
#include "platform/host/testing.h"
#include "platform/raster/raster.h"
#include "platform/raster/testing.h"

namespace orv::lcd_test {
namespace {

using host::Application;
using host::Clock;
using host::WallClock;
using std::chrono::hours;
using std::chrono::milliseconds;
using std::chrono::seconds;

// A zone with daylight-saving rules: CET, and CEST from the last Sunday of March at 02:00 to
// the last Sunday of October at 03:00.
constexpr char kZone[] = "CET-1CEST,M3.5.0,M10.5.0/3";

// A local time in the zone in force; is_dst picks one of the twice-shown hours.
WallClock::time_point Local(int year, int month, int day, int h, int m, int s, int ms,
                            int is_dst = -1) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  tm.tm_isdst = is_dst;
  return WallClock::from_time_t(std::mktime(&tm)) + milliseconds(ms);
}

std::string LocalText(WallClock::time_point when) {
  const std::time_t t = WallClock::to_time_t(when);
  std::tm tm{};
  localtime_r(&t, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S %Z", &tm);
  const auto ms = std::chrono::duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
  char out[96];
  std::snprintf(out, sizeof out, "%s +%03lld ms", text, static_cast<long long>(ms));
  return out;
}

std::uint64_t Hash(const raster::Surface& s) {
  std::uint64_t h = 1469598103934665603ull;
  for (raster::Pixel p : s.pixels) h = (h ^ p) * 1099511628211ull;
  return h ^ (static_cast<std::uint64_t>(s.width) << 32) ^ static_cast<std::uint64_t>(s.height);
}

// What the window showed at one compared instant.
struct Record {
  bool present;   // after a present, or at a 50 ms step
  long long ms;   // virtual time since the session began
  WallClock::time_point wall;
  std::uint64_t hash;
};

class Recorder : public backends::HeadlessBackend {
 public:
  void Present(host::WindowId id, const host::ClientPicture& pixels,
               host::PixelRect changed) override {
    HeadlessBackend::Present(id, pixels, changed);
    if (id == 1) Add(true, window(id).pixels);
  }
  void Add(bool present, const raster::Surface& pixels) {
    if (static_cast<long long>(records.size()) == capture_at) captured = pixels;
    records.push_back({present,
                       std::chrono::duration_cast<milliseconds>(Now() - begin).count(),
                       TimeOfDay(), Hash(pixels)});
  }
  Clock::time_point begin = Now();
  std::vector<Record> records;
  long long capture_at = -1;
  std::optional<raster::Surface> captured;
  std::vector<std::string> texts;  // the time text at each 50 ms step, each change once
  std::uint64_t copies = 0;        // writes into the control's pixels: about one a tick
};

// One thing the script does at an instant of virtual time (ms since the session began).
struct Action {
  long long at;
  std::function<void(Recorder&, Application&, LCD&)> run;
};

constexpr long long kSessionMs = 620'000;

// Runs `run` `early` ms before the wall clock's next whole second after `from`.
Action BeforeTheNextSecond(long long from, int early,
                           std::function<void(Recorder&, Application&, LCD&)> run) {
  return {from, [early, run](Recorder& b, Application& a, LCD& c) {
            const WallClock::time_point wall = b.TimeOfDay();
            const auto left = std::chrono::ceil<seconds>(wall + milliseconds(1)) - wall;
            a.RunUntil(b.Now() + std::chrono::duration_cast<Clock::duration>(left) -
                       milliseconds(early));
            run(b, a, c);
          }};
}

std::vector<Action> Script() {
  auto write_alignment = [](LCD::Long v) { return [v](Recorder&, Application&, LCD& c) { c.SetAlignment(v); }; };
  auto write_border = [](LCD::Long v) { return [v](Recorder&, Application&, LCD& c) { c.SetBorderStyle(v); }; };
  auto write_enabled = [](LCD::Boolean v) { return [v](Recorder&, Application&, LCD& c) { c.SetEnabled(v); }; };
  auto step_to = [](WallClock::time_point when) { return [when](Recorder& b, Application&, LCD&) { b.StepTimeOfDay(when); }; };
  auto step_by = [](WallClock::duration by) { return [by](Recorder& b, Application&, LCD&) { b.StepTimeOfDay(by); }; };
  auto call = [](const char* method) { return [method](Recorder&, Application&, LCD& c) { host::CallByName(c, method); }; };
  auto resize = [](float width_twips) {
    return [width_twips](Recorder&, Application&, LCD& c) { host::testing::Resize(c, width_twips, 495); };
  };
  auto fail_brushes = [](int n) {
    return [n](Recorder&, Application&, LCD&) { raster::testing::FailNextCreations(raster::Kind::kBrush, n); };
  };
  return {
      // From 23:58:50 on 28 March: the day, the hour, the minute and PM to AM roll over at 70 s.
      {23'457, write_alignment(1)},
      {31'113, write_border(0)},
      {37'481, write_enabled(model::kFalse)},
      {41'999, [](Recorder& b, Application&, LCD&) { b.Click(1, 60, 20); }},
      {47'333, write_alignment(2)},
      {52'777, write_border(1)},
      {52'801, write_enabled(model::kTrue)},
      {66'421, write_alignment(7)},  // no placement of its own
      {81'013, write_alignment(2)},
      // Just before summer time begins: 01:59:59 to 03:00:00.
      {90'321, step_to(Local(2026, 3, 29, 1, 59, 41, 300))},
      {130'613, step_by(-hours(1))},
      {150'071, step_by(hours(24))},
      // Just before it ends: 02:59:59 CEST to 02:00:00 CET.
      {170'555, step_to(Local(2026, 10, 25, 2, 59, 38, 650, 1))},
      {200'203, resize(4500)},
      {210'987, call("Clear")},
      {212'345, call("Show")},
      // The tick that shows a new second makes no brush of its own, so does not clear, then
      // one whose first painter makes none; and the same armed while a skip stands, so that
      // a tick of the old second meets the failure.
      BeforeTheNextSecond(230'017, 10, fail_brushes(1)),
      BeforeTheNextSecond(250'111, 10, fail_brushes(2)),
      BeforeTheNextSecond(255'123, 75, fail_brushes(1)),
      BeforeTheNextSecond(260'321, 75, fail_brushes(2)),
      {270'003, call("Clear")},
      {270'004, [](Recorder&, Application&, LCD&) { raster::testing::FailNextCreations(raster::Kind::kBitmap, 1); }},
      {271'229, call("Show")},  // no bitmap: stalled, shows nothing
      {275'517, call("Clear")},
      {276'871, call("Show")},
      // 12:59:59 PM to 01:00:00 PM.
      {300'429, step_to(Local(2026, 6, 10, 12, 59, 48, 400))},
      {320'677, resize(3000)},
      {340'913, [](Recorder& b, Application&, LCD&) { b.DoubleClick(1, 60, 20); }},
      {360'389, write_alignment(0)},
      {400'733, step_by(-hours(1))},
      {431'007, step_by(hours(24))},
      {455'555, write_alignment(1)},
      {470'019, call("Clear")},
      {470'577, resize(3735)},
      {471'049, call("Show")},
      {500'999, step_by(milliseconds(-1500))},
      {530'011, write_border(0)},
      {560'123, write_alignment(2)},
  };
}

// Runs the session one way; with capture_at, keeps the window's pixels at that record.
Recorder RunSession(Application::Firings firings, long long capture_at = -1) {
  Recorder backend;
  backend.capture_at = capture_at;
  backend.SetTimeOfDay(Local(2026, 3, 28, 23, 58, 50, 0));
  Application app(backend, ProjectOrvanta());
  app.SetFirings(firings);
  app.LoadStartup();
  auto& lcd = static_cast<LCD&>(app.Forms()[0]->Controls("LCD1"));
  const std::vector<Action> script = Script();
  std::size_t next = 0;
  std::uint64_t shown_version = ~0ull;
  std::uint64_t shown_hash = 0;
  const raster::Surface* control = nullptr;
  std::uint64_t control_version = 0;
  for (long long t = 50; t <= kSessionMs; t += 50) {
    for (; next < script.size() && script[next].at <= t; ++next) {
      app.RunUntil(backend.begin + milliseconds(script[next].at));
      script[next].run(backend, app, lcd);
    }
    app.RunUntil(backend.begin + milliseconds(t));
    const raster::Surface* now_control = raster::SurfaceOf(lcd.hDC());
    if (now_control != control) control_version = 0;
    backend.copies += now_control->version - control_version;
    control = now_control;
    control_version = now_control->version;
    const std::string text = host::FormatTimeOfDay(backend.TimeOfDay());
    if (backend.texts.empty() || backend.texts.back() != text) backend.texts.push_back(text);
    const raster::Surface& shown = backend.window(1).pixels;
    if (shown.version != shown_version || static_cast<long long>(backend.records.size()) == capture_at) {
      backend.Add(false, shown);
      shown_version = shown.version;
      shown_hash = backend.records.back().hash;
    } else {
      backend.records.push_back({false, t, backend.TimeOfDay(), shown_hash});
    }
  }
  host::CallByName(lcd, "Clear");
  raster::testing::ResetFailures();
  return backend;
}

std::string Describe(const Record& r) {
  return (r.present ? std::string("the present at ") : std::string("the 50 ms step at ")) +
         std::to_string(r.ms / 1000) + "." + std::to_string(1000 + r.ms % 1000).substr(1) +
         " s of virtual time (wall clock " + LocalText(r.wall) + ")";
}

class DifferenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir_template[] = "/tmp/orvanta-locale-XXXXXX";
    const char* dir = ::mkdtemp(dir_template);
    ASSERT_NE(dir, nullptr);
    dir_ = dir;
    const std::string command =
        "localedef -i en_US -f UTF-8 " + dir_ + "/en_US.UTF-8 >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0 || !std::filesystem::exists(dir_ + "/en_US.UTF-8")) {
      GTEST_SKIP() << "localedef cannot generate en_US.UTF-8 here: no 12-hour format to run in";
    }
    locale_ = std::make_unique<ScopedLocale>("en_US.UTF-8", dir_);
    if (const char* tz = std::getenv("TZ")) saved_tz_ = tz;
    ::setenv("TZ", kZone, 1);
    ::tzset();
  }
  void TearDown() override {
    if (saved_tz_) {
      ::setenv("TZ", saved_tz_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
    locale_.reset();
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
    raster::testing::ResetFailures();
    EXPECT_EQ(raster::LiveObjects(), 0);
  }
  std::string dir_;
  std::unique_ptr<ScopedLocale> locale_;
  std::optional<std::string> saved_tz_;
};

TEST_F(DifferenceTest, SkippingRepeatedFramesShowsWhatFiringEveryTimeShowsAtEveryInstant) {
  const Recorder every = RunSession(Application::Firings::kEvery);
  const Recorder skipping = RunSession(Application::Firings::kSkipRepeats);

  // The session passes what it is meant to pass, shown one after the other.
  ASSERT_GE(every.records.back().ms, 600'000);
  const std::pair<const char*, const char*> roll_overs[] = {
      {"11:59:59 PM", "12:00:00 AM"},  // day, hour, minute, PM to AM
      {"01:59:59 AM", "03:00:00 AM"},  // summer time begins
      {"02:59:59 AM", "02:00:00 AM"},  // and ends
      {"12:59:59 PM", "01:00:00 PM"},
  };
  for (const auto& [before, after] : roll_overs) {
    bool seen = false;
    for (std::size_t i = 1; i < every.texts.size(); ++i) {
      seen = seen || (every.texts[i - 1] == before && every.texts[i] == after);
    }
    EXPECT_TRUE(seen) << "the session never went from " << before << " to " << after;
  }

  EXPECT_LT(skipping.copies * 5, every.copies) << "the skipping clock did not leave out its repeats";

  const std::size_t n = std::min(every.records.size(), skipping.records.size());
  std::size_t first = n;
  for (std::size_t i = 0; i < n; ++i) {
    const Record& a = every.records[i];
    const Record& b = skipping.records[i];
    if (a.present != b.present || a.ms != b.ms || a.hash != b.hash) {
      first = i;
      break;
    }
  }
  if (first == n && every.records.size() == skipping.records.size()) {
    // Both ran through what the session is for: presents every second, on the whole.
    int presents = 0;
    for (const Record& r : every.records) presents += r.present ? 1 : 0;
    EXPECT_GE(presents, 600) << "the window changed too seldom for the session to show much";
    return;
  }
  if (first == n) {
    const Record& extra = every.records.size() > n ? every.records[n] : skipping.records[n];
    FAIL() << (every.records.size() > n ? "firing every time" : "skipping") << " has "
           << Describe(extra) << " that the other has not";
  }
  const Record& a = every.records[first];
  const Record& b = skipping.records[first];
  if (a.present != b.present || a.ms != b.ms) {
    FAIL() << "the windows part at record " << first << ": firing every time has "
           << Describe(a) << ", skipping has " << Describe(b);
  }
  // The same instant, different pixels: run both again to that record and find the pixel.
  const Recorder every_again = RunSession(Application::Firings::kEvery, static_cast<long long>(first));
  const Recorder skipping_again =
      RunSession(Application::Firings::kSkipRepeats, static_cast<long long>(first));
  ASSERT_TRUE(every_again.captured && skipping_again.captured);
  const raster::Surface& pa = *every_again.captured;
  const raster::Surface& pb = *skipping_again.captured;
  for (int y = 0; y < std::min(pa.height, pb.height); ++y) {
    for (int x = 0; x < std::min(pa.width, pb.width); ++x) {
      if (pa.at(x, y) != pb.at(x, y)) {
        char pixels[64];
        std::snprintf(pixels, sizeof pixels, "0x%06X firing every time, 0x%06X skipping",
                      pa.at(x, y), pb.at(x, y));
        FAIL() << "the windows differ first at " << Describe(a) << ", pixel (" << x << ", " << y
               << "): " << pixels;
      }
    }
  }
  FAIL() << "the windows differ first at " << Describe(a) << " in size: " << pa.width << " x "
         << pa.height << " firing every time, " << pb.width << " x " << pb.height << " skipping";
}

}  // namespace
}  // namespace orv::lcd_test
