/*
 * Checks the 16-bit, 32-bit and single-precision number helpers at the edges of their ranges by
 * comparing text. A table row holds a call wrapped in a lambda and the text it should give; the
 * loop at the end runs the lambda through Outcome, which turns either a result or a raised Failure
 * into a string. Result and Error build the expected strings in the same format, so successes and
 * failures share one column and one comparison.
 */
#include "platform/model/numeric.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "platform/model/failure.h"

namespace orv::model {
namespace {

// Shortest text that reads back as v, so that 0.1f and 0.1 differ.
std::string Result(double v) {
  // The shortest form of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
  // the conversion cannot run out of room and its error code is not looked at.
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
  // to_chars writes no terminating null, so the end pointer has to bound the string.
  return std::string(buffer, end);
}

// What a helper gave: its result, or the number of the failure it raised.
std::string Outcome(const std::function<double()>& call) {
  try {
    // Integer and float results have been widened to double by now, without loss. Compared as
    // text, NaN would match NaN and -0 would differ from 0, unlike with == on doubles.
    return Result(call());
  } catch (const Failure& f) {
    // Must keep the same form as Error below, or no failure row could match. Other exception types
    // are not turned into text and leave this function.
    return "error " + std::to_string(static_cast<int>(f.number()));
  }
}

std::string Error(ErrorNumber n) {
  return "error " + std::to_string(static_cast<int>(n));
}

// The call is stored rather than made, so that a Failure is raised inside Outcome and not while
// the table is being built.
struct NumericCase {
  const char* call;
  std::function<double()> run;
  std::string expected;
};

// These constants sit at namespace scope so that the lambdas can use them without a capture. NaN
// compares false with every bound, so a range check has to reject it explicitly or be phrased to
// fail on it.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Larger doubles can still round down to this: the halfway point to 2^128 is about 3.40282357e38,
// so 3.4028235e38 gives kFloatMax while 3.4028236e38 overflows.
constexpr float kFloatMax = std::numeric_limits<float>::max();
constexpr auto kOverflow = ErrorNumber::kOverflow;
// Its negation, 2147483648, does not fit in 32 bits, which is why dividing it by -1 must overflow.
constexpr Int32 kMin32 = std::numeric_limits<Int32>::min();

// The range check applies after rounding half to even: 32767.5 goes to 32768 and overflows, while
// -32768.5 goes to -32768 and fits.
TEST(NumericHelpers, GiveTheModelsResultOrFailure) {
  const NumericCase cases[] = {
      {"Add16(32766, 1)", [] { return Add16(32766, 1); }, Result(32767)},
      {"Add16(32767, 1)", [] { return Add16(32767, 1); }, Error(kOverflow)},
      {"Add16(-32767, -1)", [] { return Add16(-32767, -1); }, Result(-32768)},
      {"Add16(-32768, -1)", [] { return Add16(-32768, -1); }, Error(kOverflow)},
      {"Sub16(-32767, 1)", [] { return Sub16(-32767, 1); }, Result(-32768)},
      {"Sub16(-32768, 1)", [] { return Sub16(-32768, 1); }, Error(kOverflow)},
      {"Sub16(-1, -32768)", [] { return Sub16(-1, -32768); }, Result(32767)},
      {"Sub16(0, -32768)", [] { return Sub16(0, -32768); }, Error(kOverflow)},

      {"Round16(0.5)", [] { return Round16(0.5); }, Result(0)},
      {"Round16(1.5)", [] { return Round16(1.5); }, Result(2)},
      {"Round16(2.5)", [] { return Round16(2.5); }, Result(2)},
      {"Round16(3.5)", [] { return Round16(3.5); }, Result(4)},
      {"Round16(-2.5)", [] { return Round16(-2.5); }, Result(-2)},
      {"Round16(-3.5)", [] { return Round16(-3.5); }, Result(-4)},
      {"Round16(2.5000001)", [] { return Round16(2.5000001); }, Result(3)},
      {"Round16(32767.49)", [] { return Round16(32767.49); }, Result(32767)},
      {"Round16(32767.5)", [] { return Round16(32767.5); }, Error(kOverflow)},
      {"Round16(-32768.5)", [] { return Round16(-32768.5); }, Result(-32768)},
      {"Round16(-32768.51)", [] { return Round16(-32768.51); }, Error(kOverflow)},
      {"Round16(NaN)", [] { return Round16(kNaN); }, Error(kOverflow)},
      {"Round16(-inf)", [] { return Round16(-kInf); }, Error(kOverflow)},

      {"Round32(2147483646.5)", [] { return Round32(2147483646.5); }, Result(2147483646)},
      {"Round32(2147483647.49)", [] { return Round32(2147483647.49); }, Result(2147483647)},
      {"Round32(2147483647.5)", [] { return Round32(2147483647.5); }, Error(kOverflow)},
      {"Round32(-2147483648.5)", [] { return Round32(-2147483648.5); }, Result(kMin32)},
      {"Round32(-2147483649)", [] { return Round32(-2147483649.0); }, Error(kOverflow)},
      {"Round32(1e300)", [] { return Round32(1e300); }, Error(kOverflow)},
      {"Round32(inf)", [] { return Round32(kInf); }, Error(kOverflow)},

      {"DivTrunc(7, 2)", [] { return DivTrunc(7, 2); }, Result(3)},
      {"DivTrunc(-7, 2)", [] { return DivTrunc(-7, 2); }, Result(-3)},
      {"DivTrunc(7, -2)", [] { return DivTrunc(7, -2); }, Result(-3)},
      {"DivTrunc(-7, -2)", [] { return DivTrunc(-7, -2); }, Result(3)},
      {"DivTrunc(1, 0)", [] { return DivTrunc(1, 0); }, Error(ErrorNumber::kDivisionByZero)},
      {"DivTrunc(INT32_MIN, -1)", [] { return DivTrunc(kMin32, -1); }, Error(kOverflow)},
      {"DivTrunc(INT32_MIN, 1)", [] { return DivTrunc(kMin32, 1); }, Result(kMin32)},

      {"To16(32767)", [] { return To16(32767); }, Result(32767)},
      {"To16(32768)", [] { return To16(32768); }, Error(kOverflow)},
      {"To16(-32768)", [] { return To16(-32768); }, Result(-32768)},
      {"To16(-32769)", [] { return To16(-32769); }, Error(kOverflow)},

      {"CheckedSingle(1.5)", [] { return CheckedSingle(1.5); }, Result(1.5)},
      {"CheckedSingle(-1e30)", [] { return CheckedSingle(-1e30); }, Result(-1e30f)},
      {"CheckedSingle(FLT_MAX)", [] { return CheckedSingle(kFloatMax); }, Result(kFloatMax)},
      // The shortest text of the largest float lies just above it and must round down to it.
      {"CheckedSingle(3.4028235e38)", [] { return CheckedSingle(3.4028235e38); },
       Result(kFloatMax)},
      {"CheckedSingle(-3.4028235e38)", [] { return CheckedSingle(-3.4028235e38); },
       Result(-kFloatMax)},
      {"CheckedSingle(3.4028236e38)", [] { return CheckedSingle(3.4028236e38); }, Error(kOverflow)},
      {"CheckedSingle(1e39)", [] { return CheckedSingle(1e39); }, Error(kOverflow)},
      {"CheckedSingle(0.1)", [] { return CheckedSingle(0.1); }, Result(0.1f)},
      {"CheckedSingle(16777217)", [] { return CheckedSingle(16777217.0); }, Result(16777216.0)},
      {"CheckedSingle(1e-50)", [] { return CheckedSingle(1e-50); }, Result(0)},
      {"CheckedSingle(inf)", [] { return CheckedSingle(kInf); }, Error(kOverflow)},
      {"CheckedSingle(NaN)", [] { return CheckedSingle(kNaN); }, Error(kOverflow)},
  };
  for (const NumericCase& c : cases) {
    EXPECT_EQ(Outcome(c.run), c.expected) << c.call;
  }
}

}  // namespace
}  // namespace orv::model
