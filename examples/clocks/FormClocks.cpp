#include "FormClocks.h"

#include <memory>
#include <string>

#include "platform/model/names.h"

namespace clocks {
namespace {

constexpr std::string_view kClocks[] = {"LCD1", "LCD2", "LCD3"};

// Alignment 0 left, 1 right, 2 centre; a value outside them starts the round again.
orv::LCD::Long NextAlignment(orv::LCD::Long alignment) {
  return alignment == 0 || alignment == 1 ? alignment + 1 : 0;
}

}  // namespace

orv::host::FormClass FormClocks::Class(std::string_view definition) {
  return {"FormClocks", definition, [] { return std::make_unique<FormClocks>(); }};
}

void FormClocks::CheckClocks(std::string_view definition) {
  const orv::host::FormDefinition def = orv::host::ReadFormDefinition(definition, "FormClocks");
  for (std::string_view name : kClocks) {
    bool found = false;
    for (const orv::host::ControlPlacement& p : def.controls) found |= orv::model::SameName(p.name, name);
    if (!found) {
      throw orv::host::DefinitionError("FormClocks: /Controls: no clock \"" + std::string(name) + "\"");
    }
  }
}

// [readme: form]
FormClocks::FormClocks() {
  for (std::string_view name : kClocks) {
    Bind(std::string(name) + "_Click", [this, name] {
      orv::LCD& clock = Clock(name);
      clock.SetAlignment(NextAlignment(clock.Alignment()));
    });
    Bind(std::string(name) + "_DblClick", [this, name] {
      orv::LCD& clock = Clock(name);
      clock.SetBorderStyle(clock.BorderStyle() == 0 ? 1 : 0);
    });
  }
}

void FormClocks::Form_Load() {
  for (std::string_view name : kClocks) orv::host::CallByName(Controls(name), "Show");
}
// [readme: end]

void FormClocks::SaveOnClose(orv::host::Application& app, orv::host::SavedDefinition& saved) {
  app_ = &app;
  saved_ = &saved;
}

// Saves first, while the clocks still hold their properties, then lets their drawing objects
// go; the window always closes.
// [readme: unload]
void FormClocks::Form_Unload(orv::model::Int16& /*Cancel*/) {
  if (app_ != nullptr && saved_ != nullptr) saved_->Save(*app_, *this);
  for (std::string_view name : kClocks) orv::host::CallByName(Controls(name), "Clear");
}
// [readme: end]

// The window's only control class is the LCD, so every control on it is one.
orv::LCD& FormClocks::Clock(std::string_view name) { return static_cast<orv::LCD&>(Controls(name)); }

}  // namespace clocks
