#pragma once
// The time of day in a time zone: the user's, as the time text takes it, or a zone of the
// system's zone database by its IANA name ("Asia/Tokyo"), for one control alone.

#include <string>
#include <string_view>

#include "platform/host/backend.h"

namespace orv::host {

// The fields of the clock on the wall, as a zone shows an instant.
struct LocalTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0, minute = 0, second = 0;
};

// zone "" is the user's zone (TZ, /etc/localtime; a zone file replaced under its name is seen
// at the next reading). A named zone's entry of the database is likewise read again when it
// changed. A name the database does not know is Failure(kInvalidPropertyValue).
LocalTime LocalTimeIn(std::string_view zone, WallClock::time_point when);

// "" when the zone can be used; otherwise why not ("no such zone in the zone database").
std::string ZoneProblem(std::string_view zone);

// The user's regional time text (strftime's %X; on Windows the platform's time format) of a
// zone's local time.
std::string RegionalTimeText(const LocalTime& t);

// The platform halves' own (posix/, win32/ time_text.cpp): the user's zone.
LocalTime UserLocalTime(WallClock::time_point when);

}  // namespace orv::host
