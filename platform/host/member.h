#pragma once
// The members a control publishes, as a designer lists them, and the late-bound call that
// finds a method among them by name.

#include <cstdint>
#include <string>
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

// Calls a public method of a control by name, without arguments; names match regardless of
// case. Failure(kMemberNotFound) for a name the control does not publish as a method.
void CallByName(UserControl& control, std::string_view method);

// The control's published members as a designer lists them, one line each:
// "Alignment  property  ;Misc (-2)  Returns/sets ...".
std::string DescribeMembers(const UserControl& control);

}  // namespace orv::host
