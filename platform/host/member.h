#pragma once
// One member a control publishes, as a designer lists it (UserControl::Members).

#include <cstdint>
#include <string_view>

namespace orv::host {

class UserControl;

enum class MemberKind { kProperty, kMethod, kEvent };

struct Member {
  std::string_view name;
  MemberKind kind;
  std::string_view description;
  std::string_view category;     // ";Misc", ";Appearance", ";Behavior", or empty
  std::int32_t category_number;  // -2, -5, -6, or 0
  std::int32_t event_number;     // events only: 1, 2, ...
  void (*invoke)(UserControl&);  // methods only
};

}  // namespace orv::host
