#include "app/FormOrvanta.h"

#include "app/resources/icon_pixels.h"
#include "embedded/FormOrvanta_json.h"
#include "lcd/LCD.h"

namespace orv {

host::FormClass FormOrvanta::Class() {
  return {"FormOrvanta", embedded::FormOrvanta_json, [] { return std::make_unique<FormOrvanta>(); }};
}

void FormOrvanta::Form_Load() { host::CallByName(Controls("LCD1"), "Show"); }

// Frees the clock's drawing objects before the window and its control go; the window always
// closes.
void FormOrvanta::Form_Unload(model::Int16& /*Cancel*/) {
  host::CallByName(Controls("LCD1"), "Clear");
}

host::Project ProjectOrvanta() {
  host::Project project;
  project.name = "Orvanta";
  project.startup_form = "FormOrvanta";
  project.forms.push_back(FormOrvanta::Class());
  project.controls.push_back(LCD::Class("ProjectOrvanta.LCD"));
  project.icon_size = resources::kIconSize;
  project.icon = resources::IconPixels();
  project.small_icon_size = resources::kSmallIconSize;
  project.small_icon = resources::SmallIconPixels();
  return project;
}

}  // namespace orv
