/*
 * Turns form and user control definitions from JSON text into structs and back, and refuses text
 * that breaks their rules with a DefinitionError naming the source and the place. Reading runs a
 * syntax pass, then the document parse, then the unknown-key check and the field tables, and last
 * the array that follows them. Writing walks the same tables, so a field added to a table is both
 * read and written, while the arrays are handled separately on the two sides. The place is a JSON
 * pointer string extended at each step down. Reading stops at the first problem and returns no
 * partial definition.
 */
#include "platform/host/definition.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <set>
#include <span>
#include <variant>

#include <nlohmann/json.hpp>

#include "platform/model/numeric.h"

namespace orv::host {
namespace {

using Json = nlohmann::ordered_json;
using model::Value;
using model::ValueType;

// The constituent tables below take these as inclusive upper limits for Index and Interval, so an
// Index of 32767 is read and 32768 is refused.
constexpr std::int32_t kMaxIndex = 32767;
constexpr std::int32_t kMaxInterval = 65535;

// A key may hold any character; a control character is shown escaped as in JSON text, so
// that a message naming the place stays on one line.
std::string EscapePointerToken(std::string_view token) {
  // The tilde and the slash are escaped as JSON Pointer requires, since a bare slash would read as
  // one more level. The key "a/b" at the root is shown as "/a~1b".
  std::string out;
  for (char c : token) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '~') {
      out += "~0";
    } else if (c == '/') {
      out += "~1";
    } else if (u < 0x20 || u == 0x7F) {
      std::array<char, 8> escaped{};
      std::snprintf(escaped.data(), escaped.size(), "\\u%04x", u);
      out += c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : escaped.data();
    } else {
      out += c;
    }
  }
  return out;
}

// The root's pointer is the empty string, so a field of the root becomes "/Form" and not "Form".
std::string Child(const std::string& pointer, std::string_view token) {
  return pointer + "/" + EscapePointerToken(token);
}

// Indexes count from 0, as in JSON Pointer: element 2 of "/Controls" is "/Controls/2".
std::string Child(const std::string& pointer, std::size_t index) {
  return pointer + "/" + std::to_string(index);
}

// --- Syntax ------------------------------------------------------------------------------

// A first pass over the text that builds nothing: it finds syntax errors with their byte
// position, and repeated keys in one object, which the document parser would silently merge.
class SyntaxCheck final : public nlohmann::json_sax<Json> {
 public:
  // A scalar's value is ignored here. It matters only because it takes up a place when it stands
  // in an array. Returning true lets the pass go on.
  bool null() override { return Scalar(); }
  bool boolean(bool) override { return Scalar(); }
  bool number_integer(number_integer_t) override { return Scalar(); }
  bool number_unsigned(number_unsigned_t) override { return Scalar(); }
  bool number_float(number_float_t, const string_t&) override { return Scalar(); }
  bool string(string_t&) override { return Scalar(); }
  bool binary(binary_t&) override { return Scalar(); }
  bool start_object(std::size_t) override { return Open(false); }
  bool start_array(std::size_t) override { return Open(true); }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }

  bool key(string_t& k) override {
    // A key comes after its object was opened, so there is a level to look at. The token is set
    // before the test, so that Pointer() names the repeated key itself.
    Level& f = levels_.back();
    f.token = k;
    // Keys are compared exactly here, so "Name" and "name" in one object do not count as
    // duplicates in this pass.
    if (!f.keys.insert(k).second) {
      problem_pointer_ = Pointer();
      problem_ = "duplicate field";
      return false;
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    // A set position marks the problem as one of syntax. Message() then reports a line and column
    // instead of a pointer.
    syntax_position_ = position;
    problem_ = ex.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: <what>" -> "<what>"
    if (const auto bracket = problem_.find("] "); bracket != std::string::npos) {
      problem_.erase(0, bracket + 2);
    }
    // The library's own position is cut off because Message() works out one of its own. Text with
    // neither lead is kept as it stands.
    for (const std::string_view lead : {"parse error at ", "parse error: "}) {
      if (problem_.rfind(lead, 0) == 0) {
        const auto colon = problem_.find(": ");
        if (colon != std::string::npos) problem_.erase(0, colon + 2);
        break;
      }
    }
    return false;
  }

  // The message for the first problem found, or empty.
  std::string Message(std::string_view text, std::string_view source) const {
    // An empty problem means the whole text passed, which is how Parse() tells success from
    // failure.
    if (problem_.empty()) return "";
    if (!syntax_position_) {
      return std::string(source) + ": " + problem_pointer_ + ": " + problem_;
    }
    // The parser's position counts the characters read, the offending one included.
    const std::size_t at = std::min(*syntax_position_ > 0 ? *syntax_position_ - 1 : 0, text.size());
    const std::string_view before = text.substr(0, at);
    const std::size_t line =
        1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t line_start =
        before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    return std::string(source) + ": line " + std::to_string(line) + ", column " +
           std::to_string(at - line_start + 1) + ": " + problem_;
  }

 private:
  // One open object or array. The token is the key or index being read in it, so the tokens from
  // the outermost level inwards spell the current place. An array uses the counter, an object the
  // set of keys.
  struct Level {
    bool array = false;
    std::size_t next = 0;
    std::string token;
    std::set<std::string> keys;
  };

  // A value starting inside an array is that array's next element.
  void Begin() {
    // Must run before a nested container pushes its own level, because the index belongs to the
    // array around it. In an object the token was already set by key().
    if (!levels_.empty() && levels_.back().array) {
      levels_.back().token = std::to_string(levels_.back().next++);
    }
  }
  bool Scalar() {
    Begin();
    return true;
  }
  bool Open(bool array) {
    Begin();
    levels_.push_back(Level{array, 0, {}, {}});
    return true;
  }
  // Going back to the outer level leaves its token alone. The next key or array element replaces
  // it.
  bool Close() {
    levels_.pop_back();
    return true;
  }
  std::string Pointer() const {
    std::string p;
    // With {"a":[{"b":1,"b":2}]} the levels hold "a", "0" and "b" when the second "b" arrives,
    // which gives "/a/0/b".
    for (const Level& f : levels_) p = Child(p, f.token);
    return p;
  }

  // The outermost container is first. It is empty before the root opens and again after it closes.
  std::vector<Level> levels_;
  std::string problem_;
  std::string problem_pointer_;
  std::optional<std::size_t> syntax_position_;
};

// The text is parsed twice on purpose: the first pass gives exact error places and finds repeated
// keys, the second builds the document. Library exceptions from either are turned into
// DefinitionError, so callers have one type to catch.
Json Parse(std::string_view text, std::string_view source) {
  SyntaxCheck check;
  try {
    Json::sax_parse(text.begin(), text.end(), &check);
  } catch (const nlohmann::json::exception& e) {
    throw DefinitionError(std::string(source) + ": " + e.what());
  }
  // The result of sax_parse is not used, because a pass that was stopped has always left a problem
  // behind in the check.
  if (std::string message = check.Message(text, source); !message.empty()) {
    throw DefinitionError(message);
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw DefinitionError(std::string(source) + ": " + e.what());
  }
}

// --- Reading -----------------------------------------------------------------------------

bool IsNameStart(char c) {
  // The ranges are spelled out so that a name is plain ASCII whatever the locale.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9');
}

bool IsName(std::string_view s) {
  return !s.empty() && IsNameStart(s.front()) && std::all_of(s.begin(), s.end(), IsNameChar);
}

bool IsClassId(std::string_view s) {
  const auto dot = s.find('.');
  // The split is at the first dot, so exactly one dot is allowed: in "A.B.C" the second part is
  // "B.C", which is not a name.
  return dot != std::string_view::npos && IsName(s.substr(0, dot)) && IsName(s.substr(dot + 1));
}

// A found value as a message shows it: scalars as written, containers by their kind.
std::string Shown(const Json& j) {
  if (j.is_object()) return "an object";
  if (j.is_array()) return "an array";
  std::string s = j.dump();
  // The limit counts bytes of the dumped text, its quotes included. 37 bytes and the three dots
  // make 40, and a cut that would fall inside a character moves back to that character's start. A
  // string cut this way loses its closing quote.
  if (s.size() > 40) {
    std::size_t cut = 37;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8
    s = s.substr(0, cut) + "...";
  }
  return s;
}

// Checks JSON values and converts them, reporting through Fail(). It holds nothing but the
// source's name, so a pointer is passed to each check. The values are borrowed from the parsed
// document, which must outlive the references and pointers handed out.
class Reader {
 public:
  explicit Reader(std::string_view source) : source_(source) {}

  [[noreturn]] void Fail(const std::string& pointer, const std::string& problem) const {
    // The root has an empty pointer, and its messages leave that part out.
    if (pointer.empty()) throw DefinitionError(source_ + ": " + problem);
    throw DefinitionError(source_ + ": " + pointer + ": " + problem);
  }

  // j must be an object holding no fields besides `fields`.
  void Object(const Json& j, const std::string& pointer,
              std::span<const std::string_view> fields) const {
    if (!j.is_object()) Fail(pointer, "expected an object, got " + Shown(j));
    for (const auto& [key, value] : j.items()) {
      // A misspelt optional field is caught here. Without this check it would be ignored and the
      // default would silently stay.
      if (std::find(fields.begin(), fields.end(), key) == fields.end()) {
        Fail(Child(pointer, key), "unknown field");
      }
    }
  }

  // Null means that the key is absent. A key holding JSON null gives a pointer to that null value,
  // which the type checks then judge.
  const Json* Optional(const Json& object, std::string_view key) const {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
  }

  const Json& Required(const Json& object, const std::string& pointer, std::string_view key) const {
    const Json* j = Optional(object, key);
    if (j == nullptr) Fail(Child(pointer, key), "missing");
    return *j;
  }

  std::int64_t Integer(const Json& j, const std::string& pointer, std::int64_t lo,
                       std::int64_t hi) const {
    // The test is on how the number is written: 5 passes, while 5.0 is a floating-point number in
    // the library and is refused.
    if (!j.is_number_integer()) Fail(pointer, "expected an integer, got " + Shown(j));
    // Values above the signed maximum must be caught before the conversion below.
    // 18446744073709551615 would otherwise turn into -1 and could pass a range that allows
    // negatives.
    if (j.is_number_unsigned() &&
        j.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      Fail(pointer,
           Shown(j) + " is out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    }
    const auto v = j.get<std::int64_t>();
    if (v < lo || v > hi) {
      Fail(pointer, std::to_string(v) + " is out of range " + std::to_string(lo) + ".." +
                        std::to_string(hi));
    }
    return v;
  }

  std::string String(const Json& j, const std::string& pointer) const {
    if (!j.is_string()) Fail(pointer, "expected a string, got " + Shown(j));
    return j.get<std::string>();
  }

  bool Bool(const Json& j, const std::string& pointer) const {
    if (!j.is_boolean()) Fail(pointer, "expected true or false, got " + Shown(j));
    return j.get<bool>();
  }

  const Json& Array(const Json& j, const std::string& pointer) const {
    if (!j.is_array()) Fail(pointer, "expected an array, got " + Shown(j));
    return j;
  }

  // The text form is fixed at ten characters, the same form ColourText() writes.
  ModuleLCDComponent::ColorRef Colour(const Json& j, const std::string& at) const {
    const std::string s = String(j, at);
    std::uint32_t v = 0;
    const bool hex =
        s.size() == 10 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
        std::all_of(s.begin() + 2, s.end(), [](char c) {
          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        });
    if (!hex) Fail(at, Shown(Json(s)) + " is not a colour (0x and 8 hex digits)");
    // The eight checked hex digits fill 32 bits at most, so this conversion cannot fail or
    // overflow, and its result need not be tested.
    std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
    // 0x00 is a plain colour, 0x80 a system colour; nothing else is a colour.
    if ((v >> 24) != 0x00 && (v >> 24) != 0x80) {
      Fail(at, Shown(Json(s)) + " is not a colour (the high byte must be 00 or 80)");
    }
    return static_cast<ModuleLCDComponent::ColorRef>(v);
  }

  Value PropertyValue(ValueType type, const Json* j, const std::string& pointer) const {
    // An empty value may have its "Value" left out or given as null. For the other types a missing
    // "Value" is an error, which is why j is a pointer.
    if (type == ValueType::kEmpty) {
      if (j != nullptr && !j->is_null())
        Fail(pointer, "expected null for type empty, got " + Shown(*j));
      return Value();
    }
    if (j == nullptr) Fail(pointer, "missing");
    switch (type) {
      case ValueType::kInt16:
        // The limits are those of the target type, so the cast loses nothing: 40000 is refused as
        // an Int16 but read as an Int32.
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
        // A number too large for a single makes the step return false, and that is reported with
        // its place instead of as a bare numeric failure.
        if (!model::RunStep([&] { f = model::CheckedSingle(j->get<double>()); })) {
          Fail(pointer, Shown(*j) + " is out of range for single");
        }
        return Value::Single(f);
      }
      case ValueType::kDouble:
        // Whole numbers are accepted too: is_number() holds for 3 as well as for 3.5.
        if (!j->is_number()) Fail(pointer, "expected a number, got " + Shown(*j));
        return Value::Double(j->get<double>());
      case ValueType::kBoolean:
        return Value::Bool(Bool(*j, pointer));
      case ValueType::kText:
        return Value::Text(String(*j, pointer));
      // Already answered at the top. The case is listed so that the switch names each type.
      case ValueType::kEmpty:
        break;
    }
    return Value();
  }

  std::vector<PropertyEntry> Properties(const Json& object, const std::string& pointer) const {
    std::vector<PropertyEntry> entries;
    const Json* list = Optional(object, "Properties");
    // A control without the array simply has no properties.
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
      // Each element read so far was either stored or ended the reading, so k is also the earlier
      // key's index in the JSON array and can be shown as its place. SameName decides what counts
      // as the same key, not plain equality.
      for (std::size_t k = 0; k < entries.size(); ++k) {
        if (SameName(entries[k].key, key)) {
          Fail(Child(here, "Key"),
               "duplicate key " + Shown(Json(key)) + " (also at " + Child(at, k) + ")");
        }
      }
      // The type is settled before the value, because it decides which JSON values are accepted.
      const std::string type_name = String(Required(p, here, "Type"), Child(here, "Type"));
      ValueType type{};
      if (!model::TypeFromName(type_name, type)) {
        Fail(Child(here, "Type"), "unknown type " + Shown(Json(type_name)));
      }
      entries.push_back(
          {std::move(key), PropertyValue(type, Optional(p, "Value"), Child(here, "Value"))});
    }
    return entries;
  }

 private:
  std::string source_;
};

// --- Writing -----------------------------------------------------------------------------

std::string ColourText(ModuleLCDComponent::ColorRef c) {
  // The colour goes through an unsigned type so that the high bit prints as a digit. A stored
  // -2147483643 is written as "0x80000005", which Reader::Colour takes back.
  std::array<char, 16> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "0x%08X",
                static_cast<unsigned>(static_cast<std::uint32_t>(c)));
  return buffer.data();
}

// A single as the shortest decimal that reads back as the same float, when that decimal also
// survives the reader's way through a double; otherwise the float's exact double value.
Json SingleJson(float f) {
  std::array<char, 32> buffer{};
  // For 0.1f this gives "0.1", and the double read from it narrows to 0.1f again, so 0.1 is
  // stored. Widening the float directly would store 0.10000000149011612.
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), f);
  double d = 0;
  std::from_chars(buffer.data(), written.ptr, d);
  if (static_cast<float>(d) == f) return Json(d);
  return Json(static_cast<double>(f));
}

// The where argument is used only in the error message, and names the definition and the value's
// pointer in it.
Json ValueJson(const Value& v, const std::string& where) {
  switch (v.type()) {
    case ValueType::kEmpty:
      return Json(nullptr);
    case ValueType::kInt16:
      return Json(v.ToInt16());
    case ValueType::kInt32:
      return Json(v.ToInt32());
    case ValueType::kSingle:
    case ValueType::kDouble:
      // JSON has no infinity or NaN, and the library would write them as null, which would not
      // read back as a number. Writing stops instead.
      if (!std::isfinite(v.ToDouble())) {
        throw DefinitionError(where + ": " + v.Describe() + " cannot be stored");
      }
      return v.type() == ValueType::kSingle ? SingleJson(v.ToSingle()) : Json(v.ToDouble());
    case ValueType::kBoolean:
      // Anything other than kFalse is written as true.
      return Json(v.ToBoolean() != model::kFalse);
    case ValueType::kText:
      return Json(v.ToText());
  }
  return Json(nullptr);
}

std::string Dump(const Json& j, const std::string& name) {
  try {
    // An indent of two spaces and a closing newline give the same text for the same definition.
    return j.dump(2) + "\n";
  } catch (const nlohmann::json::exception& e) {
    throw DefinitionError(name + ": " + e.what());  // text that is not UTF-8
  }
}

// --- Fields --------------------------------------------------------------------------------
// Each definition object's fields, in their stored order, as one table that reading (with
// its checks) and writing both walk. Arrays of objects (Controls, Properties, Constituents)
// follow the table and are read and written by hand.

enum class FieldType {
  // The type fixes both the check made on reading and the kind of struct member the field must
  // point to.
  kName,        // an identifier
  kUniqueName,  // an identifier no earlier element of the same array has, in any letter case
  kText,        // any string, or only `only` when that is set
  kClassId,     // "Project.Class"
  kColour,      // "0x" and 8 hex digits
  kPosition,    // -kMaxTwips..kMaxTwips
  kSize,        // 0..kMaxTwips
  kInteger,     // lo..hi
  kIndex,       // lo..hi, written only when present
  kBoolean,
};

// This affects reading alone. WriteFields() also writes optional fields that hold their default,
// except an Index that is not set.
enum class Presence { kRequired, kOptional };  // an optional field left out keeps the default

// One row of a table, tying a JSON key to a member of T. The tables are constexpr and their keys
// are literals, so the views stay valid for the whole run.
template <typename T>
struct Field {
  std::string_view key;
  FieldType type;
  // The alternative must match the type: a string for names, texts and class ids, an int32 for
  // colours, positions, sizes and integers, an optional for an index, a bool for a boolean. The
  // compiler does not check this. A wrong pair throws std::bad_variant_access when the field is
  // read or written.
  std::variant<std::string T::*, std::int32_t T::*, std::optional<std::int32_t> T::*, bool T::*>
      member;
  // Inclusive, and used by kInteger and kIndex alone. Positions and sizes take their limits from
  // kMaxTwips.
  std::int32_t lo = 0, hi = 0;
  Presence presence = Presence::kRequired;
  // Looked at for kText alone. When empty, any string is accepted.
  std::string_view only = {};
};

// The order of the rows is the order of the keys in the written file and the order in which
// problems are found, so moving a row changes both.
constexpr Field<FormDefinition> kFormFields[] = {
    {"Form", FieldType::kName, &FormDefinition::name},
    {"Caption", FieldType::kText, &FormDefinition::caption},
    {"ClientLeft", FieldType::kPosition, &FormDefinition::client_left},
    {"ClientTop", FieldType::kPosition, &FormDefinition::client_top},
    {"ClientWidth", FieldType::kSize, &FormDefinition::client_width},
    {"ClientHeight", FieldType::kSize, &FormDefinition::client_height},
    {"BorderStyle", FieldType::kInteger, &FormDefinition::border_style, 0, 5, Presence::kOptional},
    {"StartUpPosition", FieldType::kInteger, &FormDefinition::startup_position, 0, 3,
     Presence::kOptional},
};  // then "Controls"

// The unique name works only because ReadFormDefinition() passes the controls already read as
// siblings.
constexpr Field<ControlPlacement> kPlacementFields[] = {
    {"Name", FieldType::kUniqueName, &ControlPlacement::name},
    {"Class", FieldType::kClassId, &ControlPlacement::class_id},
    {"Left", FieldType::kPosition, &ControlPlacement::left},
    {"Top", FieldType::kPosition, &ControlPlacement::top},
    {"Width", FieldType::kSize, &ControlPlacement::width},
    {"Height", FieldType::kSize, &ControlPlacement::height},
};  // then "Properties"

// BorderStyle has no Presence here and so is required, while the form's BorderStyle may be left
// out.
constexpr Field<UserControlDefinition> kUserControlFields[] = {
    {"UserControl", FieldType::kName, &UserControlDefinition::name},
    {"BackColor", FieldType::kColour, &UserControlDefinition::back_color},
    {"ScaleMode", FieldType::kText, &UserControlDefinition::scale_mode, 0, 0, Presence::kRequired,
     "pixel"},
    {"BorderStyle", FieldType::kInteger, &UserControlDefinition::border_style, 0, 1},
    {"Width", FieldType::kSize, &UserControlDefinition::width},
    {"Height", FieldType::kSize, &UserControlDefinition::height},
};  // then "Constituents"

// A constituent's "Kind" comes first and chooses its table.
constexpr Field<ConstituentDefinition> kTimerFields[] = {
    {"Name", FieldType::kName, &ConstituentDefinition::name},
    {"Index", FieldType::kIndex, &ConstituentDefinition::index, 0, kMaxIndex, Presence::kOptional},
    {"Interval", FieldType::kInteger, &ConstituentDefinition::interval, 0, kMaxInterval,
     Presence::kOptional},
    {"Enabled", FieldType::kBoolean, &ConstituentDefinition::enabled, 0, 0, Presence::kOptional},
};

// Keys from the timer table, such as "Interval", are unknown fields in a shape, since the two
// tables are never combined.
constexpr Field<ConstituentDefinition> kShapeFields[] = {
    {"Name", FieldType::kName, &ConstituentDefinition::name},
    {"Index", FieldType::kIndex, &ConstituentDefinition::index, 0, kMaxIndex, Presence::kOptional},
    {"BorderColor", FieldType::kColour, &ConstituentDefinition::border_color},
    {"BorderStyle", FieldType::kInteger, &ConstituentDefinition::border_style, 0, 1,
     Presence::kOptional},
    {"Left", FieldType::kPosition, &ConstituentDefinition::left},
    {"Top", FieldType::kPosition, &ConstituentDefinition::top},
    {"Width", FieldType::kSize, &ConstituentDefinition::width},
    {"Height", FieldType::kSize, &ConstituentDefinition::height},
};

// The keys an object may hold: its table's, and those around it.
template <typename T>
std::vector<std::string_view> KeysOf(std::span<const Field<T>> fields,
                                     std::initializer_list<std::string_view> others) {
  // The result holds views and not copies, so the text behind them must outlive it.
  std::vector<std::string_view> keys;
  for (const Field<T>& f : fields) keys.push_back(f.key);
  keys.insert(keys.end(), others.begin(), others.end());
  return keys;
}

// Reads the table's fields of `object` into `out`, in the table's order, each checked as it
// is read. `siblings` are the elements of the array before this one, at `array`.
template <typename T>
void ReadFields(const Reader& r, const Json& object, const std::string& pointer,
                std::span<const Field<T>> fields, T& out, std::span<const T> siblings = {},
                const std::string& array = {}) {
  // A problem in an earlier row hides those in later ones, since Fail() throws. Fields before it
  // have then already been stored in out, which the caller abandons.
  for (const Field<T>& f : fields) {
    const std::string at = Child(pointer, f.key);
    const Json* j = r.Optional(object, f.key);
    // An absent optional field leaves the member as the struct initialised it. One given as null
    // is not absent, and fails its type check below.
    if (j == nullptr) {
      if (f.presence == Presence::kRequired) r.Fail(at, "missing");
      continue;
    }
    switch (f.type) {
      case FieldType::kName:
      case FieldType::kUniqueName:
      case FieldType::kText:
      case FieldType::kClassId: {
        std::string s = r.String(*j, at);
        if ((f.type == FieldType::kName || f.type == FieldType::kUniqueName) && !IsName(s)) {
          r.Fail(at, Shown(Json(s)) + " is not a name");
        }
        if (f.type == FieldType::kUniqueName) {
          const auto name = std::get<std::string T::*>(f.member);
          // The siblings must be in array order with none left out, since k is used as the earlier
          // element's place in the message.
          for (std::size_t k = 0; k < siblings.size(); ++k) {
            if (SameName(siblings[k].*name, s)) {
              r.Fail(at, "duplicate name " + Shown(Json(s)) + " (also at " + Child(array, k) + ")");
            }
          }
        }
        if (f.type == FieldType::kText && !f.only.empty() && s != f.only) {
          r.Fail(at, Shown(Json(s)) + " is not supported (only \"" + std::string(f.only) + "\")");
        }
        if (f.type == FieldType::kClassId && !IsClassId(s)) {
          r.Fail(at, Shown(Json(s)) + " is not a class id (Project.Class)");
        }
        // Stored after all the checks on the string, which still need its text.
        out.*std::get<std::string T::*>(f.member) = std::move(s);
        break;
      }
      case FieldType::kColour:
        out.*std::get<std::int32_t T::*>(f.member) = r.Colour(*j, at);
        break;
      case FieldType::kPosition:
      case FieldType::kSize:
      case FieldType::kInteger: {
        // A position may be negative and a size may not. For BorderStyle in the form table the
        // range comes from the row itself, 0 to 5.
        const std::int64_t lo = f.type == FieldType::kPosition ? -kMaxTwips
                                : f.type == FieldType::kSize   ? 0
                                                               : f.lo;
        const std::int64_t hi = f.type == FieldType::kInteger ? f.hi : kMaxTwips;
        out.*std::get<std::int32_t T::*>(f.member) =
            static_cast<std::int32_t>(r.Integer(*j, at, lo, hi));
        break;
      }
      case FieldType::kIndex:
        out.*std::get<std::optional<std::int32_t> T::*>(f.member) =
            static_cast<std::int32_t>(r.Integer(*j, at, f.lo, f.hi));
        break;
      case FieldType::kBoolean:
        out.*std::get<bool T::*>(f.member) = r.Bool(*j, at);
        break;
    }
  }
}

// Names and ranges are checked on reading and not here: values go out as the struct holds them.
// Keys keep the order in which they are added, so the table's order becomes the file's.
template <typename T>
void WriteFields(Json& object, std::span<const Field<T>> fields, const T& in) {
  for (const Field<T>& f : fields) {
    const std::string key(f.key);
    switch (f.type) {
      case FieldType::kName:
      case FieldType::kUniqueName:
      case FieldType::kText:
      case FieldType::kClassId:
        object[key] = in.*std::get<std::string T::*>(f.member);
        break;
      case FieldType::kColour:
        object[key] = ColourText(in.*std::get<std::int32_t T::*>(f.member));
        break;
      case FieldType::kPosition:
      case FieldType::kSize:
      case FieldType::kInteger:
        object[key] = in.*std::get<std::int32_t T::*>(f.member);
        break;
      case FieldType::kIndex:
        // An unset index writes no key, so that reading gives an unset index again and not 0. The
        // difference tells a single constituent from an element of a control array.
        if (const auto& index = in.*std::get<std::optional<std::int32_t> T::*>(f.member)) {
          object[key] = *index;
        }
        break;
      case FieldType::kBoolean:
        object[key] = in.*std::get<bool T::*>(f.member);
        break;
    }
  }
}

// Spans over the constexpr tables, valid for the whole run. A new kind needs its own branch here,
// as it would otherwise get the shape fields.
std::span<const Field<ConstituentDefinition>> ConstituentFields(ConstituentKind kind) {
  if (kind == ConstituentKind::kTimer) return kTimerFields;
  return kShapeFields;
}

// A definition's root object: the table's fields, then each element of the array under
// array_key, read by `element` into the definition.
template <typename T, typename Element>
T ReadDefinition(std::string_view json, std::string_view source, std::span<const Field<T>> fields,
                 std::string_view array_key, Element&& element) {
  const Json root = Parse(json, source);
  const Reader r(source);
  const std::string top;
  // Unknown keys of the root are looked for before any value is read, so they are reported ahead
  // of a wrong value or a missing field.
  r.Object(root, top, KeysOf(fields, {array_key}));
  T d;
  ReadFields(r, root, top, fields, d);
  const Json* list = r.Optional(root, array_key);
  // The array may be left out, and the definition then has no elements.
  if (list == nullptr) return d;
  const std::string at = Child(top, array_key);
  r.Array(*list, at);
  // The element reader gets its own place, such as "/Controls/2", and the array's place, which it
  // needs to point at an earlier element in a duplicate message.
  for (std::size_t i = 0; i < list->size(); ++i) element(r, (*list)[i], Child(at, i), at, d);
  return d;
}

// One constituent at `here`, element of the array at `at` after `others`.
void ReadConstituent(const Reader& r, const Json& c, const std::string& here,
                     const std::string& at, std::vector<ConstituentDefinition>& others) {
  // Checked before "Kind" is looked up, since a lookup in a number or an array finds nothing and
  // would report a missing "Kind" instead.
  if (!c.is_object()) r.Fail(here, "expected an object, got " + Shown(c));
  ConstituentDefinition cd;
  const std::string kind = r.String(r.Required(c, here, "Kind"), Child(here, "Kind"));
  if (kind == "Timer") {
    cd.kind = ConstituentKind::kTimer;
  } else if (kind == "Shape") {
    cd.kind = ConstituentKind::kShape;
  } else {
    r.Fail(Child(here, "Kind"), "unknown kind " + Shown(Json(kind)) + " (Timer or Shape)");
  }
  const auto fields = ConstituentFields(cd.kind);
  // The key check has to wait until the kind is known, and "Kind" is added because neither table
  // lists it.
  r.Object(c, here, KeysOf(fields, {"Kind"}));
  // No siblings are passed, because elements of a control array share one name. The pairs of name
  // and index are checked below instead.
  ReadFields(r, c, here, fields, cd);
  // Constituents are reached by name and index, so each pair names exactly one of them, and
  // a name is either one control or a control array of one kind.
  for (std::size_t k = 0; k < others.size(); ++k) {
    const ConstituentDefinition& other = others[k];
    if (!SameName(other.name, cd.name)) continue;
    const std::string also = " (also at " + Child(at, k) + ")";
    if (other.kind != cd.kind) {
      r.Fail(Child(here, "Kind"),
             cd.name + " is already a " +
                 (other.kind == ConstituentKind::kTimer ? "Timer" : "Shape") + also);
    }
    // After a "T" without Index, a "T" with Index 0 fails here, reported at its "Index". In the
    // other order the second one has no such field, so its "Name" is reported.
    if (other.index.has_value() != cd.index.has_value()) {
      r.Fail(Child(here, cd.index ? "Index" : "Name"),
             cd.name + " is used both with and without Index" + also);
    }
    // Two unset indexes also compare equal, so a name repeated without Index is a duplicate. With
    // T(0) and T(1) read, another T(1) differs from the first and matches the second, giving
    // "duplicate T(1) (also at /Constituents/1)".
    if (other.index == cd.index) {
      const std::string what =
          cd.index ? cd.name + "(" + std::to_string(*cd.index) + ")" : cd.name;
      r.Fail(Child(here, cd.index ? "Index" : "Name"), "duplicate " + what + also);
    }
  }
  // Added after the checks, so a constituent is not compared with itself and positions here match
  // those in the JSON array.
  others.push_back(std::move(cd));
}

}  // namespace

FormDefinition ReadFormDefinition(std::string_view json, std::string_view source) {
  // Built once and captured by reference, since it is the same for each control. The callback runs
  // before this function returns, so the reference stays valid.
  const std::vector<std::string_view> keys =
      KeysOf<ControlPlacement>(kPlacementFields, {"Properties"});
  return ReadDefinition<FormDefinition>(
      json, source, kFormFields, "Controls",
      [&](const Reader& r, const Json& c, const std::string& here, const std::string& at,
          FormDefinition& d) {
        r.Object(c, here, keys);
        ControlPlacement p;
        // The controls read so far are the siblings, so this must come before the push below or
        // the control would be compared with itself.
        ReadFields<ControlPlacement>(r, c, here, kPlacementFields, p, d.controls, at);
        p.properties = r.Properties(c, here);
        d.controls.push_back(std::move(p));
      });
}

std::string WriteFormDefinition(const FormDefinition& d) {
  Json root = Json::object();
  // The type is given explicitly because it cannot be deduced from an array passed where a span is
  // expected.
  WriteFields<FormDefinition>(root, kFormFields, d);
  Json controls = Json::array();
  for (std::size_t i = 0; i < d.controls.size(); ++i) {
    const ControlPlacement& p = d.controls[i];
    Json c = Json::object();
    WriteFields<ControlPlacement>(c, kPlacementFields, p);
    Json properties = Json::array();
    for (std::size_t k = 0; k < p.properties.size(); ++k) {
      const PropertyEntry& e = p.properties[k];
      Json entry = Json::object();
      entry["Key"] = e.key;
      entry["Type"] = std::string(model::TypeName(e.value.type()));
      // A value that cannot be stored is named by the same pointer that reading would use, with
      // the form's name in place of the source, as in "Main: /Controls/1/Properties/0/Value".
      entry["Value"] = ValueJson(e.value, d.name + ": /Controls/" + std::to_string(i) +
                                              "/Properties/" + std::to_string(k) + "/Value");
      properties.push_back(std::move(entry));
    }
    // Written even when empty, although reading also accepts a control without it.
    c["Properties"] = std::move(properties);
    controls.push_back(std::move(c));
  }
  root["Controls"] = std::move(controls);
  return Dump(root, d.name);
}

UserControlDefinition ReadUserControlDefinition(std::string_view json, std::string_view source) {
  return ReadDefinition<UserControlDefinition>(
      json, source, kUserControlFields, "Constituents",
      [](const Reader& r, const Json& c, const std::string& here, const std::string& at,
         UserControlDefinition& d) { ReadConstituent(r, c, here, at, d.constituents); });
}

std::string WriteUserControlDefinition(const UserControlDefinition& d) {
  Json root = Json::object();
  WriteFields<UserControlDefinition>(root, kUserControlFields, d);
  Json constituents = Json::array();
  for (const ConstituentDefinition& c : d.constituents) {
    Json j = Json::object();
    // "Kind" is added before the table's fields so that it comes first in the file. Reading looks
    // it up by key and does not depend on that.
    j["Kind"] = c.kind == ConstituentKind::kTimer ? "Timer" : "Shape";
    // Only the members in the kind's own table are written, so a shape's struct may hold an
    // interval without it reaching the file.
    WriteFields(j, ConstituentFields(c.kind), c);
    constituents.push_back(std::move(j));
  }
  root["Constituents"] = std::move(constituents);
  return Dump(root, d.name);
}

}  // namespace orv::host
