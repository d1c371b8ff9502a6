#pragma once
// The component model's values: empty, 16- and 32-bit integers, single, double, Boolean
// (True is -1) and text, with the model's conversions. Every conversion rule lives here.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/model/numeric.h"

namespace orv::model {

enum class ValueType { kEmpty, kInt16, kInt32, kSingle, kDouble, kBoolean, kText };

// Name of a type as stored definitions spell it: "empty", "int16", "int32", "single",
// "double", "boolean", "text".
std::string_view TypeName(ValueType type);
// Inverse of TypeName; false for an unknown name.
bool TypeFromName(std::string_view name, ValueType& type);

struct BooleanValue {
  Boolean value;
  bool operator==(const BooleanValue&) const = default;
};

class Value {
 public:
  Value() = default;  // empty
  static Value Int16(Int16 v) { return Value(Rep(std::in_place_index<1>, v)); }
  static Value Int32(Int32 v) { return Value(Rep(std::in_place_index<2>, v)); }
  static Value Single(float v) { return Value(Rep(std::in_place_index<3>, v)); }
  static Value Double(double v) { return Value(Rep(std::in_place_index<4>, v)); }
  static Value Bool(bool v) { return Value(Rep(std::in_place_index<5>, BooleanValue{ToBool(v)})); }
  static Value Text(std::string v) { return Value(Rep(std::in_place_index<6>, std::move(v))); }

  ValueType type() const { return static_cast<ValueType>(rep_.index()); }
  bool is_empty() const { return type() == ValueType::kEmpty; }

  // Conversions. Numbers round half to even; a result that does not fit is Failure(kOverflow);
  // text that is neither a decimal number (blanks around it allowed) nor "True"/"False" (any
  // case; -1 and 0 as numbers) is Failure(kTypeMismatch). Empty converts to 0, False or "".
  // Booleans convert to -1 or 0, and any non-zero number to True.
  model::Int16 ToInt16() const;
  model::Int32 ToInt32() const;
  float ToSingle() const;
  double ToDouble() const;
  model::Boolean ToBoolean() const;
  std::string ToText() const;  // "True"/"False" for Booleans, shortest round-trip for numbers

  // Equality by value: Int32 1 == Int16 1 == Single 1.0; True == -1. Text equals text only
  // (exactly); text never equals a number, and empty equals only empty.
  friend bool operator==(const Value& a, const Value& b);

  // For assertions: e.g. int32(2), text("10"), boolean(True).
  std::string Describe() const;

 private:
  using Rep = std::variant<std::monostate, model::Int16, model::Int32, float, double, BooleanValue,
                           std::string>;
  explicit Value(Rep rep) : rep_(std::move(rep)) {}
  Rep rep_;

 public:
  const Rep& rep() const { return rep_; }
};

}  // namespace orv::model
