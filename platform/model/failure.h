#pragma once
// The one exception type of the component model: a failing call raises it with the model's
// error number and text, and a handler that goes on past failures abandons one step per catch.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace orv::model {

enum class ErrorNumber : std::int32_t {
  kInvalidProcedureCall = 5,
  kOverflow = 6,
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDivisionByZero = 11,
  kPathFileAccess = 75,
  kTypeMismatch = 13,
  kInvalidPropertyValue = 380,
  kObjectRequired = 424,
  kMemberNotFound = 438,
  kBadDefinition = 31037,  // a stored definition that cannot be loaded
};

// The model's own text for an error number ("Overflow" for 6).
const char* StandardText(ErrorNumber number);

class Failure : public std::runtime_error {
 public:
  explicit Failure(ErrorNumber number);
  Failure(ErrorNumber number, const std::string& text);

  ErrorNumber number() const { return number_; }

 private:
  ErrorNumber number_;
};

namespace detail {
inline std::uint64_t g_absorbed_failures = 0;
}  // namespace detail

// Runs one step of a handler that goes on past failures: a Failure raised by the step is
// absorbed and the step reports false; anything else is a programming error and propagates.
template <typename Step>
bool RunStep(Step&& step) {
  try {
    step();
    return true;
  } catch (const Failure&) {
    ++detail::g_absorbed_failures;
    return false;
  }
}

// Failures RunStep has absorbed so far; the host compares it around a handler to know whether
// any of its steps failed.
inline std::uint64_t AbsorbedFailures() { return detail::g_absorbed_failures; }

}  // namespace orv::model
