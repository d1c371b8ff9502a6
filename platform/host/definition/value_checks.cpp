/*
 * Turns single JSON values into typed ones, or throws a DefinitionError that names the source, the
 * JSON pointer and the problem. Callers pass the pointer along with each value, since a JSON node
 * does not know its own place. Each check tests the JSON type before converting, so a wrong type
 * is reported as a definition error and not as an exception of the JSON library. Property lists
 * build on the simpler checks: an entry's type name is read first and decides how its value is
 * checked.
 */
#include "platform/host/definition/value_checks.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "platform/host/definition/definition.h"
#include "platform/model/failure.h"
#include "platform/model/names.h"
#include "platform/model/numeric.h"

namespace orv::host::definition_detail {

using model::Value;
using model::ValueType;

std::string Shown(const Json& j) {
  if (j.is_object()) return "an object";
  if (j.is_array()) return "an array";
  std::string s = j.dump();
  if (s.size() > 40) {
    // Text over 40 bytes is cut to at most 37 plus the three dots. If byte 37 is inside a
    // multi-byte character, the cut moves back to that character's first byte, dropping it whole:
    // one at bytes 36 and 37 gives a cut at 36.
    std::size_t cut = 37;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8
    s = s.substr(0, cut) + "...";
  }
  return s;
}

// Does not return. Callers rely on that: Required, for one, dereferences its pointer right after a
// failed test. An empty pointer stands for the root and is left out of the message.
void ValueChecks::Fail(const std::string& pointer, const std::string& problem) const {
  if (pointer.empty()) throw DefinitionError(source_ + ": " + problem);
  throw DefinitionError(source_ + ": " + pointer + ": " + problem);
}

void ValueChecks::Object(const Json& j, const std::string& pointer,
                    std::span<const std::string_view> fields) const {
  if (!j.is_object()) Fail(pointer, "expected an object, got " + Shown(j));
  for (const auto& [key, value] : j.items()) {
    if (std::find(fields.begin(), fields.end(), key) == fields.end()) {
      Fail(Child(pointer, key), "unknown field");
    }
  }
}

const Json* ValueChecks::Optional(const Json& object, std::string_view key) const {
  const auto it = object.find(key);
  // The result points into object, so it is valid only while that JSON stays alive and unchanged.
  return it == object.end() ? nullptr : &*it;
}

const Json& ValueChecks::Required(const Json& object, const std::string& pointer,
                             std::string_view key) const {
  const Json* j = Optional(object, key);
  if (j == nullptr) Fail(Child(pointer, key), "missing");
  return *j;
}

std::int64_t ValueChecks::Integer(const Json& j, const std::string& pointer, std::int64_t lo,
                             std::int64_t hi) const {
  // A number written with a fraction or exponent is not an integer here, so 5.0 is refused.
  if (!j.is_number_integer()) Fail(pointer, "expected an integer, got " + Shown(j));
  // Values above the int64 maximum are caught before the conversion, which would wrap them:
  // 18446744073709551615 would become -1 and could pass a range that allows negatives.
  if (j.is_number_unsigned() &&
      j.get<std::uint64_t>() >
          static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
    Fail(pointer, Shown(j) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
  }
  const auto v = j.get<std::int64_t>();
  if (v < lo || v > hi) {
    Fail(pointer,
         std::to_string(v) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
  }
  return v;
}

std::string ValueChecks::String(const Json& j, const std::string& pointer) const {
  if (!j.is_string()) Fail(pointer, "expected a string, got " + Shown(j));
  return j.get<std::string>();
}

bool ValueChecks::Bool(const Json& j, const std::string& pointer) const {
  if (!j.is_boolean()) Fail(pointer, "expected true or false, got " + Shown(j));
  return j.get<bool>();
}

const Json& ValueChecks::Array(const Json& j, const std::string& pointer) const {
  if (!j.is_array()) Fail(pointer, "expected an array, got " + Shown(j));
  return j;
}

ModuleLCDComponent::ColorRef ValueChecks::Colour(const Json& j, const std::string& at) const {
  const std::string s = String(j, at);
  std::uint32_t v = 0;
  const bool hex =
      s.size() == 10 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
      std::all_of(s.begin() + 2, s.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
      });
  if (!hex) Fail(at, Shown(Json(s)) + " is not a colour (0x and 8 hex digits)");
  // from_chars takes no "0x" prefix, so it starts after it. Its result needs no test, as exactly 8
  // hex digits were checked above and they fit in 32 bits.
  std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
  // 0x00 is a plain colour, 0x80 a system colour; nothing else is a colour.
  if ((v >> 24) != 0x00 && (v >> 24) != 0x80) {
    Fail(at, Shown(Json(s)) + " is not a colour (the high byte must be 00 or 80)");
  }
  // A system colour has the top bit set and so turns negative: "0x80000005" becomes -2147483643.
  return static_cast<ModuleLCDComponent::ColorRef>(v);
}

Value ValueChecks::PropertyValue(ValueType type, const Json* j, const std::string& pointer) const {
  // The one type whose Value may be left out; an explicit null means the same.
  if (type == ValueType::kEmpty) {
    if (j != nullptr && !j->is_null())
      Fail(pointer, "expected null for type empty, got " + Shown(*j));
    return Value();
  }
  if (j == nullptr) Fail(pointer, "missing");
  switch (type) {
    case ValueType::kInt16:
      return Value::Int16(
          static_cast<model::Int16>(Integer(*j, pointer, std::numeric_limits<model::Int16>::min(),
                                            std::numeric_limits<model::Int16>::max())));
    case ValueType::kInt32:
      return Value::Int32(
          static_cast<model::Int32>(Integer(*j, pointer, std::numeric_limits<model::Int32>::min(),
                                            std::numeric_limits<model::Int32>::max())));
    case ValueType::kSingle: {
      if (!j->is_number()) Fail(pointer, "expected a number, got " + Shown(*j));
      float f = 0;
      // A false from RunStep means the number did not convert to a single, and it becomes an error
      // with the field's place.
      if (!model::RunStep([&] { f = model::CheckedSingle(j->get<double>()); })) {
        Fail(pointer, Shown(*j) + " is out of range for single");
      }
      return Value::Single(f);
    }
    case ValueType::kDouble:
      if (!j->is_number()) Fail(pointer, "expected a number, got " + Shown(*j));
      // Any JSON number will do, so an integer 3 is stored as the double 3.0.
      return Value::Double(j->get<double>());
    case ValueType::kBoolean:
      return Value::Bool(Bool(*j, pointer));
    case ValueType::kText:
      return Value::Text(String(*j, pointer));
    case ValueType::kEmpty:
      break;
  }
  return Value();
}

std::vector<PropertyEntry> ValueChecks::Properties(const Json& object,
                                              const std::string& pointer) const {
  std::vector<PropertyEntry> entries;
  const Json* list = Optional(object, "Properties");
  if (list == nullptr) return entries;
  const std::string at = Child(pointer, "Properties");
  Array(*list, at);
  for (std::size_t i = 0; i < list->size(); ++i) {
    const Json& p = (*list)[i];
    const std::string here = Child(at, i);
    static constexpr std::string_view kEntryFields[] = {"Key", "Type", "Value"};
    Object(p, here, kEntryFields);
    std::string key = String(Required(p, here, "Key"), Child(here, "Key"));
    if (key.empty()) Fail(Child(here, "Key"), "empty key");
    // Keys are compared as PropertyBag compares them. It returns the first match, so a second
    // entry differing only in letter case could never be read.
    for (std::size_t k = 0; k < entries.size(); ++k) {
      if (model::SameName(entries[k].key, key)) {
        Fail(Child(here, "Key"),
             "duplicate key " + Shown(Json(key)) + " (also at " + Child(at, k) + ")");
      }
    }
    const std::string type_name = String(Required(p, here, "Type"), Child(here, "Type"));
    ValueType type{};
    if (!model::TypeFromName(type_name, type)) {
      Fail(Child(here, "Type"), "unknown type " + Shown(Json(type_name)));
    }
    // Value is looked up with Optional because type empty may lack it; for the other types
    // PropertyValue reports it as missing.
    entries.push_back(
        {std::move(key), PropertyValue(type, Optional(p, "Value"), Child(here, "Value"))});
  }
  return entries;
}

}  // namespace orv::host::definition_detail
