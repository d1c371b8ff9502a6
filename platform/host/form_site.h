#pragma once
// The host's side of one window: its definition, its window, its controls, and what of it
// is on screen. Only the host and its tests include this.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/backend.h"
#include "platform/host/composition.h"
#include "platform/host/definition/definition.h"
#include "platform/raster/raster.h"

namespace orv::host {

class UserControl;

struct FormSite {
  FormSite();
  ~FormSite();  // destroys the controls
  FormSite(const FormSite&) = delete;
  FormSite& operator=(const FormSite&) = delete;

  std::string name;
  FormDefinition definition;
  WindowId window = 0;
  std::int32_t client_width = 0, client_height = 0;
  std::vector<std::unique_ptr<UserControl>> controls;

  Composition composition;  // what was composed and what is on screen

  bool closed = false;
  UserControl* pressed = nullptr;  // the control a left button went down on
  bool suppress_click = false;     // the press was a double click's second
};

}  // namespace orv::host
