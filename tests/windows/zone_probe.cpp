// Prints, for the user's zone and for the zones named on the command line, the local time of
// 2026-01-15 12:00 UTC as "ZONE HH:MM", or "ZONE bad: <why not>" for a zone it cannot use.

#include <cstdio>
#include <string>

#include "platform/host/zone_time.h"
#include "platform/model/failure.h"

int main(int argc, char** argv) {
  const orv::host::WallClock::time_point noon{std::chrono::seconds(1768478400)};
  for (int i = 0; i < argc; ++i) {
    const std::string zone = i == 0 ? "" : argv[i];
    const char* shown = i == 0 ? "user" : argv[i];
    try {
      const orv::host::LocalTime t = orv::host::LocalTimeIn(zone, noon);
      std::printf("%s %02d:%02d\n", shown, t.hour, t.minute);
    } catch (const orv::model::Failure& f) {
      std::printf("%s bad: %s\n", shown, orv::host::ZoneProblem(zone).c_str());
    }
  }
  return 0;
}
