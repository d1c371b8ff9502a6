// Reading a definition: each object's table of fields, then its array of elements, checked
// as they are read.

#include "platform/host/definition/definition.h"

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/definition/pointer.h"
#include "platform/host/definition/fields.h"
#include "platform/host/definition/value_checks.h"
#include "platform/host/definition/syntax.h"
#include "platform/model/names.h"

namespace orv::host {
namespace {

using namespace definition_detail;

bool IsNameStart(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameChar(char c) {
  return IsNameStart(c) || (c >= '0' && c <= '9');
}

bool IsName(std::string_view s) {
  return !s.empty() && IsNameStart(s.front()) && std::all_of(s.begin(), s.end(), IsNameChar);
}

// The first dot splits the id and both halves must be names, so "A.B.C" fails: its second half,
// "B.C", holds a dot, which no name may.
bool IsClassId(std::string_view s) {
  const auto dot = s.find('.');
  return dot != std::string_view::npos && IsName(s.substr(0, dot)) && IsName(s.substr(dot + 1));
}

// The keys an object may hold: its table's, and those around it.
template <typename T>
std::vector<std::string_view> KeysOf(std::span<const Field<T>> fields,
                                     std::initializer_list<std::string_view> others) {
  std::vector<std::string_view> keys;
  for (const Field<T>& f : fields) keys.push_back(f.key);
  keys.insert(keys.end(), others.begin(), others.end());
  return keys;
}

// Reads the table's fields of `object` into `out`, in the table's order, each checked as it
// is read. `siblings` are the elements of the array before this one, at `array`.
template <typename T>
void ReadFields(const ValueChecks& r, const Json& object, const std::string& pointer,
                std::span<const Field<T>> fields, T& out, std::span<const T> siblings = {},
                const std::string& array = {}) {
  for (const Field<T>& f : fields) {
    const std::string at = Child(pointer, f.key);
    // Null here means the key is absent. A key present with a JSON null is found, and then fails
    // its type check below, even for an optional field.
    const Json* j = r.Optional(object, f.key);
    if (j == nullptr) {
      if (f.presence == Presence::kRequired) r.Fail(at, "missing");
      // The member keeps the initial value its struct gives it, e.g. a form's border_style stays
      // 1.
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
          // Each sibling was read without error before this element, so k is also its position in
          // the JSON array and can name the place of the first use. The cost is a scan of all
          // earlier elements per name.
          const auto name = std::get<std::string T::*>(f.member);
          for (std::size_t k = 0; k < siblings.size(); ++k) {
            if (model::SameName(siblings[k].*name, s)) {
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
        // std::get throws std::bad_variant_access when the member's type is not the one this case
        // expects, so a new table row must pair its FieldType with a matching member: strings
        // here, int32 for colours, positions, sizes and integers, optional int32 for kIndex, bool
        // for the last two.
        out.*std::get<std::string T::*>(f.member) = std::move(s);
        break;
      }
      case FieldType::kColour:
        out.*std::get<std::int32_t T::*>(f.member) = r.Colour(*j, at);
        break;
      case FieldType::kPosition:
      case FieldType::kSize:
      case FieldType::kInteger: {
        // Only kInteger takes its range from the table here. Positions and sizes ignore lo and hi
        // and use the fixed bound of 16384 * 15 = 245760 twips, so a position of -15 passes and a
        // size of -15 does not.
        const std::int64_t lo = f.type == FieldType::kPosition ? -kMaxTwips
                                : f.type == FieldType::kSize   ? 0
                                                               : f.lo;
        const std::int64_t hi = f.type == FieldType::kInteger ? f.hi : kMaxTwips;
        out.*std::get<std::int32_t T::*>(f.member) =
            static_cast<std::int32_t>(r.Integer(*j, at, lo, hi));
        break;
      }
      case FieldType::kIndex:
        // Assigning makes the optional hold a value, which is how later code tells an Index of 0
        // from no Index at all.
        out.*std::get<std::optional<std::int32_t> T::*>(f.member) =
            static_cast<std::int32_t>(r.Integer(*j, at, f.lo, f.hi));
        break;
      case FieldType::kBoolean:
      case FieldType::kFlag:
        out.*std::get<bool T::*>(f.member) = r.Bool(*j, at);
        break;
    }
  }
}

// A definition's root object: the table's fields, then each element of the array under
// array_key, read by `element` into the definition.
template <typename T, typename Element>
T ReadDefinition(std::string_view json, std::string_view source, std::span<const Field<T>> fields,
                 std::string_view array_key, Element&& element) {
  // Syntax errors and repeated keys are raised here, before any check of the content.
  const Json root = Parse(json, source);
  const ValueChecks r(source);
  const std::string top;
  // Unknown keys are refused before any field is read, so a misspelt "Widht" is reported as an
  // unknown field at its own pointer and not as a missing "Width".
  r.Object(root, top, KeysOf(fields, {array_key}));
  T d;
  ReadFields(r, root, top, fields, d);
  const Json* list = r.Optional(root, array_key);
  // A definition without its array is accepted and has no elements.
  if (list == nullptr) return d;
  const std::string at = Child(top, array_key);
  r.Array(*list, at);
  // The callback gets the definition as filled so far, which lets it compare an element with those
  // before it. The first problem throws, so the caller never receives a half-read definition.
  for (std::size_t i = 0; i < list->size(); ++i) element(r, (*list)[i], Child(at, i), at, d);
  return d;
}

// One constituent at `here`, element of the array at `at` after `others`.
void ReadConstituent(const ValueChecks& r, const Json& c, const std::string& here,
                     const std::string& at, std::vector<ConstituentDefinition>& others) {
  // The full check of the object has to wait until Kind has chosen the table. Without this test a
  // plain number would be reported as lacking "Kind", since a lookup in a non-object finds
  // nothing.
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
  // The allowed keys depend on the kind, so an "Interval" on a Shape is an unknown field here.
  r.Object(c, here, KeysOf(fields, {"Kind"}));
  ReadFields(r, c, here, fields, cd);
  // Constituents are reached by name and index, so each pair names exactly one of them, and
  // a name is either one control or a control array of one kind.
  for (std::size_t k = 0; k < others.size(); ++k) {
    const ConstituentDefinition& other = others[k];
    if (!model::SameName(other.name, cd.name)) continue;
    const std::string also = " (also at " + Child(at, k) + ")";
    if (other.kind != cd.kind) {
      r.Fail(Child(here, "Kind"),
             cd.name + " is already a " +
                 (other.kind == ConstituentKind::kTimer ? "Timer" : "Shape") + also);
    }
    if (other.index.has_value() != cd.index.has_value()) {
      // The message points at Index when this element has one, else at Name, as there is no Index
      // to point at. With a plain Timer1 first and a Timer1 of Index 0 second, the place is
      // /Constituents/1/Index.
      r.Fail(Child(here, cd.index ? "Index" : "Name"),
             cd.name + " is used both with and without Index" + also);
    }
    // Past the check above, both have an index or neither has. Two empty optionals compare equal,
    // so a repeated plain name is a duplicate, while indexes 0 and 1 of one name pass.
    if (other.index == cd.index) {
      const std::string what =
          cd.index ? cd.name + "(" + std::to_string(*cd.index) + ")" : cd.name;
      r.Fail(Child(here, cd.index ? "Index" : "Name"), "duplicate " + what + also);
    }
  }
  // Added only after the comparison, or the element would be found to duplicate itself.
  others.push_back(std::move(cd));
}

}  // namespace

FormDefinition ReadFormDefinition(std::string_view json, std::string_view source) {
  // Built once for all the controls. The callback holds it by reference, which is sound because it
  // runs only during the ReadDefinition call below.
  const std::vector<std::string_view> keys =
      KeysOf<ControlPlacement>(kPlacementFields, {"Properties"});
  return ReadDefinition<FormDefinition>(
      json, source, kFormFields, "Controls",
      [&](const ValueChecks& r, const Json& c, const std::string& here, const std::string& at,
          FormDefinition& d) {
        r.Object(c, here, keys);
        ControlPlacement p;
        // d.controls is passed as the siblings, so it must hold just the earlier controls: p joins
        // it after its fields and properties have been read.
        ReadFields<ControlPlacement>(r, c, here, kPlacementFields, p, d.controls, at);
        p.properties = r.Properties(c, here);
        d.controls.push_back(std::move(p));
      });
}

UserControlDefinition ReadUserControlDefinition(std::string_view json, std::string_view source) {
  // Constituents may share a name under different indexes, so their tables use kName and
  // ReadConstituent does the duplicate check itself.
  return ReadDefinition<UserControlDefinition>(
      json, source, kUserControlFields, "Constituents",
      [](const ValueChecks& r, const Json& c, const std::string& here, const std::string& at,
         UserControlDefinition& d) { ReadConstituent(r, c, here, at, d.constituents); });
}

}  // namespace orv::host
