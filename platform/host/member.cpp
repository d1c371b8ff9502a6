/*
 * Works on the member table a control returns from Members: one function finds a method in it by
 * name and runs it, the other prints it in table order. A call ends the running skips before the
 * lookup, so they end even when the name turns out to be unknown.
 */
#include "platform/host/member.h"

#include "platform/host/control_site.h"
#include "platform/host/definition/property_bag.h"
#include "platform/host/user_control.h"
#include "platform/model/failure.h"

namespace orv::host {

void CallByName(UserControl& control, std::string_view method) {
  // A method may change anything the control shows.
  if (control.site() != nullptr) control.site()->CancelSkips();
  for (const Member& m : control.Members()) {
    // A method listed without a function is passed over and ends in the same failure as an unknown
    // name.
    if (m.kind == MemberKind::kMethod && SameName(m.name, method) && m.invoke != nullptr) {
      m.invoke(control);
      return;
    }
  }
  throw model::Failure(model::ErrorNumber::kMemberNotFound,
                       "Object doesn't support this property or method: " + std::string(method));
}

std::string DescribeMembers(const UserControl& control) {
  std::string out;
  for (const Member& m : control.Members()) {
    const char* kind = m.kind == MemberKind::kProperty ? "property"
                       : m.kind == MemberKind::kMethod ? "method"
                                                       : "event";
    out += std::string(m.name) + "  " + kind;
    if (!m.category.empty()) {
      out += "  " + std::string(m.category) + " (" + std::to_string(m.category_number) + ")";
    }
    if (m.kind == MemberKind::kEvent) out += "  #" + std::to_string(m.event_number);
    out += "  " + std::string(m.description) + "\n";
  }
  return out;
}

}  // namespace orv::host
