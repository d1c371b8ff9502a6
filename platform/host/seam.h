#pragma once
// The one door tests have into the host's members: a seam the test library (testing.h)
// installs. None is installed in a program, and each member then asks one null pointer.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace orv::host {

class UserControl;

class HostSeam {
 public:
  // Raises the failure injected into the member, when one is due; control is nullptr for the
  // screen's members.
  virtual void CheckFault(const UserControl* control, std::string_view member) = 0;
  // An injected failure is still to come: no firing may be left out until it came.
  virtual bool FaultsPending() const = 0;
  // The inner size (ScaleWidth, ScaleHeight) the control reports in place of its pixels.
  virtual std::optional<std::pair<float, float>> ScaleSize(const UserControl& control) const = 0;
  // The text TimeText gives in place of the clock's.
  virtual std::optional<std::string> TimeText(const UserControl& control) const = 0;
  // The control's surface was made afresh, at its new size.
  virtual void Reallocated(const UserControl& control) = 0;
  // The control marked a property out of date; Save wrote its properties.
  virtual void PropertyChanged(const UserControl& control, std::string_view name) = 0;
  virtual void Saved(const UserControl& control) = 0;
  // The control is going: what was set for it goes with it.
  virtual void Forget(const UserControl* control) = 0;

 protected:
  ~HostSeam() = default;
};

namespace detail {
extern HostSeam* g_seam;
}  // namespace detail

void InstallSeam(HostSeam* seam);  // nullptr: none
inline HostSeam* Seam() { return detail::g_seam; }

inline void CheckFault(const UserControl* control, std::string_view member) {
  if (detail::g_seam != nullptr) detail::g_seam->CheckFault(control, member);
}

}  // namespace orv::host
