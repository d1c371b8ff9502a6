// The time of day in the user's regional time format: strftime's %X of the local time.

#include "platform/host/time_text.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

#include "platform/host/posix/zone_file.h"
#include "platform/host/posix/zone_watch.h"
#include "platform/host/zone_time.h"
#include "platform/model/failure.h"

namespace orv::host {

namespace {

// The file the C library reads the zone from: TZ's file (a leading colon allowed, a name
// under TZDIR), /etc/localtime without TZ; empty for TZ="" (UTC).
std::string ZonePath() {
  const char* tz = std::getenv("TZ");
  if (tz == nullptr) return "/etc/localtime";
  if (*tz == ':') ++tz;
  if (*tz == '\0') return {};
  if (*tz == '/') return tz;
  const char* dir = std::getenv("TZDIR");
  return std::string(dir != nullptr && *dir != '\0' ? dir : "/usr/share/zoneinfo") + "/" + tz;
}

// Makes the C library hold UTC without reading any file: TZ set to UTC for its tzset, then
// given back (the library keeps what it read until the next tzset).
void HoldUtc() {
  const char* tz = std::getenv("TZ");
  const std::string saved = tz != nullptr ? tz : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  if (tz != nullptr) {
    setenv("TZ", saved.c_str(), 1);
  } else {
    unsetenv("TZ");
  }
}

// glibc reads a zone once for each value of TZ: a zone file replaced or rewritten under the
// same name (a desktop's change of zone) would never be seen. So each reading of the time
// looks at the file (one stat through any links, at the tick that reads the time anyway) and
// when it changed makes the library forget the zone it has: TZ set to another zone and back.
// This changes the environment for a moment, as the host's own thread reads the time.
// Anything but a regular file (a FIFO, whose open waits for a writer; a socket, a device) is
// never given to the library to open: it reads as UTC, as a zone it cannot read does.
// The stat is made only when the zone watch saw something happen where the file is.
void FollowZoneFile() {
  static std::optional<ZoneIdentity> last;
  static ZoneWatch watch;
  std::string path = ZonePath();
  const bool may_have_changed = watch.MayHaveChanged(path);
  if (last && !may_have_changed) return;
  ZoneIdentity now = ZoneIdentity::Of(std::move(path));
  if (last && now == *last) return;
  const bool first = !last;
  last = std::move(now);
  if (last->exists && !S_ISREG(last->st.st_mode)) {
    HoldUtc();
    return;
  }
  if (!first) HoldUtc();
  tzset();
}

// The C library's local time of an instant, in the user's zone as it is now.
std::tm UserZoneTime(WallClock::time_point when) {
  FollowZoneFile();
  const std::time_t t = WallClock::to_time_t(when);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) {
    throw model::Failure(model::ErrorNumber::kInvalidProcedureCall);
  }
  return local;
}

// %X of the fields, in the current locale.
std::string RegionalText(const std::tm& local) {
  // %X can be long in some locales; grow the buffer rather than truncate.
  for (std::size_t size = 64; size <= 4096; size *= 4) {
    std::string text(size, '\0');
    const std::size_t n = std::strftime(text.data(), text.size(), "%X", &local);
    if (n > 0) {
      text.resize(n);
      return text;
    }
  }
  return {};
}

}  // namespace

LocalTime UserLocalTime(WallClock::time_point when) {
  const std::tm local = UserZoneTime(when);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
          local.tm_hour,        local.tm_min,     local.tm_sec};
}

std::string FormatTimeOfDay(WallClock::time_point when) { return RegionalText(UserZoneTime(when)); }

std::string RegionalTimeText(const LocalTime& t) {
  std::tm local{};
  local.tm_year = t.year - 1900;
  local.tm_mon = t.month - 1;
  local.tm_mday = t.day;
  local.tm_hour = t.hour;
  local.tm_min = t.minute;
  local.tm_sec = t.second;
  return RegionalText(local);
}

}  // namespace orv::host
