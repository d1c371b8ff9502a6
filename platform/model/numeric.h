#pragma once
// The numeric rules every position and size obeys: 16-bit sums that fail on overflow,
// floating-point to integer conversions that round half to even and fail when the result
// does not fit, integer division that truncates toward zero, and Booleans as -1 and 0.
// These helpers are the only place where overflow is decided.

#include <cstdint>

namespace orv::model {

using Int16 = std::int16_t;
using Int32 = std::int32_t;
using Boolean = std::int16_t;

inline constexpr Boolean kTrue = -1;
inline constexpr Boolean kFalse = 0;

constexpr Boolean ToBool(bool b) { return b ? kTrue : kFalse; }

// Raises Failure(kOverflow); out of line so the checks below stay small enough to inline.
[[noreturn]] void ThrowOverflow();

// Narrowing of a 32-bit integer to 16 bits; Failure(kOverflow) when it does not fit.
inline Int16 To16(Int32 value) {
  if (value < -32768 || value > 32767) [[unlikely]]
    ThrowOverflow();
  return static_cast<Int16>(value);
}

// a + b and a - b in signed 16 bits; Failure(kOverflow) outside -32768..32767.
inline Int16 Add16(Int16 a, Int16 b) { return To16(Int32{a} + Int32{b}); }
inline Int16 Sub16(Int16 a, Int16 b) { return To16(Int32{a} - Int32{b}); }

// Round half to even, then fit; Failure(kOverflow) when the result does not fit
// (NaN and infinities never fit).
Int16 Round16(double value);
Int32 Round32(double value);

// Integer division truncating toward zero; Failure(kDivisionByZero) for b == 0 and
// Failure(kOverflow) for INT32_MIN / -1.
Int32 DivTrunc(Int32 a, Int32 b);

// Single-precision arithmetic that fails like the model's: an invalid operation, a division
// by zero or an overflow to infinity raises Failure(kOverflow) before the value is used.
float CheckedSingle(double value);

}  // namespace orv::model
