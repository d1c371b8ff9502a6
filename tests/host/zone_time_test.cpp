// Named zones from the system's zone database: their offsets, the names it does not know, and
// a zone's file replaced under its name, seen at the next reading.

#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cstdlib>
#include <string>

#include "platform/host/zone_time.h"
#include "platform/model/failure.h"

namespace orv::host {
namespace {

WallClock::time_point At(long long epoch_seconds) {
  return WallClock::time_point(std::chrono::seconds(epoch_seconds));
}
constexpr long long kJanuaryNoon = 1768478400;  // 2026-01-15 12:00:00 UTC

struct ZoneCase {
  const char* zone;
  int day, hour, minute;
};

TEST(ANamedZone, ShowsItsOffsetWholeHalfQuarterOrNegative) {
  const ZoneCase cases[] = {
      {"UTC", 15, 12, 0},          {"Asia/Tokyo", 15, 21, 0},      {"Asia/Kolkata", 15, 17, 30},
      {"Asia/Kathmandu", 15, 17, 45}, {"America/St_Johns", 15, 8, 30}, {"America/Los_Angeles", 15, 4, 0},
      {"Pacific/Kiritimati", 16, 2, 0}, {"Pacific/Pago_Pago", 15, 1, 0}, {"US/Eastern", 15, 7, 0},
  };
  for (const ZoneCase& c : cases) {
    const LocalTime t = LocalTimeIn(c.zone, At(kJanuaryNoon));
    EXPECT_EQ(t.year, 2026) << c.zone;
    EXPECT_EQ(t.month, 1) << c.zone;
    EXPECT_EQ(t.day, c.day) << c.zone;
    EXPECT_EQ(t.hour, c.hour) << c.zone;
    EXPECT_EQ(t.minute, c.minute) << c.zone;
    EXPECT_EQ(ZoneProblem(c.zone), "") << c.zone;
  }
}

TEST(ANamedZone, ThatTheDatabaseDoesNotKnowIsABadValue) {
  for (const char* zone : {"Mars/Olympus_Mons", "asia/tokyo", "../../../etc/passwd", "/etc/localtime",
                           "Asia/Tokyo/", " Asia/Tokyo"}) {
    EXPECT_EQ(ZoneProblem(zone), "no such zone in the zone database") << zone;
    try {
      LocalTimeIn(zone, At(kJanuaryNoon));
      ADD_FAILURE() << zone << " was read";
    } catch (const model::Failure& f) {
      EXPECT_EQ(f.number(), model::ErrorNumber::kInvalidPropertyValue) << zone;
    }
  }
}

// Run in a mount namespace of its own (the test's second registration, unshare -m), where a
// zone's file can be replaced for this process alone, as an update of the database replaces
// it for everyone.
TEST(ANamedZone, IsReadAgainWhenItsFileIsReplaced) {
  if (std::getenv("ORVANTA_PRIVATE_MOUNTS") == nullptr) {
    GTEST_SKIP() << "needs a mount namespace of its own (run under unshare -m)";
  }
  const std::string sao_paulo = "/usr/share/zoneinfo/America/Sao_Paulo";
  EXPECT_EQ(LocalTimeIn("America/Sao_Paulo", At(kJanuaryNoon)).hour, 9);
  ASSERT_EQ(::mount("/usr/share/zoneinfo/Asia/Tokyo", sao_paulo.c_str(), nullptr, MS_BIND, nullptr), 0);
  EXPECT_EQ(LocalTimeIn("America/Sao_Paulo", At(kJanuaryNoon)).hour, 21) << "the new entry";
  ASSERT_EQ(::umount(sao_paulo.c_str()), 0);
  EXPECT_EQ(LocalTimeIn("America/Sao_Paulo", At(kJanuaryNoon)).hour, 9) << "the old entry again";
}

}  // namespace
}  // namespace orv::host
