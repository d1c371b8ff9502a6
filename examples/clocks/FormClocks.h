#pragma once
// The Clocks window: a world clock of three, LCD1 to LCD3, each in the zone its definition
// gives (Tokyo, London on a 12-hour face, Kolkata in blue). A click on a clock moves its time
// to the next alignment (left, right, centre, and round again); a double click puts its frame
// on or takes it off. Closing the window saves it as the user left it.

#include <string_view>

#include "lcd/LCD.h"
#include "platform/host/host.h"

namespace clocks {

class FormClocks : public orv::host::Form {
 public:
  // The window as the host registers it, loaded from `definition` (the text must outlive
  // the application).
  static orv::host::FormClass Class(std::string_view definition);
  // Raises DefinitionError when `definition` lacks one of the window's clocks: the window
  // would open without it.
  static void CheckClocks(std::string_view definition);

  FormClocks();
  // As it closes, the window saves itself through `app` to `saved`.
  void SaveOnClose(orv::host::Application& app, orv::host::SavedDefinition& saved);

  void Form_Load() override;
  void Form_Unload(orv::model::Int16& Cancel) override;

 private:
  orv::LCD& Clock(std::string_view name);

  orv::host::Application* app_ = nullptr;
  orv::host::SavedDefinition* saved_ = nullptr;
};

}  // namespace clocks
