#pragma once
// What a program hands the host: its windows and control classes, each with its stored
// definition and a way to make its code.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/raster/raster.h"

namespace orv::host {

class Form;
class UserControl;

struct ControlClass {
  std::string class_id;                // "ProjectOrvanta.LCD"
  std::string_view definition;         // the control's own stored definition (JSON)
  std::function<std::unique_ptr<UserControl>()> make;
};

struct FormClass {
  std::string name;                    // "FormOrvanta"
  std::string_view definition;         // the window's stored definition (JSON)
  std::function<std::unique_ptr<Form>()> make;
};

struct Project {
  std::string name;
  std::string startup_form;
  std::vector<FormClass> forms;
  std::vector<ControlClass> controls;
  // The windows' icon, icon_size x icon_size pixels of 0x00RRGGBB; none when empty.
  std::int32_t icon_size = 0;
  std::span<const raster::Pixel> icon;
  // The same icon drawn small, for window systems that take several sizes; may be empty.
  std::int32_t small_icon_size = 0;
  std::span<const raster::Pixel> small_icon;
};

}  // namespace orv::host
