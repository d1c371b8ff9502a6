// What the host tells an accessibility bridge and does for it: each window and control as
// it is, the click it asks for, and its turn in the loop with its deadline and descriptor.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/host/accessibility.h"
#include "platform/host/host.h"
#include "tests/host/probe.h"

namespace orv::host {
namespace {

using namespace probe;

// A bridge that records its turns, with a deadline 30 ms after each.
struct Turns {
  int processed = 0;
  std::vector<int> watched;
};

class RecordingBridge final : public AccessibilityBridge {
 public:
  RecordingBridge(Backend& backend, Turns& turns) : backend_(backend), turns_(turns) {}
  int fd() const override { return 42; }
  short events() const override { return 1; }
  std::optional<Clock::time_point> Deadline() const override { return next_; }
  void Process() override {
    ++turns_.processed;
    next_ = backend_.Now() + std::chrono::milliseconds(30);
  }

 private:
  Backend& backend_;
  Turns& turns_;
  std::optional<Clock::time_point> next_;
};

class BridgedBackend final : public HeadlessBackend {
 public:
  std::unique_ptr<AccessibilityBridge> OpenAccessibility(AccessibleHost& /*host*/) override {
    ++opened;
    return std::make_unique<RecordingBridge>(*this, turns);
  }
  void Watch(int fd, short /*events*/) override { turns.watched.push_back(fd); }
  int opened = 0;
  Turns turns;
};

using AccessibilityTest = HostTest;

TEST_F(AccessibilityTest, EachWindowAndControlIsToldWithItsPlaceTextAndState) {
  backend.SetTimeText("10:30:59");
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  form.Controls("A").TimeText();
  form.Controls("B").ShowsText("B's own text");
  form.Controls("B").SetEnabled(model::kFalse);
  const std::vector<AccessibleWindow> windows = app.AccessibleWindows();
  ASSERT_EQ(windows.size(), 1u);
  EXPECT_EQ(windows[0].caption, "Probe");
  EXPECT_EQ(windows[0].client_width, 200);
  EXPECT_EQ(windows[0].client_height, 100);
  ASSERT_EQ(windows[0].controls.size(), 2u);
  const AccessibleControl& a = windows[0].controls[0];
  const AccessibleControl& b = windows[0].controls[1];
  EXPECT_EQ(a.name, "A");
  EXPECT_EQ(a.text, "10:30:59");
  EXPECT_EQ((std::vector<int>{a.rect.x, a.rect.y, a.rect.width, a.rect.height}),
            (std::vector<int>{10, 10, 40, 20}));
  EXPECT_TRUE(a.enabled);
  EXPECT_EQ(b.text, "B's own text");
  EXPECT_FALSE(b.enabled);

  EXPECT_TRUE(app.Unload(form));
  EXPECT_TRUE(app.AccessibleWindows().empty());
}

TEST_F(AccessibilityTest, TheClickItAsksForReachesAnEnabledControlOnly) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  const WindowId window = app.AccessibleWindows().at(0).id;
  const std::size_t before = log.size();
  app.ClickControl(window, 0);  // A
  form.Controls("A").SetEnabled(model::kFalse);
  app.ClickControl(window, 0);  // A, disabled
  app.ClickControl(window, 7);  // none such
  app.ClickControl(window + 1, 0);
  const std::vector<std::string> clicks(log.begin() + static_cast<std::ptrdiff_t>(before),
                                        log.end());
  EXPECT_EQ(clicks, (std::vector<std::string>{"A.Click", "form: A_Click"}));
}

TEST_F(AccessibilityTest, TheBridgeIsOpenedOnceAndItsDeadlineAndDescriptorJoinTheWait) {
  BridgedBackend bridged;
  Application app(bridged, MakeProject());
  app.LoadStartup();  // no timer runs: only the bridge's deadline wakes the loop
  app.RunFor(std::chrono::milliseconds(100));
  EXPECT_EQ(bridged.opened, 1);
  EXPECT_GE(bridged.turns.processed, 4);  // at 0, 30, 60 and 90 ms
  ASSERT_FALSE(bridged.turns.watched.empty());
  EXPECT_EQ(bridged.turns.watched.back(), 42);
}

}  // namespace
}  // namespace orv::host
