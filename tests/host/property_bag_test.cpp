/*
 * Checks how PropertyBag stores and looks up named values, and how SameName compares names. The
 * write and read tests run tables of cases, each giving an input and the exact text expected, so a
 * new rule can be covered by adding a row. A round-trip test then joins both halves: what is read
 * from a restored bag and written back must leave that bag unchanged. Entry order, key spelling
 * and value type all count in these comparisons, because Show puts them into the compared text.
 */
#include "platform/host/definition/property_bag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/model/names.h"

namespace orv::host {
namespace {

using model::SameName;
using model::Value;

// Joins the entries in the bag's own order, so one string comparison covers order, spelling and
// type; an empty bag gives "[]".
std::string Show(const PropertyBag& bag) {
  std::string s;
  for (const PropertyEntry& e : bag.entries()) {
    if (!s.empty()) s += ", ";
    s += e.key + "=" + e.value.Describe();
  }
  return "[" + s + "]";
}

struct WriteCase {
  const char* what;
  std::vector<PropertyEntry> stored;
  const char* key;
  Value value, default_value;
  std::string expected;
};

TEST(PropertyBagWrite, StoresOnlyValuesThatDifferFromTheirDefault) {
  // Equality with the default ignores integer width but not kind: int32(1) matches int16(1) and is
  // dropped, while text "0" does not match int16(0) and is kept.
  const WriteCase cases[] = {
      {"the 32-bit 1 equals the 16-bit default 1",
       {},
       "BorderStyle",
       Value::Int32(1),
       Value::Int16(1),
       "[]"},
      {"a value other than its default is stored",
       {},
       "Alignment",
       Value::Int32(2),
       Value::Int16(0),
       "[Alignment=int32(2)]"},
      {"True equals the default True", {}, "Enabled", Value::Bool(true), Value::Bool(true), "[]"},
      {"False differs from the default True",
       {},
       "Enabled",
       Value::Bool(false),
       Value::Bool(true),
       "[Enabled=boolean(False)]"},
      {"text never equals a number",
       {},
       "Alignment",
       Value::Text("0"),
       Value::Int16(0),
       "[Alignment=text(\"0\")]"},
      {"anything but empty differs from an empty default",
       {},
       "_extentx",
       Value::Int32(0),
       Value(),
       "[_extentx=int32(0)]"},
      {"writing the default removes the stored entry",
       {{"alignment", Value::Int32(2)}, {"BorderStyle", Value::Int32(0)}},
       "Alignment",
       Value::Int32(0),
       Value::Int16(0),
       "[BorderStyle=int32(0)]"},
      {"a re-written key keeps its place and spelling",
       {{"_extentx", Value::Int32(6588)},
        {"alignment", Value::Int32(2)},
        {"Enabled", Value::Bool(false)}},
       "ALIGNMENT",
       Value::Int32(1),
       Value::Int16(0),
       "[_extentx=int32(6588), alignment=int32(1), Enabled=boolean(False)]"},
      {"a new key goes last",
       {{"Alignment", Value::Int32(2)}},
       "BorderStyle",
       Value::Int32(0),
       Value::Int16(1),
       "[Alignment=int32(2), BorderStyle=int32(0)]"},
  };
  for (const WriteCase& c : cases) {
    // Each case starts from its own bag, so no write carries over to the next row.
    PropertyBag bag(c.stored);
    bag.WriteProperty(c.key, c.value, c.default_value);
    EXPECT_EQ(Show(bag), c.expected) << c.what;
  }
}

struct ReadCase {
  const char* key;
  Value default_value;
  std::string expected;
};

// The stored set of the demo window's control: the host's extent entries and "alignment" 2.
PropertyBag DemoBag() {
  return PropertyBag({{"_extentx", Value::Int32(6588)},
                      {"_extenty", Value::Int32(873)},
                      {"alignment", Value::Int32(2)}});
}

TEST(PropertyBagRead, GivesTheStoredValueUnderAnyCaseOrTheDefault) {
  // The integer width tells where a result came from: int32(2) is the stored entry, int16(1) the
  // caller's default handed back unconverted. A prefix or a trailing space makes a different name.
  const ReadCase cases[] = {
      {"Alignment", Value::Int16(0), "int32(2)"},   {"ALIGNMENT", Value::Int16(0), "int32(2)"},
      {"BorderStyle", Value::Int16(1), "int16(1)"}, {"Enabled", Value::Bool(true), "boolean(True)"},
      {"Align", Value::Int16(0), "int16(0)"},       {"alignment ", Value(), "empty"},
  };
  const PropertyBag bag = DemoBag();
  for (const ReadCase& c : cases) {
    EXPECT_EQ(bag.ReadProperty(c.key, c.default_value).Describe(), c.expected) << c.key;
  }
}

TEST(PropertyBagRoundTrip, WritingBackTheRestoredPropertiesChangesNothing) {
  PropertyBag bag = DemoBag();
  const Value alignment = bag.ReadProperty("Alignment", Value::Int16(0));
  const Value border = bag.ReadProperty("BorderStyle", Value::Int16(1));
  const Value enabled = bag.ReadProperty("Enabled", Value::Bool(true));
  // The values go back as Int32 whatever type was read. Alignment 2 differs from 0 and overwrites
  // the entry under its stored lower-case spelling; BorderStyle becomes int32(1), equals int16(1)
  // and adds nothing.
  bag.WriteProperty("Alignment", Value::Int32(alignment.ToInt32()), Value::Int16(0));
  bag.WriteProperty("BorderStyle", Value::Int32(border.ToInt32()), Value::Int16(1));
  bag.WriteProperty("Enabled", Value::Bool(enabled.ToBoolean() != model::kFalse),
                    Value::Bool(true));
  EXPECT_EQ(Show(bag), Show(DemoBag()));
}

struct NameCase {
  const char* a;
  const char* b;
  bool same;
};

TEST(SameName, IgnoresAsciiLetterCaseOnly) {
  // The unequal lengths are tried both ways round, so a comparison that stops at the end of either
  // name fails. In the last row the second bytes, 0x89 and 0xA9, also differ only by 0x20.
  const NameCase cases[] = {
      {"Alignment", "alignment", true},
      {"ShapeBorder", "SHAPEBORDER", true},
      {"", "", true},
      {"a", "ab", false},
      {"ab", "a", false},
      {"[", "{", false},  // differ by the case bit but are not letters
      {"@", "`", false},
      {"\xC3\x89", "\xC3\xA9", false},  // É and é: not ASCII
  };
  for (const NameCase& c : cases) {
    EXPECT_EQ(SameName(c.a, c.b), c.same) << '"' << c.a << "\" vs \"" << c.b << '"';
  }
}

}  // namespace
}  // namespace orv::host
