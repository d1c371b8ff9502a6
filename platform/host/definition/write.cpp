// Writing a definition: each object's table of fields, then its array of elements, as the
// reader reads them back.

#include "platform/host/definition/definition.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <span>
#include <string>

#include "platform/host/definition/pointer.h"
#include "platform/host/definition/fields.h"

namespace orv::host {
namespace {

using namespace definition_detail;
using model::Value;
using model::ValueType;

// Passing through uint32 keeps the bits of a negative colour, so -2147483633 is written as
// 0x8000000F, always with eight digits.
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
  // For 0.1f the shortest text is "0.1"; it parses to the double 0.1, which narrows back to the
  // same float, so 0.1 is stored and not 0.10000000149011612. The comparison is needed because
  // rounding to double and then to float may land on a neighbouring float.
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
      // JSON has no NaN or infinity and the library would write null for them, so saving fails
      // here with the place of the value.
      if (!std::isfinite(v.ToDouble())) {
        throw DefinitionError(where + ": " + v.Describe() + " cannot be stored");
      }
      return v.type() == ValueType::kSingle ? SingleJson(v.ToSingle()) : Json(v.ToDouble());
    case ValueType::kBoolean:
      // Whatever differs from kFalse is stored as true.
      return Json(v.ToBoolean() != model::kFalse);
    case ValueType::kText:
      return Json(v.ToText());
  }
  // Reached only for a type that no case above lists.
  return Json(nullptr);
}

std::string Dump(const Json& j, const std::string& name) {
  try {
    return j.dump(2) + "\n";
  } catch (const nlohmann::json::exception& e) {
    throw DefinitionError(name + ": " + e.what());  // text that is not UTF-8
  }
}

// The field table drives the output: f.type picks both the JSON form and the member pointer taken
// from f.member. The two must agree in every table entry, or std::get throws
// std::bad_variant_access, which is not a DefinitionError.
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
        // An unset index leaves its key out, so an index of 0 is still written and stays distinct
        // from none.
        if (const auto& index = in.*std::get<std::optional<std::int32_t> T::*>(f.member)) {
          object[key] = *index;
        }
        break;
      case FieldType::kBoolean:
        object[key] = in.*std::get<bool T::*>(f.member);
        break;
      case FieldType::kFlag:
        // A flag that is off leaves no key, while a kBoolean is written either way.
        if (in.*std::get<bool T::*>(f.member)) object[key] = true;
        break;
    }
  }
}

}  // namespace

std::string WriteFormDefinition(const FormDefinition& d) {
  Json root = Json::object();
  WriteFields<FormDefinition>(root, kFormFields, d);
  // Made an array from the start, so a form without controls gets [] and not null.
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
      // The type is stored beside the value because JSON alone cannot tell an Int16 5 from an
      // Int32 5.
      entry["Type"] = std::string(model::TypeName(e.value.type()));
      // The path serves only the error message and counts from zero: the second property of the
      // first control is /Controls/0/Properties/1/Value.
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

std::string WriteUserControlDefinition(const UserControlDefinition& d) {
  Json root = Json::object();
  WriteFields<UserControlDefinition>(root, kUserControlFields, d);
  Json constituents = Json::array();
  for (const ConstituentDefinition& c : d.constituents) {
    Json j = Json::object();
    j["Kind"] = c.kind == ConstituentKind::kTimer ? "Timer" : "Shape";
    // The kind also selects the field table, so an entry holds Kind and only the fields listed for
    // that kind.
    WriteFields(j, ConstituentFields(c.kind), c);
    constituents.push_back(std::move(j));
  }
  root["Constituents"] = std::move(constituents);
  return Dump(root, d.name);
}

}  // namespace orv::host
