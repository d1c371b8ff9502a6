// The time of day in the user's regional time format: strftime's %X of the local time.

#include "platform/host/time_text.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>
#include <utility>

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

struct ZoneIdentity {
  std::string path;
  bool exists = false;
  struct stat st {};

  bool operator==(const ZoneIdentity& o) const {
    if (path != o.path || exists != o.exists) return false;
    if (!exists) return true;
    return st.st_dev == o.st.st_dev && st.st_ino == o.st.st_ino && st.st_size == o.st.st_size &&
           st.st_mtim.tv_sec == o.st.st_mtim.tv_sec && st.st_mtim.tv_nsec == o.st.st_mtim.tv_nsec &&
           st.st_ctim.tv_sec == o.st.st_ctim.tv_sec && st.st_ctim.tv_nsec == o.st.st_ctim.tv_nsec;
  }
};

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
void FollowZoneFile() {
  static std::optional<ZoneIdentity> last;
  ZoneIdentity now;
  now.path = ZonePath();
  now.exists = !now.path.empty() && ::stat(now.path.c_str(), &now.st) == 0;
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

}  // namespace

std::string FormatTimeOfDay(WallClock::time_point when) {
  FollowZoneFile();
  const std::time_t t = WallClock::to_time_t(when);
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) {
    throw model::Failure(model::ErrorNumber::kInvalidProcedureCall);
  }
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

}  // namespace orv::host
