// The time of day as the user's zone gives it, with real zone files: a zone replaced under
// the program (renamed over, rewritten in place, a link pointed elsewhere) is followed at
// the next reading; a FIFO in its place reads as UTC, never waited on; and times of day far
// from now (past 2262, where 64-bit nanoseconds since 1970 end) are their own, read directly
// and through the headless backend's clock.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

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

// A FIFO's open waits for a writer, for ever: the library must never be given one. A
// watchdog opens the FIFOs for writing when a reading has waited 10 s, so that a fault fails
// the test rather than hanging it.
TEST_F(ZoneFile, AZoneThatIsAFifoReadsAsUtcAndNeverWaits) {
  const fs::path fifo = dir_ / "fifo";
  const fs::path link = dir_ / "link";
  const fs::path zone = dir_ / "zone";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  fs::create_symlink(fifo, link);
  std::atomic<bool> done = false, waited = false;
  std::thread watchdog([&] {
    for (int i = 0; i < 1000 && !done; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    while (!done) {
      waited = true;
      for (const auto& entry : fs::directory_iterator(dir_)) {
        if (!entry.is_fifo()) continue;
        const int fd = open(entry.path().c_str(), O_RDWR | O_NONBLOCK);
        if (fd >= 0) close(fd);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // (Appended: GCC 12 at -O3 warns falsely of an overlap in `":" + string`.)
  const std::string colon_link = std::string(":").append(link.string());
  struct Case {
    const char* how;
    std::string tz;
  } const cases[] = {{"TZ names a FIFO", fifo.string()},
                     {"TZ names a link to a FIFO, with glibc's colon", colon_link}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    setenv("TZ", "UTC0", 1);
    tzset();
    EXPECT_EQ(FormatTimeOfDay(Noon()), "12:00:00");
    setenv("TZ", c.tz.c_str(), 1);
    EXPECT_EQ(FormatTimeOfDay(Noon()), "12:00:00");
  }
  {
    SCOPED_TRACE("a zone replaced by a FIFO, and back");
    fs::copy_file(kZones / "Asia/Tokyo", zone);
    setenv("TZ", zone.c_str(), 1);
    EXPECT_EQ(FormatTimeOfDay(Noon()), "21:00:00");
    fs::rename(fifo, zone);
    EXPECT_EQ(FormatTimeOfDay(Noon()), "12:00:00");
    fs::remove(zone);
    fs::copy_file(kZones / "Asia/Tokyo", zone);
    EXPECT_EQ(FormatTimeOfDay(Noon()), "21:00:00");
  }
  done = true;
  watchdog.join();
  EXPECT_FALSE(waited) << "a reading waited on a FIFO until the watchdog wrote to it";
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
