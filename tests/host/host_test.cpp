// The host's lifecycle, late-bound calls, timers, clicks and failure reports, with a
// recording control on the headless backend (saving is save_test.cpp).

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/control_site.h"
#include "platform/host/form_site.h"
#include "platform/host/host.h"
#include "platform/host/testing.h"
#include "platform/model/failure.h"
#include "platform/raster/ModuleLCDComponent.h"
#include "platform/raster/raster.h"
#include "tests/host/probe.h"

namespace orv::host {
namespace {

using namespace probe;

// The fixture's log records what the two controls and the form do, in order. A comes from a stored
// instance, so it reads its properties; B is new, so it is initialised instead. Loading writes
// seven entries, three for each control and then Form_Load, a count that later tests rely on.
TEST_F(HostTest, LoadRunsTheLifecycleInOrderAndUnloadEndsIt) {
  {
    // The inner scope destroys the Application before the log is compared, so entries written at
    // unload and at destruction are both in the list.
    Application app(backend, MakeProject());
    Form& form = app.LoadStartup();
    app.Unload(form);
  }
  const std::vector<std::string> expected = {
      "A.Initialize", "A.ReadProperties", "A.Resize 40x20",  // stored instance
      "B.Initialize", "B.InitProperties", "B.Resize 40x20",  // new instance
      "Form_Load",    "Form_Unload",      "A.Terminate",
      "B.Terminate",  "~Probe",           "~Probe",
  };
  EXPECT_EQ(log, expected);
}

// The lookup "a" finds the control named A, so control names ignore case as the stored keys do. B
// has no stored properties to read, so its colour stays empty.
TEST_F(HostTest, StoredPropertiesAreReadRegardlessOfKeyCase) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  EXPECT_EQ(static_cast<Probe&>(form.Controls("a")).colour, "green");
  EXPECT_EQ(static_cast<Probe&>(form.Controls("B")).colour, "") << "a new instance reads nothing";
}

TEST_F(HostTest, ControlsSitWhereTheirTwipsSayAndShowTheirBackColour) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  const raster::Surface& window = backend.window(1).pixels;
  ASSERT_EQ(window.width, 200);
  ASSERT_EQ(window.height, 100);
  EXPECT_EQ(backend.window(1).request.caption, "Probe");
  // A covers columns 10 to 49 and rows 10 to 29, so the probes take its first and last pixel and
  // the neighbours just outside. Stored colours keep blue in the high byte, while pixels keep it
  // in the low one.
  EXPECT_EQ(window.at(10, 10), 0x0000FFu);  // BackColor 0x00FF0000 is blue
  EXPECT_EQ(window.at(49, 29), 0x0000FFu);
  EXPECT_EQ(window.at(50, 10), 0xF0F0F0u);  // the window's own background
  EXPECT_EQ(window.at(9, 10), 0xF0F0F0u);
  // The picture's pixels are compared by address: asking twice must give the same memory, not a
  // fresh copy for each call.
  EXPECT_EQ(app.WindowPixels(form).pixels, app.WindowPixels(form).pixels);
}

TEST_F(HostTest, LateBoundCallsMatchNamesRegardlessOfCaseAndRejectUnknownOnes) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  CallByName(form.Controls("A"), "sTaRt");
  EXPECT_EQ(form.Controls("A").TimerNamed("Tick").Enabled(), model::kTrue);
  // A try block rather than EXPECT_THROW, because both the error number and the member name in the
  // message are examined.
  try {
    CallByName(form.Controls("A"), "Launch");
    FAIL() << "expected error 438";
  } catch (const Failure& e) {
    EXPECT_EQ(e.number(), ErrorNumber::kMemberNotFound);
    EXPECT_NE(std::string(e.what()).find("Launch"), std::string::npos) << e.what();
  }
  // An event is no method.
  EXPECT_THROW(CallByName(form.Controls("A"), "Click"), Failure);
}

TEST_F(HostTest, TheHostListsAControlsPublishedMembersAsADesignerShowsThem) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  // The match is exact, spaces included. Events carry their number where methods go straight to
  // the description, and an empty description leaves the line ending in the two-space separator.
  EXPECT_EQ(DescribeMembers(form.Controls("A")),
            "Start  method  Starts the tick.\n"
            "Stop  method  Stops the tick.\n"
            "Click  event  #1  \n"
            "DblClick  event  #2  \n");
}

TEST_F(HostTest, ATimerOfFiftyMillisecondsTicksTwentyTimesASecond) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  auto& a = static_cast<Probe&>(form.Controls("A"));
  CallByName(a, "Start");
  // Ticks fall at 50, 100 and so on up to 1000 ms; the one due exactly at the end of the run
  // counts, which makes 20. Nine more seconds add 180.
  app.RunFor(std::chrono::seconds(1));
  EXPECT_EQ(a.ticks, 20);
  app.RunFor(std::chrono::seconds(9));
  EXPECT_EQ(a.ticks, 200);
  CallByName(a, "Stop");
  app.RunFor(std::chrono::seconds(1));
  EXPECT_EQ(a.ticks, 200);
}

TEST_F(HostTest, ALateTimerFiresOnceNotOncePerMissedInterval) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  auto& a = static_cast<Probe&>(form.Controls("A"));
  CallByName(a, "Start");
  // Time moves on without the loop running, so ten deadlines of 50 ms pass unserved before RunFor
  // gets control.
  backend.Advance(std::chrono::milliseconds(500));  // the process was busy for ten intervals
  app.RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(a.ticks, 1);
  // A single tick in the next interval shows that the nine missed ones are not made up later
  // either.
  app.RunFor(std::chrono::milliseconds(50));
  EXPECT_EQ(a.ticks, 2);
}

TEST_F(HostTest, TheLoopSleepsUntilTheNextDeadline) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  CallByName(form.Controls("A"), "Start");
  // Loading may already have waited, so only the difference counts. Twenty ticks and one last wait
  // up to the end of the second give the bound of 21; a loop that polled would go far beyond it.
  const int before = backend.waits();
  app.RunFor(std::chrono::seconds(1));
  EXPECT_LE(backend.waits() - before, 21);  // one wait per tick, and the horizon
}

TEST_F(HostTest, AHandlersFailureIsReportedInOneLineAndTheLoopGoesOn) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  auto& a = static_cast<Probe&>(form.Controls("A"));
  // Each tick now fails with error 6, yet the count still goes up, and the timer stays enabled:
  // two ticks in 100 ms give two identical report lines.
  a.fail_tick = true;
  CallByName(a, "Start");
  ::testing::internal::CaptureStderr();
  app.RunFor(std::chrono::milliseconds(100));
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(a.ticks, 2);
  EXPECT_EQ(err,
            "probe: A.Tick_Timer: error 6: Overflow\n"
            "probe: A.Tick_Timer: error 6: Overflow\n");
}

// Points are in window pixels. (20, 15) falls in A and (110, 15) in B, while (5, 5) hits neither
// and logs nothing. The control's own handler runs before the form's, and a double click delivers
// a Click first and then a DblClick. Posted input is handled only once RunFor turns the loop.
TEST_F(HostTest, ClicksReachTheControlUnderThePointerAndItsContainer) {
  Application app(backend, MakeProject());
  app.LoadStartup();
  backend.Click(1, 20, 15);   // on A
  backend.Click(1, 110, 15);  // on B, whose events the window does not handle
  backend.Click(1, 5, 5);     // on the window itself
  backend.DoubleClick(1, 20, 15);
  app.RunFor(std::chrono::milliseconds(1));
  // Skips the seven entries written by loading. A change to the load sequence must be matched here
  // and in the tests that expect a log size of 7.
  const std::vector<std::string> clicks(log.begin() + 7, log.end());
  const std::vector<std::string> expected = {
      "A.Click", "form: A_Click", "B.Click", "A.Click", "form: A_Click", "A.DblClick",
      "form: A_DblClick"};
  EXPECT_EQ(clicks, expected);
}

TEST_F(HostTest, ADisabledControlTakesNoClicks) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  form.Controls("A").SetEnabled(model::kFalse);
  backend.Click(1, 20, 15);
  backend.DoubleClick(1, 20, 15);
  app.RunFor(std::chrono::milliseconds(1));
  // Seven is the log's size straight after loading, so a longer log means a click got through; its
  // last entry is then printed.
  EXPECT_EQ(log.size(), 7u) << log.back();
}

TEST_F(HostTest, AClickNeedsPressAndReleaseOnTheSameControl) {
  Application app(backend, MakeProject());
  app.LoadStartup();
  // The first pair presses on A and releases on B. The second stays on A but uses the right
  // button, which raises no Click even when press and release match.
  backend.Post(MouseDown{1, 20, 15, MouseButton::kLeft, 1});
  backend.Post(MouseUp{1, 110, 15, MouseButton::kLeft});
  backend.Post(MouseDown{1, 20, 15, MouseButton::kRight, 1});
  backend.Post(MouseUp{1, 20, 15, MouseButton::kRight});
  app.RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(log.size(), 7u) << log.back();
}

TEST_F(HostTest, TheCloseButtonUnloadsTheWindowAndEndsTheLoop) {
  Application app(backend, MakeProject());
  app.LoadStartup();
  // The close request is queued before Run is entered, since the test has no way to act while Run
  // has control. Run then handles it, unloads the only window and returns 0.
  backend.RequestClose(1);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(app.Forms().empty());
  EXPECT_FALSE(backend.window(1).open);
  // The controls are already destroyed while app still exists, so it is the unload that frees them
  // and not the Application's destructor.
  EXPECT_EQ(log.back(), "~Probe");
}

TEST_F(HostTest, AWindowThatCancelsItsUnloadStaysOpen) {
  Application app(backend, MakeProject());
  auto& form = static_cast<ProbeForm&>(app.LoadStartup());
  // The form refuses its unload while this is set. Unload then returns false and the form stays
  // listed, so the reference is still good for the second attempt.
  form.cancel_next = 1;
  EXPECT_FALSE(app.Unload(form));
  EXPECT_EQ(app.Forms().size(), 1u);
  form.cancel_next = 0;
  EXPECT_TRUE(app.Unload(form));
}

TEST_F(HostTest, AWindowThatCannotBeOpenedFailsTheLoadWithItsReason) {
  // Set before loading, because LoadStartup is what opens the window. The backend's text must
  // reach the caller unaltered.
  backend.FailOpen("no display");
  Application app(backend, MakeProject());
  try {
    app.LoadStartup();
    FAIL() << "expected a failure";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "no display");
  }
  EXPECT_TRUE(log.empty()) << "no handler may run before the window exists";
}

TEST_F(HostTest, BadWindowDefinitionsFailWithTheirPlace) {
  struct Case {
    std::string_view definition;
    std::string message;
  };
  const Case cases[] = {
      {R"({"Form": "ProbeForm", "Caption": "x", "ClientLeft": 0, "ClientTop": 0,
          "ClientWidth": 100, "ClientHeight": 100,
          "Controls": [{"Name": "A", "Class": "Test.Missing", "Left": 0, "Top": 0,
                        "Width": 10, "Height": 10}]})",
       "ProbeForm: /Controls/0/Class: unknown control class \"Test.Missing\""},
      {"{", "ProbeForm: line 1, column 2"},
  };
  for (const Case& c : cases) {
    Application app(backend, MakeProject(c.definition));
    try {
      app.LoadStartup();
      ADD_FAILURE() << "expected: " << c.message;
    } catch (const DefinitionError& e) {
      // rfind with position 0 matches only at the start, which makes this a prefix test: the
      // parser may add its own detail after the place.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u)
          << "expected " << c.message << ", got " << e.what();
    }
    EXPECT_TRUE(app.Forms().empty());
  }
}

TEST_F(HostTest, SettingTheHeightResizesTheSurfaceAndRaisesAResize) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  UserControl& a = form.Controls("A");
  // Drops the load's entries, so that the resize is the only thing left to compare.
  log.clear();
  a.SetHeight(495);  // 33 px at 15 twips per pixel
  EXPECT_EQ(a.Height(), 495.0f);
  EXPECT_EQ(a.ScaleHeight(), 33.0f);
  EXPECT_EQ(raster::SurfaceOf(a.hDC())->height, 33);
  EXPECT_EQ(log, std::vector<std::string>{"A.Resize 40x33"});
  // 495 twips are the 33 pixels the control already has. Raising Resize again here could make a
  // control that sets its height inside its own Resize handler loop.
  a.SetHeight(495);  // no change, no resize
  EXPECT_EQ(log.size(), 1u);
}

TEST_F(HostTest, AControlsContextIsItsSurfaceAndCannotBeDeleted) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  UserControl& a = form.Controls("A");
  // DeleteDC returns 0 for failure: the control owns its surface, and the handle must go on
  // working for the drawing below.
  EXPECT_EQ(ModuleLCDComponent::DeleteDC(a.hDC()), 0);
  // The control's pixel (0, 0) is the window's (10, 10). It shows in the window only after the
  // loop has run, and Cls then puts the blue background back.
  ModuleLCDComponent::SetPixel(a.hDC(), 0, 0, 0x000000FF);  // red
  app.RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(app.WindowPixels(form).at(10, 10), 0xFF0000u);
  a.Cls();
  app.RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(app.WindowPixels(form).at(10, 10), 0x0000FFu);
  EXPECT_EQ(raster::LiveObjects(), 0);
}

TEST_F(HostTest, OnlyTheChangedRectangleIsPresentedAndNothingWhenNothingChanged) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  // Loading has already presented the window, so later presents are counted from here.
  const int presents = backend.window(1).presents;
  UserControl& b = form.Controls("B");
  ModuleLCDComponent::SetPixel(b.hDC(), 3, 4, 0);
  app.RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(backend.window(1).presents, presents + 1);
  const PixelRect r = backend.window(1).last_changed;
  // B sits at (100, 10), so its pixel (3, 4) lands at (103, 14), and the changed rectangle is that
  // one pixel.
  EXPECT_EQ((std::vector<int>{r.x, r.y, r.width, r.height}), (std::vector<int>{103, 14, 1, 1}));
  ModuleLCDComponent::SetPixel(b.hDC(), 3, 4, 0);  // drawn again, the same pixels
  app.RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(backend.window(1).presents, presents + 1);
}

// Where the backend lends the window's memory, the host composes into it: the same pictures
// and the same rectangles presented as with a copy of the host's own, though the lent memory
// starts all black rather than all background.
TEST_F(HostTest, AWindowComposedInTheBackendsMemoryPresentsAsOneComposedInTheHosts) {
  // What the window system saw after one step: the running count of presents, the last changed
  // rectangle and a full copy of the window's pixels.
  struct Step {
    int presents;
    std::vector<int> changed;
    std::vector<raster::Pixel> window;
  };
  // Plays one script on a backend of its own, so both runs start from the same state and lending
  // is settled before the window opens.
  const auto run = [](bool lend) {
    HeadlessBackend window_system;
    window_system.LendWindowPixels(lend);
    Application app(window_system, MakeProject());
    Form& form = app.LoadStartup();
    std::vector<Step> steps;
    const auto step = [&] {
      app.RunFor(std::chrono::milliseconds(1));
      const auto& w = window_system.window(1);
      const PixelRect r = w.last_changed;
      steps.push_back({w.presents, {r.x, r.y, r.width, r.height}, w.pixels.pixels});
      // The host's picture has the same address as the backend's pixels exactly when they are
      // lent; otherwise the comparison would not exercise both ways of composing.
      EXPECT_EQ(app.WindowPixels(form).pixels == w.pixels.pixels.data(), lend);
    };
    // Records the picture left by loading, before the script changes anything.
    step();
    UserControl& b = form.Controls("B");
    ModuleLCDComponent::SetPixel(b.hDC(), 3, 4, 0);
    step();
    ModuleLCDComponent::SetPixel(b.hDC(), 3, 4, 0);  // the same pixel again: nothing
    step();
    Shape& edge = form.Controls("A").ShapeAt("Edge", 0);
    edge.SetBorderStyle(1);
    step();
    b.Cls();
    step();
    return steps;
  };
  const std::vector<Step> own = run(false), lent = run(true);
  // Must stop the test on a mismatch, because the loop indexes both lists by the length of one.
  ASSERT_EQ(own.size(), lent.size());
  for (std::size_t i = 0; i < own.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(lent[i].presents, own[i].presents);
    EXPECT_EQ(lent[i].changed, own[i].changed);
    // Compared inside EXPECT_TRUE so that a failure does not print two lists of 20000 pixels.
    EXPECT_TRUE(lent[i].window == own[i].window);
  }
}

TEST_F(HostTest, ShapesDrawTheirOutlineOverTheControlClippedToIt) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  Shape& edge = form.Controls("A").ShapeAt("Edge", 0);
  EXPECT_THROW(form.Controls("A").ShapeAt("Edge", 1), Failure);
  edge.SetBorderStyle(1);
  // From column 10, a width of 50 would put the right edge at column 59, beyond A's last column
  // 49. The height of 20 matches A's, so the bottom edge falls on row 29.
  edge.SetWidth(50);  // wider than the control: the right edge is clipped away
  edge.SetHeight(20);
  app.RunFor(std::chrono::milliseconds(1));
  const ClientPicture w = app.WindowPixels(form);
  EXPECT_EQ(w.at(10, 10), 0xFF0000u);  // BorderColor 0x000000FF is red
  EXPECT_EQ(w.at(49, 10), 0xFF0000u);  // top edge runs to the control's last column
  EXPECT_EQ(w.at(50, 10), 0xF0F0F0u);
  EXPECT_EQ(w.at(10, 29), 0xFF0000u);
  EXPECT_EQ(w.at(11, 11), 0x0000FFu);  // the interior is not filled
  EXPECT_EQ(w.at(49, 20), 0x0000FFu);  // no right edge within the control
  // Row 10 was red a moment ago, so blue there also shows that the old outline is erased.
  edge.SetWidth(-5);
  app.RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(app.WindowPixels(form).at(10, 10), 0x0000FFu);  // a negative width draws nothing
}

TEST_F(HostTest, InjectedMemberFailuresCarryTheirNumberAndCanBeDelayed) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  UserControl& a = form.Controls("A");
  // With these arguments the first call succeeds, the second raises the overflow and the third
  // succeeds again. The fault belongs to A alone, so B's ScaleWidth is untouched.
  testing::FailMember(a, "ScaleWidth", 1, ErrorNumber::kOverflow, 1);
  EXPECT_EQ(a.ScaleWidth(), 40.0f);
  try {
    a.ScaleWidth();
    FAIL();
  } catch (const Failure& e) {
    EXPECT_EQ(e.number(), ErrorNumber::kOverflow);
  }
  EXPECT_EQ(a.ScaleWidth(), 40.0f);
  EXPECT_EQ(form.Controls("B").ScaleWidth(), 40.0f);
}

TEST_F(HostTest, TheTimeTextIsTheLocalTimeInTheRegionalFormat) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  // Sets the backend's clock so that the result does not depend on the machine's. Running the loop
  // for two seconds then moves the displayed time from 07 to 09.
  backend.SetLocalTime(9, 5, 7);
  // Tests run with the C locale unless they set one, where %X is HH:MM:SS.
  EXPECT_EQ(form.Controls("A").TimeText(), "09:05:07");
  app.RunFor(std::chrono::seconds(2));
  EXPECT_EQ(form.Controls("A").TimeText(), "09:05:09");
}

}  // namespace
}  // namespace orv::host
