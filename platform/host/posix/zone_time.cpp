// Named zones through the date library, which reads the system's zoneinfo (USE_OS_TZDB): the
// database's list of names says which zones exist, and each zone's file is read again when it
// changed, as the user's zone is.

#include <date/tz.h>
// The zone's complete type, which the library keeps in this header of its own: needed to hold
// a zone read again.
#include <date/tz_private.h>

#include <map>
#include <memory>
#include <stdexcept>

#include "platform/host/posix/zone_file.h"
#include "platform/host/posix/zone_watch.h"
#include "platform/host/zone_time.h"
#include "platform/model/failure.h"

namespace orv::host {
namespace {

using model::ErrorNumber;
using model::Failure;

// Where Debian's build of the library finds the system's zoneinfo.
constexpr const char* kZoneDirectory = "/usr/share/zoneinfo";

struct LoadedZone {
  ZoneIdentity file;
  ZoneWatch watch;
  std::unique_ptr<date::time_zone> zone;
};

// The database's own entry for the name, or nullptr.
const date::time_zone* Listed(std::string_view name) {
  try {
    return date::locate_zone(name);
  } catch (const std::runtime_error&) {
    return nullptr;
  }
}

// The zone as its file reads now. The database keeps the zones it loaded for the process's
// life, so a changed file is read into a zone of our own, made the way the database makes its
// entries.
const date::time_zone& Current(const date::time_zone& listed) {
  static std::map<std::string, LoadedZone, std::less<>> loaded;
  const std::string zone_name = listed.name();
  auto it = loaded.find(zone_name);
  const std::string path = std::string(kZoneDirectory) + "/" + zone_name;
  if (it == loaded.end()) {
    it = loaded.emplace(zone_name, LoadedZone{}).first;
    it->second.watch.MayHaveChanged(path);
    it->second.file = ZoneIdentity::Of(path);
  } else if (it->second.watch.MayHaveChanged(path)) {
    ZoneIdentity now = ZoneIdentity::Of(path);
    if (!(it->second.file == now)) {
      it->second.file = std::move(now);
      it->second.zone =
          std::make_unique<date::time_zone>(zone_name, date::detail::undocumented{});
    }
  }
  return it->second.zone ? *it->second.zone : listed;
}

}  // namespace

std::string ZoneProblem(std::string_view zone) {
  if (zone.empty() || Listed(zone) != nullptr) return {};
  return "no such zone in the zone database";
}

LocalTime LocalTimeIn(std::string_view zone, WallClock::time_point when) {
  if (zone.empty()) return UserLocalTime(when);
  const date::time_zone* listed = Listed(zone);
  if (listed == nullptr) {
    throw Failure(ErrorNumber::kInvalidPropertyValue,
                  "Invalid property value: no time zone \"" + std::string(zone) + "\"");
  }
  const date::sys_seconds seconds{
      std::chrono::floor<std::chrono::seconds>(when.time_since_epoch())};
  try {
    const date::local_seconds local = Current(*listed).to_local(seconds);
    const date::local_days day = date::floor<date::days>(local);
    const date::year_month_day ymd{day};
    const date::hh_mm_ss<std::chrono::seconds> hms{local - day};
    return {static_cast<int>(ymd.year()),        static_cast<int>(unsigned(ymd.month())),
            static_cast<int>(unsigned(ymd.day())), static_cast<int>(hms.hours().count()),
            static_cast<int>(hms.minutes().count()), static_cast<int>(hms.seconds().count())};
  } catch (const std::runtime_error& e) {
    // A zone file gone or damaged since it was listed.
    throw Failure(ErrorNumber::kInvalidProcedureCall, e.what());
  }
}

}  // namespace orv::host
