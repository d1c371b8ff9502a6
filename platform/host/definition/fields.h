#pragma once
// Each definition object's fields, in their stored order, as one table that reading (with
// its checks) and writing both walk. Arrays of objects (Controls, Properties, Constituents)
// follow the table and are read and written by hand.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/host/definition/definition.h"

namespace orv::host::definition_detail {

inline constexpr std::int32_t kMaxIndex = 32767;
inline constexpr std::int32_t kMaxInterval = 65535;

enum class FieldType {
  kName,        // an identifier
  kUniqueName,  // an identifier no earlier element of the same array has, in any letter case
  kText,        // any string, or only `only` when that is set
  kClassId,     // "Project.Class"
  kColour,      // "0x" and 8 hex digits
  kPosition,    // -kMaxTwips..kMaxTwips
  kSize,        // 0..kMaxTwips
  kInteger,     // lo..hi
  kIndex,       // lo..hi, written only when present (an index, a window's place)
  kBoolean,
  kFlag,        // a boolean, written only when true
};

enum class Presence { kRequired, kOptional };  // an optional field left out keeps the default

template <typename T>
struct Field {
  std::string_view key;
  FieldType type;
  std::variant<std::string T::*, std::int32_t T::*, std::optional<std::int32_t> T::*, bool T::*>
      member;
  std::int32_t lo = 0, hi = 0;
  Presence presence = Presence::kRequired;
  std::string_view only = {};
};

inline constexpr Field<FormDefinition> kFormFields[] = {
    {"Form", FieldType::kName, &FormDefinition::name},
    {"Caption", FieldType::kText, &FormDefinition::caption},
    {"ClientLeft", FieldType::kPosition, &FormDefinition::client_left},
    {"ClientTop", FieldType::kPosition, &FormDefinition::client_top},
    {"ClientWidth", FieldType::kSize, &FormDefinition::client_width},
    {"ClientHeight", FieldType::kSize, &FormDefinition::client_height},
    {"BorderStyle", FieldType::kInteger, &FormDefinition::border_style, 0, 5, Presence::kOptional},
    {"StartUpPosition", FieldType::kInteger, &FormDefinition::startup_position, 0, 3,
     Presence::kOptional},
    {"Left", FieldType::kIndex, &FormDefinition::left, -kMaxTwips, kMaxTwips, Presence::kOptional},
    {"Top", FieldType::kIndex, &FormDefinition::top, -kMaxTwips, kMaxTwips, Presence::kOptional},
    {"OnTop", FieldType::kFlag, &FormDefinition::on_top, 0, 0, Presence::kOptional},
};  // then "Controls"

inline constexpr Field<ControlPlacement> kPlacementFields[] = {
    {"Name", FieldType::kUniqueName, &ControlPlacement::name},
    {"Class", FieldType::kClassId, &ControlPlacement::class_id},
    {"Left", FieldType::kPosition, &ControlPlacement::left},
    {"Top", FieldType::kPosition, &ControlPlacement::top},
    {"Width", FieldType::kSize, &ControlPlacement::width},
    {"Height", FieldType::kSize, &ControlPlacement::height},
};  // then "Properties"

inline constexpr Field<UserControlDefinition> kUserControlFields[] = {
    {"UserControl", FieldType::kName, &UserControlDefinition::name},
    {"BackColor", FieldType::kColour, &UserControlDefinition::back_color},
    {"ScaleMode", FieldType::kText, &UserControlDefinition::scale_mode, 0, 0, Presence::kRequired,
     "pixel"},
    {"BorderStyle", FieldType::kInteger, &UserControlDefinition::border_style, 0, 1},
    {"Width", FieldType::kSize, &UserControlDefinition::width},
    {"Height", FieldType::kSize, &UserControlDefinition::height},
};  // then "Constituents"

// A constituent's "Kind" comes first and chooses its table.
inline constexpr Field<ConstituentDefinition> kTimerFields[] = {
    {"Name", FieldType::kName, &ConstituentDefinition::name},
    {"Index", FieldType::kIndex, &ConstituentDefinition::index, 0, kMaxIndex, Presence::kOptional},
    {"Interval", FieldType::kInteger, &ConstituentDefinition::interval, 0, kMaxInterval,
     Presence::kOptional},
    {"Enabled", FieldType::kBoolean, &ConstituentDefinition::enabled, 0, 0, Presence::kOptional},
};

inline constexpr Field<ConstituentDefinition> kShapeFields[] = {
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

inline std::span<const Field<ConstituentDefinition>> ConstituentFields(ConstituentKind kind) {
  if (kind == ConstituentKind::kTimer) return kTimerFields;
  return kShapeFields;
}

}  // namespace orv::host::definition_detail
