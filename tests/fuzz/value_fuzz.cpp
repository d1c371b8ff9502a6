// The model's values and numeric helpers on arbitrary input, checked against plain arithmetic:
// rounding half to even, overflow exactly when a result does not fit, only the two failures a
// conversion may raise, text that reads back as the number it came from, symmetric equality.

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <variant>

#include <fuzzer/FuzzedDataProvider.h>

#include "platform/model/failure.h"
#include "platform/model/numeric.h"
#include "platform/model/value.h"

namespace {

using orv::model::ErrorNumber;
using orv::model::Failure;
using orv::model::Value;
using orv::model::ValueType;

// Never returning matters here: CheckConversions reads *b.value and *f.value straight after checks
// that end in this call.
[[noreturn]] void Finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "finding: %s: %s\n", what, detail.c_str());
  std::abort();
}

// The result of a call, or the failure's number.
template <typename T>
struct Outcome {
  // Empty exactly when the call failed; only then does error mean anything, as it is otherwise
  // left at zero.
  std::optional<T> value;
  ErrorNumber error{};
};

// Only Failure becomes an outcome. Any other exception passes through and ends the run as a crash.
template <typename Fn>
auto Try(Fn&& fn) -> Outcome<decltype(fn())> {
  Outcome<decltype(fn())> out;
  try {
    out.value = fn();
  } catch (const Failure& f) {
    out.error = f.number();
  }
  return out;
}

// A success passes as well, since this judges only the kind of failure. Whether the value is right
// is checked separately.
template <typename T>
void ExpectConversionError(const Outcome<T>& o, const Value& v, const char* conversion) {
  if (o.value || o.error == ErrorNumber::kOverflow || o.error == ErrorNumber::kTypeMismatch) return;
  Finding(conversion, v.Describe() + " failed with error " +
                          std::to_string(static_cast<int>(o.error)));
}

// Taking the raw bits reaches NaN, infinities, subnormals and negative zero, which scaling a
// random integer would hardly produce.
double RawDouble(FuzzedDataProvider& in) {
  const auto bits = in.ConsumeIntegral<std::uint64_t>();
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

float RawFloat(FuzzedDataProvider& in) {
  const auto bits = in.ConsumeIntegral<std::uint32_t>();
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

Value MakeValue(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 7)) {
    case 0: return Value();
    case 1: return Value::Int16(in.ConsumeIntegral<std::int16_t>());
    case 2: return Value::Int32(in.ConsumeIntegral<std::int32_t>());
    case 3: return Value::Single(RawFloat(in));
    case 4: return Value::Double(RawDouble(in));
    case 5: return Value::Bool(in.ConsumeBool());
    // An exact tie, since a double holds every 32-bit integer plus a half. At the edges,
    // 2147483647.5 rounds to 2147483648 and overflows, while -2147483648.5 rounds to the even
    // -2147483648 and fits.
    case 6: return Value::Double(static_cast<double>(in.ConsumeIntegral<std::int32_t>()) + 0.5);
    default: return Value::Text(in.ConsumeRandomLengthString(48));
  }
}

// What the round-half-to-even conversion must give for an integer type.
template <typename Int>
std::optional<Int> Expected(double d) {
  // An empty result stands for overflow, so NaN and the infinities are expected to fail that way
  // too.
  if (!std::isfinite(d)) return std::nullopt;
  const double r = std::nearbyint(d);
  // The range is tested after rounding: for 16 bits, 32767.4 fits, 32767.5 becomes 32768 and does
  // not, and -32768.5 becomes -32768 and does.
  if (r < std::numeric_limits<Int>::min() || r > std::numeric_limits<Int>::max()) return std::nullopt;
  // Half to even, checked by hand rather than trusting the rounding mode.
  const double below = std::floor(d);
  const double frac = d - below;
  // On a tie the even neighbour wins: 2.5 has 2 below and stays 2, 3.5 has 3 below and goes to 4,
  // and -1.5 has -2 below and gives -2.
  double want = frac < 0.5 ? below : frac > 0.5 ? below + 1 : (std::fmod(below, 2.0) == 0 ? below : below + 1);
  if (want != r) Finding("nearbyint is not rounding half to even", std::to_string(d));
  return static_cast<Int>(r);
}

// Success and failure must match the expectation as well as the number. The value v serves only
// the message, so CheckHelpers can use this for plain doubles.
template <typename Int>
void CheckRounding(const Outcome<Int>& got, double d, const Value& v, const char* conversion) {
  const std::optional<Int> want = Expected<Int>(d);
  if (want.has_value() != got.value.has_value() || (want && *want != *got.value)) {
    Finding(conversion, v.Describe() + ": expected " + (want ? std::to_string(*want) : "overflow") +
                            ", got " + (got.value ? std::to_string(*got.value) : "a failure"));
  }
  if (!got.value && got.error != ErrorNumber::kOverflow) Finding(conversion, "expected overflow");
}

void CheckConversions(const Value& v) {
  const auto d = Try([&] { return v.ToDouble(); });
  const auto i16 = Try([&] { return v.ToInt16(); });
  const auto i32 = Try([&] { return v.ToInt32(); });
  const auto f = Try([&] { return v.ToSingle(); });
  const auto b = Try([&] { return v.ToBoolean(); });
  // Called outside Try, because making text must succeed for every value.
  const std::string text = v.ToText();
  ExpectConversionError(d, v, "ToDouble");
  ExpectConversionError(i16, v, "ToInt16");
  ExpectConversionError(i32, v, "ToInt32");
  ExpectConversionError(f, v, "ToSingle");
  ExpectConversionError(b, v, "ToBoolean");

  if (!d.value) {
    // Text that is no number fails every numeric conversion alike.
    if (v.type() != ValueType::kText) Finding("ToDouble failed for a non-text value", v.Describe());
    // This includes ToBoolean, so a text it accepts must have a number as well.
    if (i16.value || i32.value || f.value || b.value) Finding("a conversion took what ToDouble refused", v.Describe());
    return;
  }
  const double x = *d.value;
  // Text is held to the same rounding as numbers: if "2.5" reads as 2.5, it must convert to 2.
  CheckRounding(i32, x, v, "ToInt32");
  CheckRounding(i16, x, v, "ToInt16");

  if (v.type() == ValueType::kSingle) {
    const float held = std::get<float>(v.rep());
    // Comparing bytes keeps NaN payloads and the sign of zero in the check; with == a NaN would
    // differ from itself.
    if (!f.value || std::memcmp(&*f.value, &held, sizeof held) != 0) Finding("ToSingle changed a single", v.Describe());
  } else if (f.value) {
    // A double such as 1e39 becomes infinite as a float, so ToSingle has to fail there and not
    // return infinity. The last branch checks the reverse, that it does not fail when the float is
    // finite.
    if (!std::isfinite(*f.value)) Finding("ToSingle gave a non-finite value", v.Describe());
    if (*f.value != static_cast<float>(x) && !std::isnan(x)) Finding("ToSingle is not the nearest float", v.Describe());
  } else if (std::isfinite(static_cast<float>(x))) {
    Finding("ToSingle overflowed for a value that fits", v.Describe());
  }

  if (!b.value) Finding("ToBoolean failed for a number", v.Describe());
  if (*b.value != 0 && *b.value != -1) Finding("a Boolean is neither True nor False", v.Describe());
  // The number is tested unrounded, so 0.5 counts as true although it rounds to 0.
  if (v.type() != ValueType::kBoolean && (*b.value != 0) != (x != 0)) Finding("ToBoolean", v.Describe());

  // A number's text reads back as the same number.
  if (v.type() != ValueType::kText && v.type() != ValueType::kEmpty && std::isfinite(x)) {
    const Value back = Value::Text(text);
    const auto again = Try([&] { return back.ToDouble(); });
    // A single's text is the shortest that reads back as that single, not as its double.
    if (v.type() != ValueType::kSingle && (!again.value || *again.value != x)) {
      Finding("text does not read back", v.Describe() + " -> \"" + text + "\"");
    }
    if (v.type() == ValueType::kSingle) {
      const auto single = Try([&] { return back.ToSingle(); });
      // *f.value is present because the check for singles above required it. With this comparison
      // a negative zero may come back as plain zero.
      if (!single.value || *single.value != *f.value) Finding("single's text does not read back", text);
    }
  }

  // Text that reads as a decimal reads as the C library reads it.
  if (v.type() == ValueType::kText) {
    // strtod skips leading blanks but stops at trailing ones, so both are removed to let the end
    // pointer tell whether the whole text was read.
    std::string s = text;
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.erase(0, 1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    std::string lower = s;
    // Folds ASCII letters only, independent of the locale.
    for (char& ch : lower) ch = (ch >= 'A' && ch <= 'Z') ? static_cast<char>(ch - 'A' + 'a') : ch;
    const bool word = lower == "true" || lower == "false";
    // These letters occur in the hexadecimal, infinity and NaN forms that strtod accepts, which
    // are left out of the comparison.
    if (!word && !s.empty() && s.find_first_of("xXpPnNiI") == std::string::npos) {
      // strtod sets errno on a range error but does not clear it on success, so an old value would
      // look like an underflow.
      errno = 0;
      char* end = nullptr;
      const double c = std::strtod(s.c_str(), &end);
      const bool underflow = errno == ERANGE && std::fabs(c) < DBL_MIN;
      // Text that strtod reads only in part is not compared, which also covers an embedded zero
      // byte, where it stops. Results that underflow or overflow are left out as well.
      if (end == s.c_str() + s.size() && !underflow && c != x && std::isfinite(c)) {
        Finding("text reads differently from strtod", "\"" + s + "\"");
      }
    }
  }
}

void CheckEquality(const Value& a, const Value& b) {
  if ((a == b) != (b == a)) Finding("equality is not symmetric", a.Describe() + " " + b.Describe());
  const bool nan = (a.type() == ValueType::kSingle || a.type() == ValueType::kDouble) &&
                   std::isnan(a.ToDouble());
  if (!nan && !(a == a)) Finding("a value is not equal to itself", a.Describe());
  const bool text = a.type() == ValueType::kText || b.type() == ValueType::kText;
  // Two values that compare equal when either is text must have identical text.
  if (text && a == b && a.ToText() != b.ToText()) Finding("text equal to something else", a.Describe() + " " + b.Describe());
  // Numbers of different types compare through their doubles, so an Int16 of 5 must equal a Double
  // of 5.0. Two NaNs are unequal on both sides, so they need no exception.
  if (!text && !a.is_empty() && !b.is_empty() && (a == b) != (a.ToDouble() == b.ToDouble())) {
    Finding("equality is not by value", a.Describe() + " " + b.Describe());
  }
}

// The reference results are worked out in wider types, where they cannot overflow, and then tested
// against the narrow range.
void CheckHelpers(FuzzedDataProvider& in) {
  namespace m = orv::model;
  const auto a = in.ConsumeIntegral<std::int16_t>();
  const auto c = in.ConsumeIntegral<std::int16_t>();
  const auto p = in.ConsumeIntegral<std::int32_t>();
  const auto q = in.ConsumeIntegral<std::int32_t>();
  const double r = RawDouble(in);

  auto fits16 = [](std::int64_t v) { return v >= -32768 && v <= 32767; };
  const auto sum = Try([&] { return m::Add16(a, c); });
  // Both operands are promoted to int, so 32767 + 1 gives 32768 here; Add16 must then fail.
  if (sum.value.has_value() != fits16(std::int64_t{a} + c) || (sum.value && *sum.value != a + c)) {
    Finding("Add16", std::to_string(a) + " + " + std::to_string(c));
  }
  const auto diff = Try([&] { return m::Sub16(a, c); });
  if (diff.value.has_value() != fits16(std::int64_t{a} - c) || (diff.value && *diff.value != a - c)) {
    Finding("Sub16", std::to_string(a) + " - " + std::to_string(c));
  }
  const auto narrow = Try([&] { return m::To16(p); });
  if (narrow.value.has_value() != fits16(p) || (narrow.value && *narrow.value != p)) Finding("To16", std::to_string(p));

  const auto quotient = Try([&] { return m::DivTrunc(p, q); });
  if (q == 0) {
    if (quotient.value || quotient.error != ErrorNumber::kDivisionByZero) Finding("DivTrunc by 0", std::to_string(p));
  } else {
    const std::int64_t want = std::int64_t{p} / q;  // truncates toward zero
    // Only the upper limit needs a test: a quotient is no larger in magnitude than p, and the one
    // that does not fit is -2147483648 / -1 = 2147483648.
    const bool fits = want <= std::numeric_limits<std::int32_t>::max();
    if (quotient.value.has_value() != fits || (quotient.value && *quotient.value != want)) {
      Finding("DivTrunc", std::to_string(p) + " / " + std::to_string(q));
    }
  }

  const Value rv = Value::Double(r);
  CheckRounding(Try([&] { return m::Round16(r); }), r, rv, "Round16");
  CheckRounding(Try([&] { return m::Round32(r); }), r, rv, "Round32");
  const auto single = Try([&] { return m::CheckedSingle(r); });
  // NaN stays NaN and 1e39 becomes infinite, so both must fail, while 16777217 must give the
  // nearest float, 16777216.
  const float nearest = static_cast<float>(r);
  if (single.value.has_value() != std::isfinite(nearest) || (single.value && *single.value != nearest)) {
    Finding("CheckedSingle", rv.Describe());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // The order of these draws decides how bytes map to values, so changing it changes what a saved
  // input tests.
  CheckHelpers(in);
  const Value a = MakeValue(in);
  const Value b = MakeValue(in);
  CheckConversions(a);
  CheckConversions(b);
  CheckEquality(a, b);
  // Symmetry is covered by the first call; swapping the arguments also checks b against itself.
  CheckEquality(b, a);
  return 0;
}
