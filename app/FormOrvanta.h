#pragma once
// The demo window: one clock, LCD1, started when the window loads and stopped when it
// unloads. It handles none of the clock's events.

#include "platform/host/host.h"

namespace orv {

class FormOrvanta : public host::Form {
 public:
  static host::FormClass Class();

  void Form_Load() override;
  void Form_Unload(model::Int16& Cancel) override;
};

// The application: its one window, the start-up object, and the clock's class.
host::Project ProjectOrvanta();

}  // namespace orv
