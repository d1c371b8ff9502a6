#include "platform/model/value.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <system_error>

#include "platform/model/failure.h"
#include "platform/model/names.h"

namespace orv::model {
namespace {

constexpr std::array<std::string_view, 7> kTypeNames = {"empty",  "int16",   "int32", "single",
                                                        "double", "boolean", "text"};

bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Decimal text: [+-] digits [. digits] [(e|E) [+-] digits], at least one mantissa digit.
// from_chars alone would also take "inf", "nan" and hex, which are not numbers here.
bool IsDecimal(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digits = 0;
  while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && IsDigit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exponent_digits = 0;
    while (i < s.size() && IsDigit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == s.size();
}

// Whether an out-of-range decimal is too large (rather than too small) for a double: the sign
// of its decimal exponent decides, since only the extremes are out of range.
bool TooLarge(std::string_view s) {
  std::size_t i = (s.front() == '+' || s.front() == '-') ? 1 : 0;
  bool seen_point = false, seen_significant = false;
  long long before_point = 0, leading_zeros_after_point = 0;
  for (; i < s.size() && s[i] != 'e' && s[i] != 'E'; ++i) {
    if (s[i] == '.') {
      seen_point = true;
    } else if (!seen_significant && s[i] == '0') {
      if (seen_point) ++leading_zeros_after_point;
    } else {
      seen_significant = true;
      if (!seen_point) ++before_point;
    }
  }
  // Position of the first significant digit relative to the point.
  const long long magnitude = before_point > 0 ? before_point : -leading_zeros_after_point;
  long long exponent = 0;
  if (i < s.size()) {
    ++i;
    const bool negative = s[i] == '-';
    if (s[i] == '+' || s[i] == '-') ++i;
    for (; i < s.size(); ++i) {
      exponent = std::min(exponent * 10 + (s[i] - '0'), 1'000'000'000LL);
    }
    if (negative) exponent = -exponent;
  }
  return magnitude + exponent > 0;
}

// Text as the model reads it for a number: blanks around a decimal are allowed, and "True" and
// "False" (any case) are -1 and 0. Anything else is a type mismatch.
double ParseNumber(std::string_view text) {
  const std::string_view s = Trim(text);
  if (SameName(s, "True")) return kTrue;
  if (SameName(s, "False")) return kFalse;
  if (!IsDecimal(s)) throw Failure(ErrorNumber::kTypeMismatch);
  const std::string_view unsigned_part = (s.front() == '+' || s.front() == '-') ? s.substr(1) : s;
  double magnitude = 0;
  const auto [end, error] =
      std::from_chars(unsigned_part.data(), unsigned_part.data() + unsigned_part.size(), magnitude);
  if (error == std::errc::result_out_of_range) {
    if (TooLarge(s)) throw Failure(ErrorNumber::kOverflow);
    magnitude = 0;  // underflow: as close to zero as a double gets
  } else if (error != std::errc() || end != unsigned_part.data() + unsigned_part.size()) {
    throw Failure(ErrorNumber::kTypeMismatch);
  }
  return s.front() == '-' ? -magnitude : magnitude;
}

// Every non-text value as a double: exact for all of them (floats widen exactly).
double NumberOf(const Value& v) {
  switch (v.type()) {
    case ValueType::kEmpty:
      return 0;
    case ValueType::kInt16:
      return std::get<1>(v.rep());
    case ValueType::kInt32:
      return std::get<2>(v.rep());
    case ValueType::kSingle:
      return static_cast<double>(std::get<3>(v.rep()));
    case ValueType::kDouble:
      return std::get<4>(v.rep());
    case ValueType::kBoolean:
      return std::get<5>(v.rep()).value;
    case ValueType::kText:
      return ParseNumber(std::get<6>(v.rep()));
  }
  return 0;
}

template <typename T>
std::string Shortest(T v) {
  std::array<char, 64> buffer{};
  const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
  return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string_view TypeName(ValueType type) {
  return kTypeNames.at(static_cast<std::size_t>(type));
}

bool TypeFromName(std::string_view name, ValueType& type) {
  for (std::size_t i = 0; i < kTypeNames.size(); ++i) {
    if (kTypeNames[i] == name) {
      type = static_cast<ValueType>(i);
      return true;
    }
  }
  return false;
}

model::Int16 Value::ToInt16() const {
  switch (type()) {
    case ValueType::kInt16:
      return std::get<1>(rep_);
    case ValueType::kInt32:
      return To16(std::get<2>(rep_));
    default:
      return Round16(NumberOf(*this));
  }
}

model::Int32 Value::ToInt32() const {
  if (type() == ValueType::kInt32) return std::get<2>(rep_);
  return Round32(NumberOf(*this));
}

float Value::ToSingle() const {
  switch (type()) {
    case ValueType::kSingle:
      return std::get<3>(rep_);
    // Integers always fit a float, rounded to its precision.
    case ValueType::kInt16:
      return static_cast<float>(std::get<1>(rep_));
    case ValueType::kInt32:
      return static_cast<float>(std::get<2>(rep_));
    default:
      return CheckedSingle(NumberOf(*this));
  }
}

double Value::ToDouble() const {
  return NumberOf(*this);
}

model::Boolean Value::ToBoolean() const {
  if (type() == ValueType::kBoolean) return std::get<5>(rep_).value;
  return ToBool(NumberOf(*this) != 0);
}

std::string Value::ToText() const {
  switch (type()) {
    case ValueType::kEmpty:
      return "";
    case ValueType::kInt16:
      return std::to_string(std::get<1>(rep_));
    case ValueType::kInt32:
      return std::to_string(std::get<2>(rep_));
    case ValueType::kSingle:
      return Shortest(std::get<3>(rep_));
    case ValueType::kDouble:
      return Shortest(std::get<4>(rep_));
    case ValueType::kBoolean:
      return std::get<5>(rep_).value != kFalse ? "True" : "False";
    case ValueType::kText:
      return std::get<6>(rep_);
  }
  return "";
}

bool operator==(const Value& a, const Value& b) {
  const bool a_text = a.type() == ValueType::kText;
  const bool b_text = b.type() == ValueType::kText;
  if (a_text || b_text) return a_text && b_text && std::get<6>(a.rep()) == std::get<6>(b.rep());
  if (a.is_empty() || b.is_empty()) return a.is_empty() && b.is_empty();
  return NumberOf(a) == NumberOf(b);
}

std::string Value::Describe() const {
  switch (type()) {
    case ValueType::kEmpty:
      return "empty";
    case ValueType::kText:
      return "text(\"" + std::get<6>(rep_) + "\")";
    default:
      return std::string(TypeName(type())) + "(" + ToText() + ")";
  }
}

}  // namespace orv::model
