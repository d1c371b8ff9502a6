// Named zones through the platform's own zone database: the ICU that Windows carries as
// icu.dll since Windows 10 version 1903, which knows the IANA names and follows the system's
// updates of them. Where it is missing (older Windows, Wine), a named zone is a bad value.

#include <windows.h>

#include <cstdint>
#include <string>

#include "platform/host/zone_time.h"
#include "platform/model/failure.h"

namespace orv::host {
namespace {

using model::ErrorNumber;
using model::Failure;

// ICU's C interface, as icu.dll exports it.
using UChar = char16_t;
using UErrorCode = int;
using UCalendar = void;
using UDate = double;  // milliseconds since 1970
constexpr int kGregorian = 1;
// ICU's own field numbers, passed to ucal_get as plain ints; the gaps are fields not read here.
enum Field { kYear = 1, kMonth = 2, kDate = 5, kHourOfDay = 11, kMinute = 12, kSecond = 13 };

struct Icu {
  using Canonical = std::int32_t(__cdecl*)(const UChar*, std::int32_t, UChar*, std::int32_t,
                                           std::int8_t*, UErrorCode*);
  using Open = UCalendar*(__cdecl*)(const UChar*, std::int32_t, const char*, int, UErrorCode*);
  using Close = void(__cdecl*)(UCalendar*);
  using SetMillis = void(__cdecl*)(UCalendar*, UDate, UErrorCode*);
  using Get = std::int32_t(__cdecl*)(const UCalendar*, int, UErrorCode*);
  Canonical canonical = nullptr;
  Open open = nullptr;
  Close close = nullptr;
  SetMillis set_millis = nullptr;
  Get get = nullptr;

  // All or nothing: one missing export leaves its pointer null, and ZoneProblem then refuses every
  // named zone before a pointer is called.
  bool Loaded() const { return canonical && open && close && set_millis && get; }
};

template <typename Fn>
Fn Find(HMODULE dll, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(dll, name)));
}

const Icu& TheIcu() {
  // Runs once, on first use; a failed load is kept too, so it is not retried while the process
  // lives. The library is not freed, which keeps the pointers valid.
  static const Icu icu = [] {
    Icu found;
    // Looks in the system directory only, so an icu.dll beside the program is not picked up.
    const HMODULE dll = LoadLibraryExW(L"icu.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (dll == nullptr) return found;
    found.canonical = Find<Icu::Canonical>(dll, "ucal_getCanonicalTimeZoneID");
    found.open = Find<Icu::Open>(dll, "ucal_open");
    found.close = Find<Icu::Close>(dll, "ucal_close");
    found.set_millis = Find<Icu::SetMillis>(dll, "ucal_setMillis");
    found.get = Find<Icu::Get>(dll, "ucal_get");
    return found;
  }();
  return icu;
}

// The zone names are ASCII; anything else names no zone.
bool Utf16(std::string_view name, std::u16string& out) {
  for (char c : name) {
    // char may be signed, so the cast is needed for bytes from 0x80 up to compare as large.
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    out.push_back(static_cast<char16_t>(c));
  }
  return true;
}

}  // namespace

std::string ZoneProblem(std::string_view zone) {
  if (zone.empty()) return {};
  const Icu& icu = TheIcu();
  if (!icu.Loaded()) return "named time zones need Windows 10 version 1903 or later (icu.dll)";
  std::u16string name;
  if (!Utf16(zone, name)) return "no such zone in the zone database";
  UChar canonical[128];
  std::int8_t system = 0;
  UErrorCode status = 0;
  // Only the status and the system flag matter; the canonical name is dropped. ICU also accepts
  // custom offsets such as "GMT+5" but leaves the flag 0 for them, so they are refused below.
  icu.canonical(name.data(), static_cast<std::int32_t>(name.size()), canonical, 128, &system,
                &status);
  // In ICU a positive status is an error, a negative one only a warning.
  if (status > 0 || system == 0) return "no such zone in the zone database";
  return {};
}

LocalTime LocalTimeIn(std::string_view zone, WallClock::time_point when) {
  if (zone.empty()) return UserLocalTime(when);
  // Must come before ucal_open, which takes an unknown name without an error and falls back to
  // GMT.
  const std::string problem = ZoneProblem(zone);
  if (!problem.empty()) {
    throw Failure(ErrorNumber::kInvalidPropertyValue,
                  "Invalid property value: time zone \"" + std::string(zone) + "\": " + problem);
  }
  const Icu& icu = TheIcu();
  std::u16string name;
  Utf16(zone, name);
  UErrorCode status = 0;
  UCalendar* cal =
      icu.open(name.data(), static_cast<std::int32_t>(name.size()), "en_US", kGregorian, &status);
  if (cal == nullptr || status > 0) throw Failure(ErrorNumber::kInvalidProcedureCall);
  // Floor, not truncation, keeps instants before 1970 right: -0.5 s becomes -1000 ms and shows
  // second 59, where truncation would give 0.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::floor<std::chrono::seconds>(when).time_since_epoch());
  // ICU calls do nothing once status holds an error, so one check after the last read covers them
  // all.
  icu.set_millis(cal, static_cast<UDate>(ms.count()), &status);
  LocalTime t;
  t.year = icu.get(cal, kYear, &status);
  // ICU counts months from 0: January is 0 and becomes 1.
  t.month = icu.get(cal, kMonth, &status) + 1;
  t.day = icu.get(cal, kDate, &status);
  t.hour = icu.get(cal, kHourOfDay, &status);
  t.minute = icu.get(cal, kMinute, &status);
  t.second = icu.get(cal, kSecond, &status);
  // Closed before the status check, so that the throw does not leak the calendar.
  icu.close(cal);
  if (status > 0) throw Failure(ErrorNumber::kInvalidProcedureCall);
  return t;
}

}  // namespace orv::host
