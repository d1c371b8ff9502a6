// The tests' seam into the host: injected member failures, a fractional inner size, a fixed
// time text, the properties marked since the last save. Only tests link it.

#include "platform/host/testing.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/host/control_site.h"
#include "platform/host/host_services.h"
#include "platform/host/screen_units.h"
#include "platform/host/seam.h"
#include "platform/model/names.h"

namespace orv::host {
namespace {

// Matching calls first use up skip, then fail until times runs out: with skip 2 and times 1, two
// calls pass, the third fails and the entry is gone.
struct Fault {
  const UserControl* control;  // nullptr: the screen
  std::string member;
  int times;
  model::ErrorNumber number;
  int skip;
};

// What a test set for one control.
struct Overrides {
  std::optional<std::pair<float, float>> scale_size;
  std::optional<std::string> time_text;
  std::vector<std::string> changed_properties;  // since the last save
};

// Faults are kept in one list in the order they were added, overrides by the control's address.
// Forget has to drop a control's entry, or a later control made at the same address would inherit
// it.
class TestSeam final : public HostSeam {
 public:
  void CheckFault(const UserControl* control, std::string_view member) override {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
      // An entry without a control matches whoever asks, so for those the member's name alone
      // decides.
      if ((it->control == control || it->control == nullptr) && it->member == member) {
        if (it->skip > 0) {
          --it->skip;
          // A skipped call ends the search, so a second entry for the same member does not count
          // or fail this call; it waits until the first is used up.
          return;
        }
        // Copied out first, since erase destroys the entry before the throw needs its number.
        const model::ErrorNumber number = it->number;
        // Counted down before the test, so an entry made with times 0 still fails once.
        if (--it->times <= 0) faults_.erase(it);
        throw model::Failure(number, std::string(member) + " failed (injected)");
      }
    }
  }
  bool FaultsPending() const override { return !faults_.empty(); }
  std::optional<std::pair<float, float>> ScaleSize(const UserControl& control) const override {
    const auto it = overrides_.find(&control);
    return it == overrides_.end() ? std::nullopt : it->second.scale_size;
  }
  std::optional<std::string> TimeText(const UserControl& control) const override {
    const auto it = overrides_.find(&control);
    return it == overrides_.end() ? std::nullopt : it->second.time_text;
  }
  void Reallocated(const UserControl& control) override {
    if (const auto it = overrides_.find(&control); it != overrides_.end()) {
      // Only the size goes, as it stood in for that of the old surface; the time text and the
      // marked properties stay.
      it->second.scale_size.reset();
    }
  }
  void PropertyChanged(const UserControl& control, std::string_view name) override {
    // The first mark makes the control's entry. A name marked again, as SameName compares it, is
    // not added, so the first spelling stays.
    std::vector<std::string>& names = overrides_[&control].changed_properties;
    for (const auto& n : names) {
      if (model::SameName(n, name)) return;
    }
    names.emplace_back(name);
  }
  void Saved(const UserControl& control) override {
    if (const auto it = overrides_.find(&control); it != overrides_.end()) {
      it->second.changed_properties.clear();
    }
  }
  void Forget(const UserControl* control) override { overrides_.erase(control); }

  std::vector<Fault> faults_;
  std::map<const UserControl*, Overrides> overrides_;
};

// Never destroyed: a control a static fixture holds may go after it.
TestSeam& Installed() {
  static TestSeam& seam = *new TestSeam;
  // Puts the seam back if another, or none, was installed since. The global pointer's null is a
  // constant initialiser, set before any dynamic one runs, so it cannot wipe out an installation
  // made during start-up.
  if (Seam() != &seam) InstallSeam(&seam);
  return seam;
}

// Installed before any test's control exists, so that what the controls mark is seen.
const bool g_installed = (Installed(), true);

}  // namespace

namespace testing {

void FailMember(const UserControl& control, std::string_view member, int times,
                model::ErrorNumber number, int skip) {
  // The screen's members are asked for with a null control, so a fault in them is stored without
  // the control given.
  const bool screen = member == "TwipsPerPixelY" || member == "TwipsPerPixelX";
  if (control.site() != nullptr) control.site()->CancelSkips();
  Installed().faults_.push_back(
      {screen ? nullptr : &control, std::string(member), times, number, skip});
}

// Drops the faults of every control and of the screen; sizes, time texts and marked properties are
// kept.
void ResetFaults() { Installed().faults_.clear(); }

// The control must have its site by now. The size holds until ResetScaleSize or until the
// control's surface is made afresh.
void SetScaleSize(UserControl& control, float width, float height) {
  ControlSite* s = control.site();
  s->CancelSkips();
  Installed().overrides_[&control].scale_size = std::make_pair(width, height);
}

void ResetScaleSize(UserControl& control) { Installed().overrides_[&control].scale_size.reset(); }

// With nullopt the seam gives no text again, so the clock's is used.
void SetTimeText(UserControl& control, std::optional<std::string> text) {
  control.site()->CancelSkips();
  Installed().overrides_[&control].time_text = std::move(text);
}

// Returns a copy, which later marks or a save do not alter.
std::vector<std::string> ChangedProperties(const UserControl& control) {
  return Installed().overrides_[&control].changed_properties;
}

void ClearChangedProperties(const UserControl& control) {
  Installed().overrides_[&control].changed_properties.clear();
}

void Resize(UserControl& control, float width_twips, float height_twips) {
  // As a container sizes the control: both sides at once.
  ControlSite& s = *control.site();
  const Screen& screen = s.host->screen();
  // A negative size becomes 0 pixels: at 15 twips per pixel, 300 twips give 20, and -30 give -2,
  // raised to 0. The twips themselves are passed on unclamped.
  const std::int32_t w = std::max(TwipsToPixels(width_twips, screen.TwipsPerPixelX()), 0);
  const std::int32_t h = std::max(TwipsToPixels(height_twips, screen.TwipsPerPixelY()), 0);
  // The handler runs only when the site's Resize returns true, and through the host.
  if (s.Resize(width_twips, height_twips, w, h)) {
    s.host->RunHandler(control, "UserControl_Resize", [&] { control.UserControl_Resize(); });
  }
}

}  // namespace testing
}  // namespace orv::host
