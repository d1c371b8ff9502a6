#pragma once
// The time of day as text in the user's regional format.

#include <string>

#include "platform/host/backend.h"

namespace orv::host {

// strftime's %X of the local time, in the current locale.
std::string FormatTimeOfDay(WallClock::time_point when);

}  // namespace orv::host
