// Show and Clear: the off-screen surface they make and free, the run state they leave after
// each kind of failure, and the drawing objects counted back to zero.

#include <chrono>
#include <functional>
#include <string>

#include "platform/model/failure.h"
#include "tests/lcd/lcd_fixture.h"

namespace orv::lcd_test {
namespace {

using model::ErrorNumber;
using raster::Kind;
using raster::LiveObjects;

// The states are told apart by three things: the context handle, the bitmap handle and the timer.
// Stopped has none of them, stalled without a bitmap has only the context, stalled with a bitmap
// has both handles but no timer, and running has all three.
enum class State { kStopped, kRunning, kStalledWithoutBitmap, kStalledWithBitmap };

const char* NameOf(State s) {
  switch (s) {
    case State::kStopped: return "stopped";
    case State::kRunning: return "running";
    case State::kStalledWithoutBitmap: return "stalled without a bitmap";
    case State::kStalledWithBitmap: return "stalled with its bitmap selected";
  }
  // Reached only by a value outside the four enumerators, since each of those returns from the
  // switch.
  return "?";
}

// Adds to the LCD fixture a way to reduce the control to one State, so that tests compare whole
// states instead of separate handles.
class SurfaceTest : public LcdTest {
 protected:
  bool TimerOn() { return Access::Timer(lcd()).Enabled() != model::kFalse; }

  // The run state as the timer and the two handles tell it, checked against what the raster
  // layer holds.
  State StateNow() {
    const bool timer = TimerOn();
    const bool dc = Access::hMemDC(lcd()) != 0;
    const bool bitmap = Access::hBitmap(lcd()) != 0;
    // A nonzero handle must match exactly one live object and a zero handle none, so a leaked
    // object or a stale handle fails here, whichever state is returned. The counts are not tied to
    // a control, so this holds only while LCD1 is the one owner of such objects.
    EXPECT_EQ(LiveObjects(Kind::kContext), dc ? 1 : 0);
    EXPECT_EQ(LiveObjects(Kind::kBitmap), bitmap ? 1 : 0);
    if (!dc) {
      EXPECT_FALSE(bitmap) << "a bitmap without a context";
      EXPECT_FALSE(timer) << "the timer runs without a surface";
      return State::kStopped;
    }
    if (!bitmap) {
      EXPECT_FALSE(timer) << "the timer runs without a bitmap";
      return State::kStalledWithoutBitmap;
    }
    // The bitmap is selected: the context draws into a surface of the control's size, not
    // into the 1 x 1 default.
    EXPECT_GT(Offscreen()->width, 1);
    // With both handles present only the timer separates the two remaining states.
    return timer ? State::kRunning : State::kStalledWithBitmap;
  }
};

// --- the state table -------------------------------------------------------------------------

struct ShowCase {
  // One row: `arrange` prepares a stopped control, then the first Show must raise `raises` (empty
  // means it returns normally) and leave the control in `after`.
  const char* name;
  std::function<void(SurfaceTest&, LCD&)> arrange;
  std::optional<ErrorNumber> raises;  // what Show passes to its caller
  State after;
};
// Cases print as their names, which keeps test names short and the same in every build.
void PrintTo(const ShowCase& c, std::ostream* os) { *os << c.name; }

class ShowFromStopped : public SurfaceTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowFromStopped, LeavesTheStateOfItsRowAndClearAlwaysStops) {
  const ShowCase& c = GetParam();
  Load();
  ASSERT_EQ(StateNow(), State::kStopped) << "a new control is stopped";
  // Runs after the state check, so that Show is the next call on the control once a fault is
  // pending.
  c.arrange(*this, lcd());

  // Stays empty when Show returns normally, so one comparison with the row covers both outcomes.
  // An exception of another type is not caught and fails the test.
  std::optional<ErrorNumber> raised;
  try {
    lcd().Show();
  } catch (const model::Failure& f) {
    raised = f.number();
  }
  // The cause goes away; what Show left stays.
  host::testing::ResetFaults();
  // Without these resets, a leftover fault or the oversized scale width could also spoil the
  // second Show below, which must meet a working control.
  raster::testing::ResetFailures();
  host::testing::ResetScaleSize(lcd());
  EXPECT_EQ(raised, c.raises) << "expected Show to "
                              << (c.raises ? "pass on the failure" : "return normally");
  const State after = StateNow();
  EXPECT_EQ(after, c.after) << "expected " << NameOf(c.after) << ", got " << NameOf(after);

  // Show changes nothing on a running or stalled control; a stopped one starts afresh.
  const auto dc = Access::hMemDC(lcd());
  const auto bitmap = Access::hBitmap(lcd());
  lcd().Show();
  // Only a row that ended stopped gets a real start from this second Show. It is cleared at once,
  // so the Clear after the branch then runs on a stopped control, while for the other rows it runs
  // on a running or stalled one.
  if (after == State::kStopped) {
    EXPECT_EQ(StateNow(), State::kRunning) << "Show after a failed context tries again";
    lcd().Clear();
  } else {
    EXPECT_EQ(StateNow(), after) << "a second Show changed the state";
    EXPECT_EQ(Access::hMemDC(lcd()), dc);
    EXPECT_EQ(Access::hBitmap(lcd()), bitmap);
  }

  lcd().Clear();
  EXPECT_EQ(StateNow(), State::kStopped);
  EXPECT_EQ(LiveObjects(), 0) << "Clear left drawing objects";
  lcd().Show();
  EXPECT_EQ(StateNow(), State::kRunning) << "after Clear the next Show starts afresh";
  lcd().Clear();
}

void Nothing(SurfaceTest&, LCD&) {}
void NoContext(SurfaceTest&, LCD&) { raster::testing::FailNextCreations(Kind::kContext, 1); }
void NoBitmap(SurfaceTest&, LCD&) { raster::testing::FailNextCreations(Kind::kBitmap, 1); }
// `skip` is the number of uses of the member that succeed before the one that fails: for hDC, 0
// hits the use before the context is made and 1 the use after it. The lambda copies the pointer,
// so `member` must outlive the test case; the rows pass string literals.
std::function<void(SurfaceTest&, LCD&)> Failing(const char* member, int skip = 0) {
  return [member, skip](SurfaceTest&, LCD& c) {
    host::testing::FailMember(c, member, 1, ErrorNumber::kInvalidProcedureCall, skip);
  };
}

// The rows follow Show's steps: read the timer, read hDC, make the context, read hDC and the scale
// sizes, make the bitmap, start the timer. A member that fails is raised to the caller, but a
// context or bitmap that cannot be made is not, and Show returns normally. What was made before
// the failure is kept. The size 3e9 is above 2147483647, hence the overflow.
INSTANTIATE_TEST_SUITE_P(
    RunState, ShowFromStopped,
    ::testing::Values(
        ShowCase{"Succeeds", Nothing, std::nullopt, State::kRunning},
        ShowCase{"ContextCannotBeMade", NoContext, std::nullopt, State::kStopped},
        ShowCase{"BitmapCannotBeMade", NoBitmap, std::nullopt, State::kStalledWithoutBitmap},
        ShowCase{"TimerCannotBeRead", Failing("TimerLCD.Enabled"),
                 ErrorNumber::kInvalidProcedureCall, State::kStopped},
        ShowCase{"hDCFailsBeforeTheContext", Failing("hDC"), ErrorNumber::kInvalidProcedureCall,
                 State::kStopped},
        ShowCase{"hDCFailsAfterTheContext", Failing("hDC", 1),
                 ErrorNumber::kInvalidProcedureCall, State::kStalledWithoutBitmap},
        ShowCase{"ScaleWidthFailsAfterTheContext", Failing("ScaleWidth"),
                 ErrorNumber::kInvalidProcedureCall, State::kStalledWithoutBitmap},
        ShowCase{"ScaleHeightFailsAfterTheContext", Failing("ScaleHeight"),
                 ErrorNumber::kInvalidProcedureCall, State::kStalledWithoutBitmap},
        ShowCase{"SizeOutsideThe32BitRange",
                 [](SurfaceTest&, LCD& c) { host::testing::SetScaleSize(c, 3e9f, 33); },
                 ErrorNumber::kOverflow, State::kStalledWithoutBitmap},
        // The timer was read once; starting it is the last step.
        ShowCase{"TimerCannotBeStarted", Failing("TimerLCD.Enabled", 1),
                 ErrorNumber::kInvalidProcedureCall, State::kStalledWithBitmap}),
    [](const auto& test) { return std::string(test.param.name); });

// Shows the order inside Clear: timer off, then Cls, then the freeing. A failure in Cls therefore
// leaves both handles valid, and the second Clear, which no longer meets the fault, can free them.
TEST_F(SurfaceTest, ClearThatFailsBeforeFreeingKeepsTheSurfaceForTheNextClear) {
  Load();
  lcd().Show();
  host::testing::FailMember(lcd(), "Cls");
  EXPECT_THROW(lcd().Clear(), model::Failure);
  EXPECT_FALSE(TimerOn()) << "the timer is stopped first";
  EXPECT_EQ(StateNow(), State::kStalledWithBitmap);
  lcd().Clear();
  EXPECT_EQ(StateNow(), State::kStopped);
}

// --- sizes -----------------------------------------------------------------------------------

struct SizeCase {
  const char* name;
  float scale_width, scale_height;  // 0: the control's own pixel size
  int width, height;                // of the bitmap
};
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

class ShowMakesABitmap : public SurfaceTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ShowMakesABitmap, OfTheScaleSizeRoundedHalfToEven) {
  const SizeCase& c = GetParam();
  Load();
  // Only the width decides whether the sizes are overridden, so a row that gives a width must give
  // a height too.
  if (c.scale_width > 0) host::testing::SetScaleSize(lcd(), c.scale_width, c.scale_height);
  lcd().Show();
  ASSERT_NE(Offscreen(), nullptr);
  EXPECT_EQ(Offscreen()->width, c.width);
  EXPECT_EQ(Offscreen()->height, c.height);
  lcd().Clear();
}

// The halves come in pairs to pin the rule down: 100.5 gives 100 and 101.5 gives 102, 32.5 gives
// 32 and 33.5 gives 34. Rounding halves up would fail the first of each pair, and truncation the
// second.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ShowMakesABitmap,
    ::testing::Values(SizeCase{"TheDemoInstance", 0, 0, 249, 33},
                      SizeCase{"HalfRoundsDownToEven", 100.5f, 33, 100, 33},
                      SizeCase{"HalfRoundsUpToEven", 101.5f, 33, 102, 33},
                      SizeCase{"BothSizesRounded", 100.4f, 32.5f, 100, 32},
                      SizeCase{"AboveHalfRoundsUp", 100.6f, 33.5f, 101, 34}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Show and Clear again --------------------------------------------------------------------

TEST_F(SurfaceTest, ASecondShowMakesNoSecondContextOrBitmap) {
  Load();
  lcd().Show();
  const auto dc = Access::hMemDC(lcd());
  const auto bitmap = Access::hBitmap(lcd());
  // Selecting the bitmap a second time could change this saved value even if the other two handles
  // stayed the same.
  const auto old = Access::hOldBitmap(lcd());
  lcd().Show();
  EXPECT_EQ(Access::hMemDC(lcd()), dc);
  EXPECT_EQ(Access::hBitmap(lcd()), bitmap);
  EXPECT_EQ(Access::hOldBitmap(lcd()), old);
  EXPECT_EQ(StateNow(), State::kRunning);
  lcd().Clear();
}

TEST_F(SurfaceTest, ClearTwiceStopsErasesAndFreesOnce) {
  Load();
  lcd().Show();
  TickShowing("88:88:88");
  // Guards the check after Clear, which would pass without any erasing if the control were still
  // blank.
  ASSERT_FALSE(SameImage(ControlPixels(), Blank(249, 33, kBack))) << "the tick drew nothing to erase";
  lcd().Clear();
  EXPECT_EQ(StateNow(), State::kStopped);
  EXPECT_TRUE(SameImage(ControlPixels(), Blank(249, 33, kBack))) << "Clear leaves the last frame";
  EXPECT_EQ(Access::hMemDC(lcd()), 0);
  EXPECT_EQ(Access::hBitmap(lcd()), 0);

  // The control is already blank, so a second erase changes no pixel; only the surface's version
  // shows that it was written again.
  const std::uint64_t version = ControlPixels().version;
  lcd().Clear();
  EXPECT_EQ(StateNow(), State::kStopped);
  EXPECT_GT(ControlPixels().version, version) << "a second Clear still erases the control";
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(SurfaceTest, TheSurfaceFollowsAResizeOnlyThroughClearAndShow) {
  Load();
  lcd().Show();
  // At 15 twips per pixel this is 4500 twips, or 300 pixels, by 495 twips, or 33 pixels.
  host::testing::Resize(lcd(), 300 * 15, 495);
  ASSERT_EQ(lcd().ScaleWidth(), 300.0f);
  EXPECT_EQ(Offscreen()->width, 249) << "a running surface keeps its size";
  // Clear has to come first, because Show does nothing on a running control and would leave the
  // 249-pixel bitmap in place.
  lcd().Clear();
  lcd().Show();
  EXPECT_EQ(Offscreen()->width, 300);
  EXPECT_EQ(Offscreen()->height, 33);
  lcd().Clear();
}

TEST_F(SurfaceTest, TheControlsEnabledDoesNotTouchTheTimer) {
  Load();
  // Checked in both directions: a disabled control still starts its timer on Show, and disabling
  // or enabling it while it runs neither stops the timer nor replaces the context.
  lcd().SetEnabled(model::kFalse);
  EXPECT_FALSE(TimerOn());
  lcd().Show();
  const auto dc = Access::hMemDC(lcd());
  lcd().SetEnabled(model::kFalse);
  EXPECT_TRUE(TimerOn());
  EXPECT_EQ(Access::hMemDC(lcd()), dc);
  lcd().SetEnabled(model::kTrue);
  EXPECT_TRUE(TimerOn());
  lcd().Clear();
}

TEST_F(SurfaceTest, ACleanupWithoutClearStillGivesEveryDrawingObjectBack) {
  Load();
  lcd().Show();
  TickShowing("12:34:56");
  // Makes sure there is something to give back, so that the zero after Close comes from the
  // teardown.
  ASSERT_EQ(LiveObjects(Kind::kContext), 1);
  ASSERT_EQ(LiveObjects(Kind::kBitmap), 1);
  Close();  // the window is destroyed; the test window never calls Clear
  EXPECT_EQ(LiveObjects(), 0);
}

// --- the clock from a stored definition --------------------------------------------------

TEST_F(SurfaceTest, ShownByNameTicksTwentyTimesASecondAndClearedByNameLeavesNothing) {
  Load();
  app().SetFirings(host::Application::Firings::kEvery);
  host::CallByName(form().Controls("LCD1"), "Show");
  EXPECT_EQ(StateNow(), State::kRunning);
  // Each tick copies one block into the control, and nothing else writes there.
  const std::uint64_t before = ControlPixels().version;
  // One tick every 50 ms makes 1000 / 50 = 20 copies, each raising the version by one.
  app().RunFor(std::chrono::seconds(1));
  EXPECT_EQ(ControlPixels().version - before, 20u) << "ticks in one second of virtual time";

  host::CallByName(form().Controls("LCD1"), "Clear");
  EXPECT_EQ(LiveObjects(), 0);
  // Taken after Clear, because Clear itself writes to the control and raises the version.
  const std::uint64_t stopped = ControlPixels().version;
  app().RunFor(std::chrono::seconds(1));
  EXPECT_EQ(ControlPixels().version, stopped) << "the clock ticked after Clear";
}

}  // namespace
}  // namespace orv::lcd_test
