#include <string>

#include "lcd/LCD.h"
#include "platform/backends/headless/headless_backend.h"

// The control's class and a headless screen, made inside the shared library.
std::string ClockFace() {
  orv::backends::HeadlessBackend backend;
  auto control = orv::LCD::Class("Components.LCD");
  return control.class_id + (control.make() != nullptr ? " made" : " not made");
}
