// The time of day in the user's regional time format, as the platform formats it, in UTF-8.

#include <windows.h>

#include <string>

#include "platform/host/time_text.h"
#include "platform/host/zone_time.h"
#include "platform/model/failure.h"

namespace orv::host {

using model::ErrorNumber;
using model::Failure;

namespace {

// The instant on the user's clock, as the platform's zone settings show it.
SYSTEMTIME UserSystemTime(WallClock::time_point when) {
  // FILETIME counts 100 ns from 1601; the system clock counts from 1970.
  constexpr long long kEpochDifference = 116444736000000000LL;
  const long long ticks =
      std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(
          when.time_since_epoch())
          .count() +
      kEpochDifference;
  ULARGE_INTEGER value{};
  value.QuadPart = static_cast<ULONGLONG>(ticks);
  FILETIME utc_file{value.LowPart, value.HighPart};
  SYSTEMTIME utc{}, local{};
  if (!FileTimeToSystemTime(&utc_file, &utc) ||
      !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
    throw Failure(ErrorNumber::kInvalidProcedureCall);
  }
  return local;
}

// The platform's regional time format of the fields, in UTF-8.
std::string RegionalText(const SYSTEMTIME& local) {
  wchar_t wide[128];
  const int n = GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &local, nullptr, wide, 128);
  if (n <= 1) return {};
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, wide, n - 1, nullptr, 0, nullptr, nullptr);
  std::string text(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, n - 1, text.data(), bytes, nullptr, nullptr);
  return text;
}

}  // namespace

LocalTime UserLocalTime(WallClock::time_point when) {
  const SYSTEMTIME local = UserSystemTime(when);
  return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

std::string FormatTimeOfDay(WallClock::time_point when) { return RegionalText(UserSystemTime(when)); }

std::string RegionalTimeText(const LocalTime& t) {
  SYSTEMTIME local{};
  local.wYear = static_cast<WORD>(t.year);
  local.wMonth = static_cast<WORD>(t.month);
  local.wDay = static_cast<WORD>(t.day);
  local.wHour = static_cast<WORD>(t.hour);
  local.wMinute = static_cast<WORD>(t.minute);
  local.wSecond = static_cast<WORD>(t.second);
  return RegionalText(local);
}

}  // namespace orv::host
