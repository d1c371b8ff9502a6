#include "app/FormOrvanta.h"

#include "app/resources/icon_pixels.h"
#include "embedded/FormOrvanta_json.h"
#include "lcd/LCD.h"

namespace orv {

host::FormClass FormOrvanta::Class(std::string_view definition) {
  return {"FormOrvanta", definition, [] { return std::make_unique<FormOrvanta>(); }};
}

std::string_view FormOrvanta::BuiltIn() { return embedded::FormOrvanta_json; }

void FormOrvanta::Form_Load() { host::CallByName(Controls("LCD1"), "Show"); }

void FormOrvanta::SaveOnClose(host::Application& app, host::SavedDefinition& saved) {
  app_ = &app;
  saved_ = &saved;
}

// Saves first, while the clock still holds its properties; then frees its drawing objects
// before the window and its control go. The window always closes.
void FormOrvanta::Form_Unload(model::Int16& /*Cancel*/) {
  if (app_ != nullptr && saved_ != nullptr) {
    saved_->Save(*app_, *this, host::Application::Placement::kWhereItIs);
  }
  host::CallByName(Controls("LCD1"), "Clear");
}

host::Project ProjectOrvanta(std::string_view definition) {
  host::Project project;
  project.name = "Orvanta";
  project.startup_form = "FormOrvanta";
  project.forms.push_back(FormOrvanta::Class(definition));
  project.controls.push_back(LCD::Class("ProjectOrvanta.LCD"));
  project.icon_size = resources::kIconSize;
  project.icon = resources::IconPixels();
  project.small_icon_size = resources::kSmallIconSize;
  project.small_icon = resources::SmallIconPixels();
  return project;
}

}  // namespace orv
