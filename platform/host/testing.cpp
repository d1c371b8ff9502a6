#include "platform/host/testing.h"

#include <string>
#include <vector>

#include "platform/host/faults.h"
#include "platform/host/application.h"
#include "platform/host/control_site.h"

namespace orv::host {
namespace {

struct Fault {
  const UserControl* control;  // nullptr: the screen
  std::string member;
  int times;
  model::ErrorNumber number;
  int skip;
};

std::vector<Fault>& Faults() {
  static std::vector<Fault> faults;
  return faults;
}

}  // namespace

namespace detail {

bool g_faults_pending = false;

void RaiseIfFaulted(const UserControl* control, std::string_view member) {
  auto& faults = Faults();
  for (auto it = faults.begin(); it != faults.end(); ++it) {
    if ((it->control == control || it->control == nullptr) && it->member == member) {
      if (it->skip > 0) {
        --it->skip;
        return;
      }
      const model::ErrorNumber number = it->number;
      if (--it->times <= 0) faults.erase(it);
      g_faults_pending = !faults.empty();
      throw model::Failure(number, std::string(member) + " failed (injected)");
    }
  }
}

}  // namespace detail

namespace testing {

void FailMember(const UserControl& control, std::string_view member, int times,
                model::ErrorNumber number, int skip) {
  const bool screen = member == "TwipsPerPixelY" || member == "TwipsPerPixelX";
  if (control.site() != nullptr) control.site()->CancelSkips();
  Faults().push_back({screen ? nullptr : &control, std::string(member), times, number, skip});
  detail::g_faults_pending = true;
}

void ResetFaults() {
  Faults().clear();
  detail::g_faults_pending = false;
}

void SetScaleSize(UserControl& control, float width, float height) {
  ControlSite* s = control.site();
  s->CancelSkips();
  s->scale_overridden = true;
  s->scale_width = width;
  s->scale_height = height;
}

void SetTimeText(UserControl& control, std::optional<std::string> text) {
  control.site()->CancelSkips();
  control.site()->time_text = std::move(text);
}

void Resize(UserControl& control, float width_twips, float height_twips) {
  ControlSite* s = control.site();
  s->Size(width_twips, height_twips);
}

}  // namespace testing
}  // namespace orv::host
