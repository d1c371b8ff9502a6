#pragma once
// Injected member failures (see testing.h). The check is one branch while none is pending.

#include <string_view>

namespace orv::host {

class UserControl;

namespace detail {
extern bool g_faults_pending;
void RaiseIfFaulted(const UserControl* control, std::string_view member);
}  // namespace detail

inline void CheckFault(const UserControl* control, std::string_view member) {
  if (detail::g_faults_pending) detail::RaiseIfFaulted(control, member);
}

}  // namespace orv::host
