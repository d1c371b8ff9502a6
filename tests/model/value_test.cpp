/*
 * Pins down how a Value converts to each target type, when two values are equal, and how type
 * names map to types and back. Conversions go through Convert, which wraps the converted result in
 * a new Value and describes it, or gives the number of the Failure raised, so each table row needs
 * just one expected string. Equality is checked in both operand orders. The name test sends each
 * listed type through TypeName and TypeFromName and then tries names that must be refused.
 */
#include "platform/model/value.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/model/failure.h"

namespace orv::model {
namespace {

// Selects the conversion that Convert calls. There is no entry for Empty, which is tested as a
// source but not as a target.
enum class To { kInt16, kInt32, kSingle, kDouble, kBoolean, kText };

// The conversion's result as a value of the target type, or the failure's number.
std::string Convert(const Value& v, To to) {
  try {
    switch (to) {
      case To::kInt16:
        // Wrapping the result again puts its type into the text: 7 comes out as int16(7) here and
        // as int32(7) below, so a row checks both type and number.
        return Value::Int16(v.ToInt16()).Describe();
      case To::kInt32:
        return Value::Int32(v.ToInt32()).Describe();
      case To::kSingle:
        return Value::Single(v.ToSingle()).Describe();
      case To::kDouble:
        return Value::Double(v.ToDouble()).Describe();
      case To::kBoolean: {
        const Boolean b = v.ToBoolean();
        // Value::Bool takes a plain truth value, so a stray result such as 1 would be described as
        // False. Reporting it here keeps the rule that ToBoolean yields exactly kTrue or kFalse.
        if (b != kTrue && b != kFalse) return "boolean holding " + std::to_string(b);
        return Value::Bool(b == kTrue).Describe();
      }
      case To::kText:
        return Value::Text(v.ToText()).Describe();
    }
  } catch (const Failure& f) {
    // A failed conversion is an ordinary outcome for the table; the text has to match the two
    // constants below.
    return "error " + std::to_string(static_cast<int>(f.number()));
  }
  // Reached only if the argument is none of the listed enumerators.
  return "?";
}

// The numbers are spelled out rather than taken from ErrorNumber, so renumbering a failure would
// break these rows.
const std::string kOverflow = "error 6";
const std::string kTypeMismatch = "error 13";

// The expected text is either a description such as int16(12) or one of the two error strings.
struct ConversionCase {
  Value from;
  To to;
  std::string expected;
};

// Text is read as a number first and then follows the floating-point rules: "12.5" gives 12 and
// "13.5" gives 14 as int16, since ties go to the even neighbour. Too large a number overflows, but
// one too small becomes 0, so "1e999" fails where "1e-999" does not. Overflow means a number that
// does not fit the target; a type mismatch means the text is no number at all.
TEST(ValueConversions, FollowTheModelsRules) {
  // As text this is 3.4028235e+38, which read as a double lies slightly above the float itself,
  // yet must still convert back to it.
  const float kFloatMax = std::numeric_limits<float>::max();
  const ConversionCase cases[] = {
      // Empty is 0, False or "".
      {Value(), To::kInt16, "int16(0)"},
      {Value(), To::kInt32, "int32(0)"},
      {Value(), To::kSingle, "single(0)"},
      {Value(), To::kDouble, "double(0)"},
      {Value(), To::kBoolean, "boolean(False)"},
      {Value(), To::kText, "text(\"\")"},

      // Integers widen and narrow; narrowing fails when the value does not fit.
      {Value::Int16(-32768), To::kInt32, "int32(-32768)"},
      {Value::Int16(7), To::kText, "text(\"7\")"},
      {Value::Int16(7), To::kDouble, "double(7)"},
      {Value::Int32(-32768), To::kInt16, "int16(-32768)"},
      {Value::Int32(40000), To::kInt16, kOverflow},
      {Value::Int32(-40000), To::kInt16, kOverflow},
      {Value::Int32(16777217), To::kSingle, "single(16777216)"},
      {Value::Int32(2147483647), To::kText, "text(\"2147483647\")"},

      // Any non-zero number is True, zero is False.
      {Value::Int16(1), To::kBoolean, "boolean(True)"},
      {Value::Int16(-1), To::kBoolean, "boolean(True)"},
      {Value::Int32(0), To::kBoolean, "boolean(False)"},
      {Value::Double(0.25), To::kBoolean, "boolean(True)"},
      {Value::Single(-0.0f), To::kBoolean, "boolean(False)"},

      // Floating point rounds half to even and fails when the result does not fit.
      {Value::Single(2.5f), To::kInt16, "int16(2)"},
      {Value::Single(3.5f), To::kInt16, "int16(4)"},
      {Value::Single(-2.5f), To::kInt16, "int16(-2)"},
      {Value::Double(0.5), To::kInt32, "int32(0)"},
      {Value::Double(1.5), To::kInt32, "int32(2)"},
      {Value::Double(32767.5), To::kInt16, kOverflow},
      {Value::Double(32767.5), To::kInt32, "int32(32768)"},
      {Value::Single(1e10f), To::kInt32, kOverflow},
      {Value::Double(std::numeric_limits<double>::quiet_NaN()), To::kInt16, kOverflow},
      {Value::Single(0.1f), To::kDouble, "double(0.10000000149011612)"},
      {Value::Double(0.1), To::kSingle, "single(0.1)"},
      {Value::Double(1e39), To::kSingle, kOverflow},
      {Value::Double(-1e39), To::kSingle, kOverflow},
      {Value::Double(3.4028235e38), To::kSingle, "single(3.4028235e+38)"},
      {Value::Single(kFloatMax), To::kText, "text(\"3.4028235e+38\")"},
      {Value::Single(0.1f), To::kText, "text(\"0.1\")"},
      {Value::Double(0.1), To::kText, "text(\"0.1\")"},
      {Value::Double(1e21), To::kText, "text(\"1e+21\")"},

      // Booleans are -1 and 0, and read as "True" and "False".
      {Value::Bool(true), To::kInt16, "int16(-1)"},
      {Value::Bool(true), To::kInt32, "int32(-1)"},
      {Value::Bool(true), To::kSingle, "single(-1)"},
      {Value::Bool(true), To::kDouble, "double(-1)"},
      {Value::Bool(true), To::kText, "text(\"True\")"},
      {Value::Bool(false), To::kInt16, "int16(0)"},
      {Value::Bool(false), To::kText, "text(\"False\")"},

      // Numeric text, blanks around it allowed.
      {Value::Text("12"), To::kInt16, "int16(12)"},
      {Value::Text(" 12 "), To::kInt16, "int16(12)"},
      {Value::Text("\t12"), To::kInt32, "int32(12)"},
      {Value::Text("12.5"), To::kInt16, "int16(12)"},
      {Value::Text("13.5"), To::kInt16, "int16(14)"},
      {Value::Text("-7"), To::kInt32, "int32(-7)"},
      {Value::Text("+7"), To::kInt32, "int32(7)"},
      {Value::Text("1e3"), To::kInt32, "int32(1000)"},
      {Value::Text(".5"), To::kDouble, "double(0.5)"},
      {Value::Text("5."), To::kDouble, "double(5)"},
      {Value::Text("2.5E-1"), To::kSingle, "single(0.25)"},
      {Value::Text("40000"), To::kInt16, kOverflow},
      {Value::Text("1e999"), To::kDouble, kOverflow},
      {Value::Text("-1e999"), To::kDouble, kOverflow},
      {Value::Text("1e-999"), To::kDouble, "double(0)"},
      {Value::Text("0.0000000000000000000000000000000000000000001e-999"), To::kDouble, "double(0)"},
      {Value::Text("3.5e38"), To::kSingle, kOverflow},
      {Value::Text("0"), To::kBoolean, "boolean(False)"},
      {Value::Text("0.0001"), To::kBoolean, "boolean(True)"},
      {Value::Text("abc"), To::kText, "text(\"abc\")"},

      // "True" and "False" in any case; they are -1 and 0 as numbers too.
      {Value::Text("True"), To::kBoolean, "boolean(True)"},
      {Value::Text("true"), To::kBoolean, "boolean(True)"},
      {Value::Text(" FALSE "), To::kBoolean, "boolean(False)"},
      {Value::Text("True"), To::kInt16, "int16(-1)"},
      {Value::Text("false"), To::kDouble, "double(0)"},

      // Anything else is not a number.
      {Value::Text(""), To::kInt16, kTypeMismatch},
      {Value::Text("   "), To::kInt32, kTypeMismatch},
      {Value::Text("abc"), To::kInt16, kTypeMismatch},
      {Value::Text("12abc"), To::kInt32, kTypeMismatch},
      {Value::Text("1 2"), To::kInt32, kTypeMismatch},
      {Value::Text("- 5"), To::kInt32, kTypeMismatch},
      {Value::Text("1e"), To::kDouble, kTypeMismatch},
      {Value::Text("."), To::kDouble, kTypeMismatch},
      {Value::Text("0x10"), To::kInt32, kTypeMismatch},
      {Value::Text("inf"), To::kDouble, kTypeMismatch},
      {Value::Text("nan"), To::kSingle, kTypeMismatch},
      {Value::Text("1,5"), To::kDouble, kTypeMismatch},
      {Value::Text("yes"), To::kBoolean, kTypeMismatch},
      {Value::Text("Truth"), To::kBoolean, kTypeMismatch},
  };
  for (const ConversionCase& c : cases) {
    // A mismatch does not stop the loop, so one run reports every failing row. The message names
    // the source value; the target type shows in the expected text unless that is an error.
    EXPECT_EQ(Convert(c.from, c.to), c.expected) << "converting " << c.from.Describe();
  }
}

// The order of a and b carries no meaning, because the loop tries both.
struct EqualityCase {
  Value a, b;
  bool equal;
};

// Equality is stricter than conversion: Empty converts to 0 and "1" converts to 1, yet neither
// equals that number. Mixed numeric types have to be compared without narrowing: 0.1f widens to
// 0.10000000149011612 and differs from 0.1, whereas narrowing 0.1 to single would make them equal.
// True equals -1 and not 1, although 1 converts to True.
TEST(ValueEquality, IsByValueAcrossNumericTypesButNeverBetweenTextAndNumbers) {
  const EqualityCase cases[] = {
      {Value::Int32(1), Value::Int16(1), true},
      {Value::Int16(1), Value::Single(1.0f), true},
      {Value::Single(1.0f), Value::Double(1.0), true},
      {Value::Int32(1), Value::Double(1.0), true},
      {Value::Int32(70000), Value::Int16(4464), false},  // 70000 wrapped to 16 bits
      {Value::Single(0.5f), Value::Double(0.5), true},
      {Value::Single(0.1f), Value::Double(0.1), false},  // 0.1f is not the double 0.1
      {Value::Bool(true), Value::Int16(-1), true},
      {Value::Bool(true), Value::Int32(-1), true},
      {Value::Bool(true), Value::Int16(1), false},
      {Value::Bool(false), Value::Int16(0), true},
      {Value::Bool(true), Value::Bool(true), true},
      {Value::Bool(true), Value::Bool(false), false},
      {Value::Text("a"), Value::Text("a"), true},
      {Value::Text("a"), Value::Text("A"), false},
      {Value::Text("1"), Value::Text(" 1"), false},
      {Value::Text("1"), Value::Int16(1), false},
      {Value::Text("True"), Value::Bool(true), false},
      {Value::Text(""), Value(), false},
      {Value(), Value(), true},
      {Value(), Value::Int16(0), false},
      {Value(), Value::Bool(false), false},
  };
  for (const EqualityCase& c : cases) {
    EXPECT_EQ(c.a == c.b, c.equal) << c.a.Describe() << " == " << c.b.Describe();
    // The swapped order catches a comparison that handles a pair of types on one side only, such
    // as Int16 with Single but not Single with Int16.
    EXPECT_EQ(c.b == c.a, c.equal) << c.b.Describe() << " == " << c.a.Describe();
  }
}

TEST(ValueTypeNames, ReadBackAsTheirTypeAndUnknownNamesAreRefused) {
  // The list is kept by hand, so a new ValueType is covered only once it is added here.
  for (ValueType t : {ValueType::kEmpty, ValueType::kInt16, ValueType::kInt32, ValueType::kSingle,
                      ValueType::kDouble, ValueType::kBoolean, ValueType::kText}) {
    // Starts as kEmpty, so for the other types a lookup that reports success without storing a
    // type fails the comparison below.
    ValueType back = ValueType::kEmpty;
    // Stops the test on failure, since the stored type means nothing when the name was not found.
    ASSERT_TRUE(TypeFromName(TypeName(t), back)) << TypeName(t);
    EXPECT_EQ(back, t) << TypeName(t);
  }
  // Only needed as an output argument; its content after a refusal is not checked.
  ValueType unused{};
  EXPECT_FALSE(TypeFromName("Int16", unused));
  EXPECT_FALSE(TypeFromName("float", unused));
  // An empty name is refused rather than read as kEmpty. With the round trip above, this means
  // TypeName must give kEmpty a non-empty name.
  EXPECT_FALSE(TypeFromName("", unused));
}

}  // namespace
}  // namespace orv::model
