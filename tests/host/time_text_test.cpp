// The time of day as the user's zone gives it, with real zone files: a zone replaced under
// the program (renamed over, rewritten in place, a link pointed elsewhere) is followed at
// the next reading; and times of day far from now (past 2262, where 64-bit nanoseconds since
// 1970 end) are their own, read directly and through the headless backend's clock.

#include <gtest/gtest.h>

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/backends/headless/headless_backend.h"
#include "platform/host/firing_skip.h"
#include "platform/host/time_text.h"

namespace orv::host {
namespace {

namespace fs = std::filesystem;

const fs::path kZones = "/usr/share/zoneinfo";

WallClock::time_point Utc(int year, int month, int day, int h, int m, int s) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  return WallClock::from_time_t(timegm(&tm));
}

// 2026-06-01 12:00:00 UTC: 21:00:00 in Tokyo.
WallClock::time_point Noon() { return Utc(2026, 6, 1, 12, 0, 0); }

class ZoneFile : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kZones / "Asia/Tokyo")) GTEST_SKIP() << "no zone files (package tzdata)";
    dir_ = fs::temp_directory_path() / ("orvanta-zone-" + std::to_string(getpid()));
    fs::create_directories(dir_);
    if (const char* tz = getenv("TZ")) saved_ = tz;
    had_tz_ = getenv("TZ") != nullptr;
  }
  void TearDown() override {
    if (had_tz_) setenv("TZ", saved_.c_str(), 1); else unsetenv("TZ");
    tzset();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::string saved_;
  bool had_tz_ = false;
};

TEST_F(ZoneFile, AZoneReplacedUnderTheSameNameIsFollowedAtTheNextReading) {
  const fs::path zone = dir_ / "zone";
  const fs::path next = dir_ / "zone.new";
  struct Case {
    const char* how;
    bool link;  // TZ names a link to the zone
    std::function<void()> replace;
  };
  const Case cases[] = {
      {"renamed over", false,
       [&] {
         fs::copy_file(kZones / "Asia/Tokyo", next, fs::copy_options::overwrite_existing);
         fs::rename(next, zone);
       }},
      {"rewritten in place", false,
       [&] { fs::copy_file(kZones / "Asia/Tokyo", zone, fs::copy_options::overwrite_existing); }},
      {"a link pointed elsewhere", true,
       [&] {
         fs::create_symlink(kZones / "Asia/Tokyo", next);
         fs::rename(next, zone);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove(zone);
    if (c.link) {
      fs::create_symlink(kZones / "Etc/UTC", zone);
    } else {
      fs::copy_file(kZones / "Etc/UTC", zone);
    }
    // The link case spells TZ with glibc's leading colon, which names the same file.
    setenv("TZ", (std::string(c.link ? ":" : "") + zone.string()).c_str(), 1);
    tzset();
    EXPECT_EQ(FormatTimeOfDay(Noon()), "12:00:00");
    c.replace();
    EXPECT_EQ(FormatTimeOfDay(Noon()), "21:00:00");
    EXPECT_EQ(FormatTimeOfDay(Noon()), "21:00:00");  // and it stays
  }
}

TEST_F(ZoneFile, TimesOfDayFarFromNowAreTheirOwn) {
  setenv("TZ", "UTC0", 1);
  tzset();
  using std::chrono::milliseconds;
  struct Case {
    WallClock::time_point when;
    const char* text;
  } const cases[] = {
      {Utc(1970, 1, 1, 0, 0, 0), "00:00:00"},
      {Utc(2262, 4, 11, 23, 47, 16), "23:47:16"},
      {Utc(2262, 4, 11, 23, 47, 17), "23:47:17"},  // past 64-bit nanoseconds
      {Utc(3000, 6, 1, 12, 0, 0), "12:00:00"},
      {Utc(3000, 6, 1, 11, 59, 59) + milliseconds(999), "11:59:59"},
      {Utc(9999, 12, 31, 23, 59, 59), "23:59:59"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatTimeOfDay(c.when), c.text) << c.text;

  EXPECT_EQ(NextWholeSecond(Utc(3000, 6, 1, 11, 59, 59) + milliseconds(250)),
            Utc(3000, 6, 1, 12, 0, 0));
  backends::HeadlessBackend backend;
  backend.SetTimeOfDay(Utc(3000, 6, 1, 12, 0, 0));
  backend.Advance(milliseconds(1500));
  EXPECT_EQ(FormatTimeOfDay(backend.TimeOfDay()), "12:00:01");
  EXPECT_EQ(backend.TimeOfDay() - Utc(3000, 6, 1, 12, 0, 0), milliseconds(1500));
}

}  // namespace
}  // namespace orv::host
