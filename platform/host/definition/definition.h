#pragma once
// Stored definitions of windows and user controls, as JSON text. Sizes and positions are in
// twips, colours 0x00BBGGRR, property values keep their type. Reading a malformed or
// inconsistent definition raises DefinitionError naming the place:
//   "<source>: <JSON pointer>: <what is wrong>"   e.g. "FormOrvanta: /Controls/0/Name: missing"
//   "<source>: line L, column C: <syntax error>"   (where the parser stopped)
// A problem with the whole text leaves the pointer out ("<source>: expected an object, ...").
// Besides the schema's types, reading checks: names are identifiers, class ids
// "Project.Class", sizes 0..kMaxTwips, positions -kMaxTwips..kMaxTwips, a window's
// BorderStyle 0..5 and StartUpPosition 0..3, a user control's and a shape's BorderStyle 0..1,
// Interval 0..65535, Index 0..32767, colours "0x" and 8 hex digits with a high byte of 00 or
// 80, no field twice in one object, and no name twice (controls, property keys, constituents
// by name and index; any letter case).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/definition/property_bag.h"
#include "platform/model/failure.h"
#include "platform/raster/types.h"

namespace orv::host {

class DefinitionError : public model::Failure {
 public:
  explicit DefinitionError(const std::string& message)
      : model::Failure(model::ErrorNumber::kBadDefinition, message) {}
};

// Past what any window system maps, whatever the screen reports.
inline constexpr std::int32_t kMaxWindowSide = 16384;
// The design density definitions are laid out at: 96 DPI.
inline constexpr std::int32_t kDesignTwipsPerPixel = 15;
// Bounds every stored size and position is checked against.
inline constexpr std::int32_t kMaxTwips = kMaxWindowSide * kDesignTwipsPerPixel;

struct ControlPlacement {
  std::string name;
  std::string class_id;  // e.g. "ProjectOrvanta.LCD"
  std::int32_t left = 0, top = 0, width = 0, height = 0;  // twips
  std::vector<PropertyEntry> properties;
  bool operator==(const ControlPlacement&) const = default;
};

struct FormDefinition {
  std::string name;
  std::string caption;
  std::int32_t client_left = 0, client_top = 0;  // the window border's thickness, twips
  std::int32_t client_width = 0, client_height = 0;
  std::int32_t border_style = 1;       // 1: fixed single, with a caption bar
  std::int32_t startup_position = 2;   // 0: at Left and Top; 2: centred on the screen
  // Where StartUpPosition 0 puts the window frame's top left corner on the screen.
  std::optional<std::int32_t> left, top;
  bool on_top = false;                 // kept above the other windows
  std::vector<ControlPlacement> controls;
  bool operator==(const FormDefinition&) const = default;
};

enum class ConstituentKind { kTimer, kShape };

struct ConstituentDefinition {
  ConstituentKind kind = ConstituentKind::kTimer;
  std::string name;
  std::optional<std::int32_t> index;  // element of a control array, 0..32767
  // Timer
  std::int32_t interval = 0;  // milliseconds, 0..65535
  bool enabled = true;
  // Shape (twips)
  std::int32_t left = 0, top = 0, width = 0, height = 0;
  ModuleLCDComponent::ColorRef border_color = 0;
  std::int32_t border_style = 1;
  bool operator==(const ConstituentDefinition&) const = default;
};

struct UserControlDefinition {
  std::string name;
  ModuleLCDComponent::ColorRef back_color = 0;
  std::string scale_mode = "pixel";  // the only scale the host supports
  std::int32_t border_style = 0;     // 0: no border of its own
  std::int32_t width = 0, height = 0;  // design size, twips
  std::vector<ConstituentDefinition> constituents;
  bool operator==(const UserControlDefinition&) const = default;
};

// `source` names the definition in messages.
FormDefinition ReadFormDefinition(std::string_view json, std::string_view source);
std::string WriteFormDefinition(const FormDefinition& definition);

UserControlDefinition ReadUserControlDefinition(std::string_view json, std::string_view source);
std::string WriteUserControlDefinition(const UserControlDefinition& definition);

}  // namespace orv::host
