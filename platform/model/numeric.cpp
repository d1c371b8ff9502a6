#include "platform/model/numeric.h"

#include <cmath>
#include <limits>

#include "platform/model/failure.h"

namespace orv::model {
namespace {

template <typename Int>
Int RoundFit(double value) {
  if (!std::isfinite(value)) throw Failure(ErrorNumber::kOverflow);
  const double r = std::nearbyint(value);  // default rounding mode: half to even
  if (r < static_cast<double>(std::numeric_limits<Int>::min()) ||
      r > static_cast<double>(std::numeric_limits<Int>::max())) {
    throw Failure(ErrorNumber::kOverflow);
  }
  return static_cast<Int>(r);
}

}  // namespace

void ThrowOverflow() { throw Failure(ErrorNumber::kOverflow); }

Int16 Round16(double value) { return RoundFit<Int16>(value); }

Int32 Round32(double value) { return RoundFit<Int32>(value); }

Int32 DivTrunc(Int32 a, Int32 b) {
  if (b == 0) throw Failure(ErrorNumber::kDivisionByZero);
  if (a == std::numeric_limits<Int32>::min() && b == -1) throw Failure(ErrorNumber::kOverflow);
  return a / b;  // C++ division already truncates toward zero
}

float CheckedSingle(double value) {
  // Only what rounds to infinity overflows: values up to half a unit beyond the largest float
  // round down to it (so the text "3.4028235e38" is the largest float, not an overflow).
  constexpr double kFirstInfinite = 0x1.ffffffp+127;
  if (!std::isfinite(value) || std::fabs(value) >= kFirstInfinite) {
    throw Failure(ErrorNumber::kOverflow);
  }
  return static_cast<float>(value);
}

}  // namespace orv::model
