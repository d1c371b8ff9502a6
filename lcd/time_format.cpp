// Each conversion is one row: the field it shows, and its padding as strftime pads it. The
// text is the C locale's ("AM", "PM"), whatever the user's locale: a seven-segment face has
// no other letters to show.

#include "lcd/time_format.h"

#include <cstdio>

namespace orv::lcd_detail {
namespace {

// Turns a strftime-style format and a local time into display text, and answers questions about a
// format by the same route. One walker reads the format left to right, looks each letter after a
// percent sign up among the shorthands and then the conversions, and hands plain characters and
// conversions to two callbacks. Checking, formatting and the seconds test differ only in those
// callbacks, so they agree on what a format means. Nothing is kept between calls.
enum class Field { kHour, kHour12, kMinute, kSecond, kDay, kMonth, kYear2, kYear, kMeridiem, kPercent };

struct Conversion {
  char letter;
  Field field;
  char pad;  // '0' or ' ' to two digits; 0 for none
};

constexpr Conversion kConversions[] = {
    {'H', Field::kHour, '0'},   {'I', Field::kHour12, '0'}, {'k', Field::kHour, ' '},
    {'l', Field::kHour12, ' '}, {'M', Field::kMinute, '0'}, {'S', Field::kSecond, '0'},
    {'p', Field::kMeridiem, 0}, {'d', Field::kDay, '0'},    {'e', Field::kDay, ' '},
    {'m', Field::kMonth, '0'},  {'y', Field::kYear2, '0'},  {'Y', Field::kYear, 0},
    {'%', Field::kPercent, 0},
};

// Shorthands, as strftime spells them out.
struct Shorthand {
  char letter;
  std::string_view means;
};
// An expansion may use only letters found in kConversions: Walk drops the result of the nested
// walk, so an unknown letter here would go unreported.
constexpr Shorthand kShorthands[] = {{'R', "%H:%M"}, {'T', "%H:%M:%S"}};

const Conversion* ConversionOf(char letter) {
  for (const Conversion& c : kConversions) {
    if (c.letter == letter) return &c;
  }
  return nullptr;
}

std::string_view ShorthandOf(char letter) {
  for (const Shorthand& s : kShorthands) {
    if (s.letter == letter) return s.means;
  }
  return {};
}

int FieldValue(Field field, const host::LocalTime& t) {
  switch (field) {
    case Field::kHour: return t.hour;
    // Hours 0 and 12 both show as 12, and 13 shows as 1.
    case Field::kHour12: return t.hour % 12 == 0 ? 12 : t.hour % 12;
    case Field::kMinute: return t.minute;
    case Field::kSecond: return t.second;
    case Field::kDay: return t.day;
    case Field::kMonth: return t.month;
    // 2005 gives 5, which the '0' padding then shows as "05".
    case Field::kYear2: return t.year % 100;
    case Field::kYear: return t.year;
    // These two are text, and Converted returns before it asks for their value.
    case Field::kMeridiem:
    case Field::kPercent: break;
  }
  return 0;
}

std::string Converted(const Conversion& c, const host::LocalTime& t) {
  if (c.field == Field::kPercent) return "%";
  if (c.field == Field::kMeridiem) return t.hour < 12 ? "AM" : "PM";
  char digits[16];
  const int v = FieldValue(c.field, t);
  if (c.pad == '0') {
    std::snprintf(digits, sizeof digits, "%02d", v);
  } else if (c.pad == ' ') {
    std::snprintf(digits, sizeof digits, "%2d", v);
  } else {
    std::snprintf(digits, sizeof digits, "%d", v);
  }
  return digits;
}

// Walks the format: each conversion, shorthands spelled out, or the first one unknown.
template <typename OnText, typename OnConversion>
std::string Walk(std::string_view format, OnText&& on_text, OnConversion&& on_conversion) {
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      on_text(format[i]);
      continue;
    }
    if (i + 1 == format.size()) return "a lone % at the end";
    // Stepping past the letter here makes "%%" one conversion instead of two percent signs.
    const char letter = format[++i];
    if (const std::string_view means = ShorthandOf(letter); !means.empty()) {
      Walk(means, on_text, on_conversion);
    } else if (const Conversion* c = ConversionOf(letter)) {
      on_conversion(*c);
    } else {
      return std::string("%") + letter + " is not a conversion the clock shows";
    }
  }
  return {};
}

}  // namespace

std::string FormatProblem(std::string_view format) {
  return Walk(format, [](char) {}, [](const Conversion&) {});
}

std::string FormatTime(std::string_view format, const host::LocalTime& t) {
  std::string text;
  Walk(format, [&](char c) { text += c; }, [&](const Conversion& c) { text += Converted(c, t); });
  return text;
}

bool ShowsSeconds(std::string_view format) {
  bool seconds = false;
  // "%T" counts, because its expansion reaches this callback as well; "%%S" does not, being a
  // percent sign and a plain S.
  Walk(format, [](char) {}, [&](const Conversion& c) { seconds |= c.field == Field::kSecond; });
  return seconds;
}

}  // namespace orv::lcd_detail
