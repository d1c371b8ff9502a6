/*
 * Pairs each error number with a fixed message and builds Failure around it, so what() carries
 * either that message or the caller's more specific text.
 */
#include "platform/model/failure.h"

namespace orv::model {

const char* StandardText(ErrorNumber number) {
  switch (number) {
    case ErrorNumber::kInvalidProcedureCall: return "Invalid procedure call or argument";
    case ErrorNumber::kOverflow: return "Overflow";
    case ErrorNumber::kOutOfMemory: return "Out of memory";
    case ErrorNumber::kSubscriptOutOfRange: return "Subscript out of range";
    case ErrorNumber::kDivisionByZero: return "Division by zero";
    case ErrorNumber::kPathFileAccess: return "Path/File access error";
    case ErrorNumber::kTypeMismatch: return "Type mismatch";
    case ErrorNumber::kInvalidPropertyValue: return "Invalid property value";
    case ErrorNumber::kObjectRequired: return "Object required";
    case ErrorNumber::kMemberNotFound: return "Object doesn't support this property or method";
    case ErrorNumber::kBadDefinition: return "Bad stored definition";
  }
  // Reached only by a value outside the enumerators, such as a cast integer; without a default
  // label, compilers can warn when a new enumerator has no case.
  return "Application-defined or object-defined error";
}

Failure::Failure(ErrorNumber number) : Failure(number, StandardText(number)) {}

// The base class keeps its own copy of the text, so a temporary string may be passed.
Failure::Failure(ErrorNumber number, const std::string& text)
    : std::runtime_error(text), number_(number) {}

}  // namespace orv::model
