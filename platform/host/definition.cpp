#include "platform/host/definition.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "platform/model/numeric.h"

namespace orv::host {
namespace {

using Json = nlohmann::ordered_json;
using model::Value;
using model::ValueType;

constexpr std::int32_t kMaxIndex = 32767;
constexpr std::int32_t kMaxInterval = 65535;

// A key may hold any character; a control character is shown escaped as in JSON text, so
// that a message naming the place stays on one line.
std::string EscapePointerToken(std::string_view token) {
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

std::string Child(const std::string& pointer, std::string_view token) {
  return pointer + "/" + EscapePointerToken(token);
}

std::string Child(const std::string& pointer, std::size_t index) {
  return pointer + "/" + std::to_string(index);
}

// --- Syntax ------------------------------------------------------------------------------

// A first pass over the text that builds nothing: it finds syntax errors with their byte
// position, and repeated keys in one object, which the document parser would silently merge.
class SyntaxCheck final : public nlohmann::json_sax<Json> {
 public:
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
    Frame& f = frames_.back();
    f.token = k;
    if (!f.keys.insert(k).second) {
      problem_pointer_ = Pointer();
      problem_ = "duplicate field";
      return false;
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    syntax_position_ = position;
    problem_ = ex.what();
    // "[json.exception.parse_error.101] parse error at line 1, column 2: <what>" -> "<what>"
    if (const auto bracket = problem_.find("] "); bracket != std::string::npos) {
      problem_.erase(0, bracket + 2);
    }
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
  struct Frame {
    bool array = false;
    std::size_t next = 0;
    std::string token;
    std::set<std::string> keys;
  };

  // A value starting inside an array is that array's next element.
  void Begin() {
    if (!frames_.empty() && frames_.back().array) {
      frames_.back().token = std::to_string(frames_.back().next++);
    }
  }
  bool Scalar() {
    Begin();
    return true;
  }
  bool Open(bool array) {
    Begin();
    frames_.push_back(Frame{array, 0, {}, {}});
    return true;
  }
  bool Close() {
    frames_.pop_back();
    return true;
  }
  std::string Pointer() const {
    std::string p;
    for (const Frame& f : frames_) p = Child(p, f.token);
    return p;
  }

  std::vector<Frame> frames_;
  std::string problem_;
  std::string problem_pointer_;
  std::optional<std::size_t> syntax_position_;
};

Json Parse(std::string_view text, std::string_view source) {
  SyntaxCheck check;
  try {
    Json::sax_parse(text.begin(), text.end(), &check);
  } catch (const nlohmann::json::exception& e) {
    throw DefinitionError(std::string(source) + ": " + e.what());
  }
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
  return dot != std::string_view::npos && IsName(s.substr(0, dot)) && IsName(s.substr(dot + 1));
}

// A found value as a message shows it: scalars as written, containers by their kind.
std::string Shown(const Json& j) {
  if (j.is_object()) return "an object";
  if (j.is_array()) return "an array";
  std::string s = j.dump();
  if (s.size() > 40) {
    std::size_t cut = 37;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8
    s = s.substr(0, cut) + "...";
  }
  return s;
}

class Reader {
 public:
  explicit Reader(std::string_view source) : source_(source) {}

  [[noreturn]] void Fail(const std::string& pointer, const std::string& problem) const {
    if (pointer.empty()) throw DefinitionError(source_ + ": " + problem);
    throw DefinitionError(source_ + ": " + pointer + ": " + problem);
  }

  // j must be an object holding no fields besides `fields`.
  void Object(const Json& j, const std::string& pointer,
              std::initializer_list<std::string_view> fields) const {
    if (!j.is_object()) Fail(pointer, "expected an object, got " + Shown(j));
    for (const auto& [key, value] : j.items()) {
      if (std::find(fields.begin(), fields.end(), key) == fields.end()) {
        Fail(Child(pointer, key), "unknown field");
      }
    }
  }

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
    if (!j.is_number_integer()) Fail(pointer, "expected an integer, got " + Shown(j));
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

  std::int32_t Int32(const Json& object, const std::string& pointer, std::string_view key,
                     std::int32_t lo, std::int32_t hi) const {
    return static_cast<std::int32_t>(
        Integer(Required(object, pointer, key), Child(pointer, key), lo, hi));
  }

  std::int32_t Int32Or(const Json& object, const std::string& pointer, std::string_view key,
                       std::int32_t lo, std::int32_t hi, std::int32_t otherwise) const {
    const Json* j = Optional(object, key);
    if (j == nullptr) return otherwise;
    return static_cast<std::int32_t>(Integer(*j, Child(pointer, key), lo, hi));
  }

  std::int32_t Size(const Json& object, const std::string& pointer, std::string_view key) const {
    return Int32(object, pointer, key, 0, kMaxTwips);
  }

  std::int32_t Position(const Json& object, const std::string& pointer,
                        std::string_view key) const {
    return Int32(object, pointer, key, -kMaxTwips, kMaxTwips);
  }

  std::string String(const Json& j, const std::string& pointer) const {
    if (!j.is_string()) Fail(pointer, "expected a string, got " + Shown(j));
    return j.get<std::string>();
  }

  std::string String(const Json& object, const std::string& pointer, std::string_view key) const {
    return String(Required(object, pointer, key), Child(pointer, key));
  }

  std::string Name(const Json& object, const std::string& pointer, std::string_view key) const {
    std::string s = String(object, pointer, key);
    if (!IsName(s)) Fail(Child(pointer, key), Shown(Json(s)) + " is not a name");
    return s;
  }

  bool Bool(const Json& j, const std::string& pointer) const {
    if (!j.is_boolean()) Fail(pointer, "expected true or false, got " + Shown(j));
    return j.get<bool>();
  }

  const Json& Array(const Json& j, const std::string& pointer) const {
    if (!j.is_array()) Fail(pointer, "expected an array, got " + Shown(j));
    return j;
  }

  ModuleLCDComponent::ColorRef Colour(const Json& object, const std::string& pointer,
                                      std::string_view key) const {
    const std::string at = Child(pointer, key);
    const std::string s = String(object, pointer, key);
    std::uint32_t v = 0;
    const bool hex =
        s.size() == 10 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
        std::all_of(s.begin() + 2, s.end(), [](char c) {
          return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        });
    if (!hex) Fail(at, Shown(Json(s)) + " is not a colour (0x and 8 hex digits)");
    std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
    // 0x00 is a plain colour, 0x80 a system colour; nothing else is a colour.
    if ((v >> 24) != 0x00 && (v >> 24) != 0x80) {
      Fail(at, Shown(Json(s)) + " is not a colour (the high byte must be 00 or 80)");
    }
    return static_cast<ModuleLCDComponent::ColorRef>(v);
  }

  Value PropertyValue(ValueType type, const Json* j, const std::string& pointer) const {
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
        if (!model::RunStep([&] { f = model::CheckedSingle(j->get<double>()); })) {
          Fail(pointer, Shown(*j) + " is out of range for single");
        }
        return Value::Single(f);
      }
      case ValueType::kDouble:
        if (!j->is_number()) Fail(pointer, "expected a number, got " + Shown(*j));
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

  std::vector<PropertyEntry> Properties(const Json& object, const std::string& pointer) const {
    std::vector<PropertyEntry> entries;
    const Json* list = Optional(object, "Properties");
    if (list == nullptr) return entries;
    const std::string at = Child(pointer, "Properties");
    Array(*list, at);
    for (std::size_t i = 0; i < list->size(); ++i) {
      const Json& p = (*list)[i];
      const std::string here = Child(at, i);
      Object(p, here, {"Key", "Type", "Value"});
      std::string key = String(p, here, "Key");
      if (key.empty()) Fail(Child(here, "Key"), "empty key");
      for (std::size_t k = 0; k < entries.size(); ++k) {
        if (SameName(entries[k].key, key)) {
          Fail(Child(here, "Key"),
               "duplicate key " + Shown(Json(key)) + " (also at " + Child(at, k) + ")");
        }
      }
      const std::string type_name = String(p, here, "Type");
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
  std::array<char, 16> buffer{};
  std::snprintf(buffer.data(), buffer.size(), "0x%08X",
                static_cast<unsigned>(static_cast<std::uint32_t>(c)));
  return buffer.data();
}

// A single as the shortest decimal that reads back as the same float, when that decimal also
// survives the reader's way through a double; otherwise the float's exact double value.
Json SingleJson(float f) {
  std::array<char, 32> buffer{};
  const auto written = std::to_chars(buffer.data(), buffer.data() + buffer.size(), f);
  double d = 0;
  std::from_chars(buffer.data(), written.ptr, d);
  if (static_cast<float>(d) == f) return Json(d);
  return Json(static_cast<double>(f));
}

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
      if (!std::isfinite(v.ToDouble())) {
        throw DefinitionError(where + ": " + v.Describe() + " cannot be stored");
      }
      return v.type() == ValueType::kSingle ? SingleJson(v.ToSingle()) : Json(v.ToDouble());
    case ValueType::kBoolean:
      return Json(v.ToBoolean() != model::kFalse);
    case ValueType::kText:
      return Json(v.ToText());
  }
  return Json(nullptr);
}

std::string Dump(const Json& j, const std::string& name) {
  try {
    return j.dump(2) + "\n";
  } catch (const nlohmann::json::exception& e) {
    throw DefinitionError(name + ": " + e.what());  // text that is not UTF-8
  }
}

}  // namespace

FormDefinition ReadFormDefinition(std::string_view json, std::string_view source) {
  const Json root = Parse(json, source);
  const Reader r(source);
  const std::string top;
  r.Object(root, top,
           {"Form", "Caption", "ClientLeft", "ClientTop", "ClientWidth", "ClientHeight",
            "BorderStyle", "StartUpPosition", "Controls"});
  FormDefinition d;
  d.name = r.Name(root, top, "Form");
  d.caption = r.String(root, top, "Caption");
  d.client_left = r.Position(root, top, "ClientLeft");
  d.client_top = r.Position(root, top, "ClientTop");
  d.client_width = r.Size(root, top, "ClientWidth");
  d.client_height = r.Size(root, top, "ClientHeight");
  d.border_style = r.Int32Or(root, top, "BorderStyle", 0, 5, 1);
  d.startup_position = r.Int32Or(root, top, "StartUpPosition", 0, 3, 2);
  if (const Json* controls = r.Optional(root, "Controls")) {
    const std::string at = Child(top, "Controls");
    r.Array(*controls, at);
    for (std::size_t i = 0; i < controls->size(); ++i) {
      const Json& c = (*controls)[i];
      const std::string here = Child(at, i);
      r.Object(c, here, {"Name", "Class", "Left", "Top", "Width", "Height", "Properties"});
      ControlPlacement p;
      p.name = r.Name(c, here, "Name");
      for (std::size_t k = 0; k < d.controls.size(); ++k) {
        if (SameName(d.controls[k].name, p.name)) {
          r.Fail(Child(here, "Name"),
                 "duplicate name " + Shown(Json(p.name)) + " (also at " + Child(at, k) + ")");
        }
      }
      p.class_id = r.String(c, here, "Class");
      if (!IsClassId(p.class_id)) {
        r.Fail(Child(here, "Class"),
               Shown(Json(p.class_id)) + " is not a class id (Project.Class)");
      }
      p.left = r.Position(c, here, "Left");
      p.top = r.Position(c, here, "Top");
      p.width = r.Size(c, here, "Width");
      p.height = r.Size(c, here, "Height");
      p.properties = r.Properties(c, here);
      d.controls.push_back(std::move(p));
    }
  }
  return d;
}

std::string WriteFormDefinition(const FormDefinition& d) {
  Json root = Json::object();
  root["Form"] = d.name;
  root["Caption"] = d.caption;
  root["ClientLeft"] = d.client_left;
  root["ClientTop"] = d.client_top;
  root["ClientWidth"] = d.client_width;
  root["ClientHeight"] = d.client_height;
  root["BorderStyle"] = d.border_style;
  root["StartUpPosition"] = d.startup_position;
  Json controls = Json::array();
  for (std::size_t i = 0; i < d.controls.size(); ++i) {
    const ControlPlacement& p = d.controls[i];
    Json c = Json::object();
    c["Name"] = p.name;
    c["Class"] = p.class_id;
    c["Left"] = p.left;
    c["Top"] = p.top;
    c["Width"] = p.width;
    c["Height"] = p.height;
    Json properties = Json::array();
    for (std::size_t k = 0; k < p.properties.size(); ++k) {
      const PropertyEntry& e = p.properties[k];
      Json entry = Json::object();
      entry["Key"] = e.key;
      entry["Type"] = std::string(model::TypeName(e.value.type()));
      entry["Value"] = ValueJson(e.value, d.name + ": /Controls/" + std::to_string(i) +
                                              "/Properties/" + std::to_string(k) + "/Value");
      properties.push_back(std::move(entry));
    }
    c["Properties"] = std::move(properties);
    controls.push_back(std::move(c));
  }
  root["Controls"] = std::move(controls);
  return Dump(root, d.name);
}

UserControlDefinition ReadUserControlDefinition(std::string_view json, std::string_view source) {
  const Json root = Parse(json, source);
  const Reader r(source);
  const std::string top;
  r.Object(
      root, top,
      {"UserControl", "BackColor", "ScaleMode", "BorderStyle", "Width", "Height", "Constituents"});
  UserControlDefinition d;
  d.name = r.Name(root, top, "UserControl");
  d.back_color = r.Colour(root, top, "BackColor");
  d.scale_mode = r.String(root, top, "ScaleMode");
  if (d.scale_mode != "pixel") {
    r.Fail(Child(top, "ScaleMode"),
           Shown(Json(d.scale_mode)) + " is not supported (only \"pixel\")");
  }
  d.border_style = r.Int32(root, top, "BorderStyle", 0, 1);
  d.width = r.Size(root, top, "Width");
  d.height = r.Size(root, top, "Height");
  const Json* constituents = r.Optional(root, "Constituents");
  if (constituents == nullptr) return d;
  const std::string at = Child(top, "Constituents");
  r.Array(*constituents, at);
  for (std::size_t i = 0; i < constituents->size(); ++i) {
    const Json& c = (*constituents)[i];
    const std::string here = Child(at, i);
    if (!c.is_object()) r.Fail(here, "expected an object, got " + Shown(c));
    ConstituentDefinition cd;
    const std::string kind = r.String(c, here, "Kind");
    if (kind == "Timer") {
      cd.kind = ConstituentKind::kTimer;
      r.Object(c, here, {"Kind", "Name", "Index", "Interval", "Enabled"});
    } else if (kind == "Shape") {
      cd.kind = ConstituentKind::kShape;
      r.Object(c, here,
               {"Kind", "Name", "Index", "BorderColor", "BorderStyle", "Left", "Top", "Width",
                "Height"});
    } else {
      r.Fail(Child(here, "Kind"), "unknown kind " + Shown(Json(kind)) + " (Timer or Shape)");
    }
    cd.name = r.Name(c, here, "Name");
    if (const Json* index = r.Optional(c, "Index")) {
      cd.index = static_cast<std::int32_t>(r.Integer(*index, Child(here, "Index"), 0, kMaxIndex));
    }
    if (cd.kind == ConstituentKind::kTimer) {
      cd.interval = r.Int32Or(c, here, "Interval", 0, kMaxInterval, 0);
      if (const Json* enabled = r.Optional(c, "Enabled"))
        cd.enabled = r.Bool(*enabled, Child(here, "Enabled"));
    } else {
      cd.border_color = r.Colour(c, here, "BorderColor");
      cd.border_style = r.Int32Or(c, here, "BorderStyle", 0, 1, 1);
      cd.left = r.Position(c, here, "Left");
      cd.top = r.Position(c, here, "Top");
      cd.width = r.Size(c, here, "Width");
      cd.height = r.Size(c, here, "Height");
    }
    // Constituents are reached by name and index, so each pair names exactly one of them, and
    // a name is either one control or a control array of one kind.
    for (std::size_t k = 0; k < d.constituents.size(); ++k) {
      const ConstituentDefinition& other = d.constituents[k];
      if (!SameName(other.name, cd.name)) continue;
      const std::string also = " (also at " + Child(at, k) + ")";
      if (other.kind != cd.kind) {
        r.Fail(Child(here, "Kind"),
               cd.name + " is already a " +
                   (other.kind == ConstituentKind::kTimer ? "Timer" : "Shape") + also);
      }
      if (other.index.has_value() != cd.index.has_value()) {
        r.Fail(Child(here, cd.index ? "Index" : "Name"),
               cd.name + " is used both with and without Index" + also);
      }
      if (other.index == cd.index) {
        const std::string what =
            cd.index ? cd.name + "(" + std::to_string(*cd.index) + ")" : cd.name;
        r.Fail(Child(here, cd.index ? "Index" : "Name"), "duplicate " + what + also);
      }
    }
    d.constituents.push_back(std::move(cd));
  }
  return d;
}

std::string WriteUserControlDefinition(const UserControlDefinition& d) {
  Json root = Json::object();
  root["UserControl"] = d.name;
  root["BackColor"] = ColourText(d.back_color);
  root["ScaleMode"] = d.scale_mode;
  root["BorderStyle"] = d.border_style;
  root["Width"] = d.width;
  root["Height"] = d.height;
  Json constituents = Json::array();
  for (const ConstituentDefinition& c : d.constituents) {
    Json j = Json::object();
    j["Kind"] = c.kind == ConstituentKind::kTimer ? "Timer" : "Shape";
    j["Name"] = c.name;
    if (c.index) j["Index"] = *c.index;
    if (c.kind == ConstituentKind::kTimer) {
      j["Interval"] = c.interval;
      j["Enabled"] = c.enabled;
    } else {
      j["BorderColor"] = ColourText(c.border_color);
      j["BorderStyle"] = c.border_style;
      j["Left"] = c.left;
      j["Top"] = c.top;
      j["Width"] = c.width;
      j["Height"] = c.height;
    }
    constituents.push_back(std::move(j));
  }
  root["Constituents"] = std::move(constituents);
  return Dump(root, d.name);
}

}  // namespace orv::host
