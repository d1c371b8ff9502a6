#pragma once
// What a program hands the host: its windows and control classes, each with its stored
// definition and a way to make its code.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/model/value.h"
#include "platform/raster/raster.h"

namespace orv::host {

class Form;
class UserControl;

struct ControlClass {
  std::string class_id;                // "ProjectOrvanta.LCD"
  std::string_view definition;         // the control's own stored definition (JSON)
  std::function<std::unique_ptr<UserControl>()> make;
  // Checks one stored property of a window's definition before anything is made: what is
  // wrong with it (naming the property and the value), or nothing. None: all are taken.
  std::function<std::optional<std::string>(std::string_view key, const model::Value& value)>
      check_property = nullptr;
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
