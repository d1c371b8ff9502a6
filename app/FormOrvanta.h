#pragma once
// The demo window: one clock, LCD1, started when the window loads and stopped when it
// unloads, when the window first saves itself if it was told where. It handles none of the
// clock's events.

#include "platform/host/host.h"

namespace orv {

class FormOrvanta : public host::Form {
 public:
  // The window loaded from `definition` (the text must outlive the application).
  static host::FormClass Class(std::string_view definition = BuiltIn());
  // The built-in definition.
  static std::string_view BuiltIn();

  // As it closes, the window saves itself through `app` to `saved`, where it is on the screen.
  void SaveOnClose(host::Application& app, host::SavedDefinition& saved);

  void Form_Load() override;
  void Form_Unload(model::Int16& Cancel) override;

 private:
  host::Application* app_ = nullptr;
  host::SavedDefinition* saved_ = nullptr;
};

// The application: its one window, the start-up object, and the clock's class.
host::Project ProjectOrvanta(std::string_view definition = FormOrvanta::BuiltIn());

}  // namespace orv
