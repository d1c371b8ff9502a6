// The time of day in the user's regional time format: strftime's %X of the local time.

#include "platform/host/time_of_day.h"

#include <ctime>

#include "platform/model/failure.h"

namespace orv::host {

std::string FormatTimeOfDay(WallClock::time_point when) {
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
