// Timers that leave out the firings their control says would repeat its frame: the rule
// itself, and the host around it (what ends a skip, what keeps one from being set), with a
// control that reads the time text and asks to skip until it can change.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/backends/headless/headless_backend.h"
#include "platform/host/firing_skip.h"
#include "platform/host/host.h"
#include "platform/host/control_site.h"
#include "platform/host/testing.h"
#include "platform/model/failure.h"
#include "platform/raster/ModuleLCDComponent.h"
#include "platform/raster/raster.h"
#include "platform/raster/testing.h"

namespace orv::host {
namespace {

using backends::HeadlessBackend;
using std::chrono::milliseconds;
using std::chrono::seconds;
using Firings = Application::Firings;

// --- the rule ----------------------------------------------------------------------------

const Clock::time_point kT0 = Clock::time_point{} + std::chrono::hours(5);
// Instants in the rule tests are milliseconds from one fixed point. That point lies well after the
// clock's epoch, so a negative offset such as At(-1000) is an ordinary time too.
Clock::time_point At(int ms) { return kT0 + milliseconds(ms); }

TEST(FiringSkipRule, TheFirstDueTimeAtOrAfterAnInstantStaysOnTheGrid) {
  struct Case {
    int due, instant, expected;
  };
  // Due times repeat every 50 ms from the first column. In the last case 37 + 19 * 50 = 987 is too
  // early, so the answer is 37 + 20 * 50 = 1037 and not the round 1000 or 1050.
  const Case cases[] = {
      {50, 1000, 1000},  // on the grid: that one
      {50, 998, 1000},   // between two: the later
      {50, 1001, 1050},
      {50, 50, 50},      // the due time itself
      {50, 20, 50},      // already after it
      {37, 1000, 1037},  // any phase is kept
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FirstDueAtOrAfter(At(c.due), milliseconds(50), At(c.instant)), At(c.expected))
        << "due " << c.due << ", instant " << c.instant;
  }
}

TEST(FiringSkipRule, FiringsDueByNowAndBeforeTheEndArePassedOverAsIfRun) {
  struct Case {
    int due, now, until, expected;
  };
  // The result is the earlier of two points on the grid: the first one after now, and the first
  // one at or after until. For now 333 these are 350 and 1000, giving 350. For now 1020 they are
  // 1050 and 1000, giving 1000, so the firing due at the end is not lost by waking late.
  const Case cases[] = {
      {100, 90, 1000, 100},     // not due yet: left alone
      {100, 100, 1000, 150},    // due now, before the end: passed over
      {100, 333, 1000, 350},    // late, still before the end: the next after now
      {100, 1000, 998, 1000},   // the end passed: the first at or after it is due
      {100, 1020, 1000, 1000},  // woken late at the end: still the one due at the end
      {100, 999, 1000, 1000},   // an event just before the end: due at the end
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PassOverRepeats(At(c.due), milliseconds(50), At(c.now), At(c.until)),
              At(c.expected))
        << "due " << c.due << ", now " << c.now << ", until " << c.until;
  }
}

TEST(FiringSkipRule, WallInstantsBecomeMonotonicOnesAndSecondsRollOverWhole) {
  // A quarter of a second past a whole second, so that rounding up to the next one has a fraction
  // to remove.
  const WallClock::time_point wall = WallClock::from_time_t(1'800'000'000) + milliseconds(250);
  // The distance between two wall times is carried over to the monotonic clock: 750 ms ahead on
  // one is 750 ms ahead on the other.
  EXPECT_EQ(MonotonicInstant(wall + milliseconds(750), wall, At(0)), At(750));
  EXPECT_EQ(MonotonicInstant(wall - seconds(1), wall, At(0)), At(-1000));
  EXPECT_EQ(NextWholeSecond(wall), WallClock::from_time_t(1'800'000'001));
  EXPECT_EQ(NextWholeSecond(WallClock::from_time_t(1'800'000'000)),
            WallClock::from_time_t(1'800'000'001))
      << "a whole second's next is the one after it";
  // This is half a second before the epoch. Truncating toward zero would give second 0 and then 1
  // as the next; the seconds have to be rounded down to -1 for the next to be 0.
  EXPECT_EQ(NextWholeSecond(WallClock::from_time_t(-1) + milliseconds(500)),
            WallClock::from_time_t(0))
      << "before 1970 too";
}

// Compares how far each clock moved between two readings. A difference of 1 ms still counts as
// agreement, while 49 ms, or an hour backwards, counts as the wall clock having been set.
TEST(FiringSkipRule, AWallClockThatMovedOtherwiseThanTheMonotonicOneWasSet) {
  const WallClock::time_point wall = WallClock::from_time_t(1'800'000'000);
  const ClockReading first{wall, At(0)};
  EXPECT_TRUE(ClocksAgree(first, {wall + milliseconds(40), At(40)}));
  EXPECT_TRUE(ClocksAgree(first, {wall + milliseconds(1000), At(999)})) << "slewed";
  EXPECT_FALSE(ClocksAgree(first, {wall - std::chrono::hours(1), At(1)})) << "set back";
  EXPECT_FALSE(ClocksAgree(first, {wall + milliseconds(50), At(1)})) << "set forward";
}

// --- the host ----------------------------------------------------------------------------

constexpr std::string_view kClockDefinition = R"({
  "UserControl": "Clock", "BackColor": "0x00FF0000", "ScaleMode": "pixel", "BorderStyle": 0,
  "Width": 600, "Height": 300,
  "Constituents": [{"Kind": "Timer", "Name": "Tick", "Interval": 50, "Enabled": false}]
})";

// The project's factories take no arguments, so the control reaches the backend through this
// pointer. It must be set before a clock is started, since Start and the timer handler both
// dereference it.
HeadlessBackend* g_backend = nullptr;

// Each firing reads the time text, then says firings would repeat until it can change; what
// it does in between the test chooses.
class Clock_ : public UserControl {
 public:
  // The order inside the handler matters. The hook runs between reading the text and asking for
  // the skip, so a test can change the clock at just that point. The failure is thrown last, when
  // the skip has already been asked for, so the tests can see whether the host keeps it.
  Clock_() {
    Bind("Tick_Timer", [this] {
      fired.push_back(static_cast<int>(
          std::chrono::duration_cast<milliseconds>(g_backend->Now() - start).count()));
      model::RunStep([&] { text = TimeText(); });
      if (during) during(*this);
      TimerNamed("Tick").SkipFiringsBefore(NextTimeTextChange());
      if (pass_back) throw model::Failure(model::ErrorNumber::kOverflow);
    });
  }
  // A static function, because the member table holds plain function pointers that take the base
  // class. The start is noted before the timer is enabled, so that the first firing counts as 50
  // ms.
  static void Start(UserControl& c) {
    auto& self = static_cast<Clock_&>(c);
    self.start = g_backend->Now();
    self.TimerNamed("Tick").SetEnabled(model::kTrue);
  }
  // Has no effect of its own, so a test that calls it by name sees only what the call does to a
  // skip.
  static void Nothing(UserControl&) {}
  // Gives a click something that ends a skip, for the test in which the events arrive during the
  // sleep.
  void UserControl_Click() override { PropertyChanged("Colour"); }
  // The table is static because the returned span only points at it and must outlive the call.
  std::span<const Member> Members() const override {
    static constexpr Member kMembers[] = {
        {"Start", MemberKind::kMethod, "", "", 0, 0, &Clock_::Start},
        {"Nothing", MemberKind::kMethod, "", "", 0, 0, &Clock_::Nothing},
    };
    return kMembers;
  }

  Clock::time_point start;
  std::vector<int> fired;  // ms after Start
  std::string text;
  std::function<void(Clock_&)> during;
  bool pass_back = false;
};

constexpr std::string_view kFormDefinition = R"({
  "Form": "ClockForm", "Caption": "Clock", "ClientLeft": 0, "ClientTop": 0,
  "ClientWidth": 1500, "ClientHeight": 750,
  "Controls": [{"Name": "C", "Class": "Test.Clock", "Left": 0, "Top": 0, "Width": 600,
                "Height": 300}]
})";

// The names have to match the definitions: startup_form is the Form field, and "Test.Clock" is the
// Class of the one control. The factories make new objects, so applications built from separate
// calls share no control.
Project MakeProject() {
  Project p;
  p.name = "Clock";
  p.startup_form = "ClockForm";
  p.forms.push_back({"ClockForm", kFormDefinition, [] { return std::make_unique<Form>(); }});
  p.controls.push_back({"Test.Clock", kClockDefinition, [] { return std::make_unique<Clock_>(); }});
  return p;
}

// A window of its own for one case of a table, its clock started at 10:30:59.000 as the
// fixture's is; g_backend points at it.
struct OwnWindow {
  // The members are already built when this body runs. The pointer is set before Start needs it,
  // and the time is set before Start so that the firings at 1000, 2000 and so on fall on new
  // seconds.
  OwnWindow() {
    g_backend = &backend;
    backend.SetLocalTime(10, 30, 59);
    CallByName(clock, "Start");
  }
  // The order of these three members matters: app is given backend, and clock refers to a control
  // inside app's startup form.
  HeadlessBackend backend;
  Application app{backend, MakeProject()};
  Clock_& clock = static_cast<Clock_&>(app.LoadStartup().Controls("C"));
};

// The clock started at 10:30:59.000, so its firings fall on whole seconds.
class FiringSkipTest : public ::testing::Test {
 protected:
  // The form is loaded before this runs, which works because the control's constructor only binds
  // its handler and does not touch the pointer.
  void SetUp() override { g_backend = &backend; }
  // Injected faults and system colours are not held in the fixture's own objects, so without these
  // resets they would carry over into the next test.
  void TearDown() override {
    g_backend = nullptr;
    testing::ResetFaults();
    raster::testing::ResetFailures();
    raster::ResetSystemColors();
  }
  Clock_& Started(Firings firings = Firings::kSkipRepeats) {
    app.SetFirings(firings);
    Clock_& c = static_cast<Clock_&>(form.Controls("C"));
    backend.SetLocalTime(10, 30, 59);
    CallByName(c, "Start");
    return c;
  }
  void RunTo(int ms) { app.RunUntil(clock().start + milliseconds(ms)); }
  Clock_& clock() { return static_cast<Clock_&>(form.Controls("C")); }
  // The firings after `ms`.
  std::vector<int> FiredAfter(int ms) const {
    std::vector<int> out;
    // The cast is needed because clock() is not const; the list is only read here.
    for (int f : const_cast<FiringSkipTest*>(this)->clock().fired) {
      if (f > ms) out.push_back(f);
    }
    return out;
  }

  HeadlessBackend backend;
  Application app{backend, MakeProject()};
  Form& form = app.LoadStartup();
};

TEST_F(FiringSkipTest, ASkippingTimerFiresOnceASecondOnItsGridAndTheWaitSleepsBetween) {
  Clock_& c = Started();
  // Counted after the start, so only the waits of the run itself are compared with its six
  // firings.
  const int waits = backend.waits();
  RunTo(5000);
  EXPECT_EQ(c.fired, (std::vector<int>{50, 1000, 2000, 3000, 4000, 5000}))
      << "the first firing, then the one showing each new second";
  EXPECT_EQ(c.text, "10:31:04");
  EXPECT_LE(backend.waits() - waits, 6) << "one wait a firing";
}

TEST_F(FiringSkipTest, EveryFiringRunsWhenTheApplicationFiresEveryTime) {
  Clock_& c = Started(Firings::kEvery);
  RunTo(1000);
  // 1000 ms at an interval of 50 gives 20 firings, the last of them at 1000 itself.
  EXPECT_EQ(c.fired.size(), 20u);
  EXPECT_EQ(c.fired.back(), 1000);
}

TEST_F(FiringSkipTest, TheFiringAfterASkipIsTheFirstDueAtOrAfterTheNewSecond) {
  Clock_& c = Started();
  // The firing at 50 ms then reads 10:30:59.487 and asks to skip until the second changes, 513 ms
  // later.
  backend.SetTimeOfDay(backend.TimeOfDay() + milliseconds(437));  // quietly: 10:30:59.437
  RunTo(1700);
  EXPECT_EQ(c.fired, (std::vector<int>{50, 600, 1600}))
      << "10:31:00 comes at 563 ms, 10:31:01 at 1563; the firings at 600 and 1600 are the "
         "first due after each";
}

// Everything that may change the next frame: each, done at 1234 ms while a skip stands until
// 2000, makes the timer fire at its next due time, 1250.
TEST_F(FiringSkipTest, AnythingTheFrameMayDependOnEndsTheSkipAtOnce) {
  struct Case {
    const char* what;
    std::function<void(Application&, HeadlessBackend&, UserControl&)> change;
  };
  const Case cases[] = {
      {"PropertyChanged", [](auto&, auto&, UserControl& c) { c.PropertyChanged("Colour"); }},
      {"Cls", [](auto&, auto&, UserControl& c) { c.Cls(); }},
      {"BackColor", [](auto&, auto&, UserControl& c) { c.SetBackColor(0x00123456); }},
      {"a change of height", [](auto&, auto&, UserControl& c) { c.SetHeight(600); }},
      {"a resize by the container",
       [](auto&, auto&, UserControl& c) { testing::Resize(c, 900, 300); }},
      {"a method called by name", [](auto&, auto&, UserControl& c) { CallByName(c, "Nothing"); }},
      {"the timer's Enabled",
       [](auto&, auto&, UserControl& c) { c.TimerNamed("Tick").SetEnabled(model::kTrue); }},
      {"a step of the wall clock",
       [](auto&, HeadlessBackend& b, UserControl&) { b.StepTimeOfDay(std::chrono::hours(-1)); }},
      {"an injected host fault",
       [](auto&, auto&, UserControl& c) { testing::FailMember(c, "hDC"); }},
      {"a drawing object made to fail",
       [](auto&, auto&, UserControl&) { raster::testing::FailNextCreations(raster::Kind::kBrush, 1); }},
      {"a system colour",
       [](auto&, auto&, UserControl&) { raster::SetSystemColor(15, 0x00102030); }},
      {"a fixed time text", [](auto&, auto&, UserControl& c) { testing::SetTimeText(c, "12:00"); }},
      {"a fractional size", [](auto&, auto&, UserControl& c) { testing::SetScaleSize(c, 9.5f, 3); }},
      {"firing every time", [](Application& a, auto&, UserControl&) { a.SetFirings(Firings::kEvery); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // A window for each case, because a stepped clock or a changed firing mode would otherwise
    // still be in force in the next one.
    OwnWindow w;
    Clock_& c = w.clock;
    w.app.RunUntil(c.start + milliseconds(1234));
    // Makes sure that a skip until 2000 really stands at 1234; otherwise the firing at 1250 would
    // prove nothing.
    ASSERT_EQ(c.fired.back(), 1000);
    k.change(w.app, w.backend, c);
    w.app.RunUntil(c.start + milliseconds(1260));
    EXPECT_EQ(c.fired.back(), 1250) << "the next due time, in phase";
    // Repeated inside the loop because TearDown runs only once, after the whole table.
    testing::ResetFaults();
    raster::testing::ResetFailures();
    raster::ResetSystemColors();
  }
  // The last OwnWindow is gone by now and its backend with it, so the pointer goes back to the
  // fixture's.
  g_backend = &backend;
}

// A backend whose one event comes while the loop sleeps, as on a real display.
class LaterEvents : public HeadlessBackend {
 public:
  // Hands out the stored event once, after moving the clock to its time, provided that it falls no
  // later than the deadline. In other cases, including a wait without a deadline, the base class
  // decides and the event is kept for later.
  WaitResult Wait(std::optional<Clock::time_point> deadline) override {
    if (event && deadline && event->first <= *deadline) {
      Advance(event->first - Now());
      // Copied before the reset, which destroys the stored pair.
      WaitResult e = event->second;
      event.reset();
      return e;
    }
    return HeadlessBackend::Wait(deadline);
  }
  std::optional<std::pair<Clock::time_point, Event>> event;
};

TEST(FiringSkipWhileAsleep, AnEventThatEndsTheSkipLetsTheTimerFireAtItsNextDueTime) {
  const std::pair<const char*, std::function<std::vector<Event>()>> cases[] = {
      {"a step of the wall clock", [] { return std::vector<Event>{ClockStep{}}; }},
      {"a click whose handler writes a property",
       [] {
         return std::vector<Event>{MouseDown{1, 5, 5, MouseButton::kLeft, 1},
                                   MouseUp{1, 5, 5, MouseButton::kLeft}};
       }},
  };
  for (const auto& [what, events] : cases) {
    SCOPED_TRACE(what);
    LaterEvents b;
    g_backend = &b;
    Application a(b, MakeProject());
    Form& f = a.LoadStartup();
    auto& c = static_cast<Clock_&>(f.Controls("C"));
    CallByName(c, "Start");
    a.RunUntil(c.start + milliseconds(1001));  // asleep from here until 2000
    std::vector<Event> sequence = events();
    // The first event arrives during the sleep and the rest are queued beforehand. They still come
    // in order, because the overridden Wait offers its own event before it turns to the base
    // class.
    b.event = {c.start + milliseconds(1234), sequence.front()};
    for (std::size_t i = 1; i < sequence.size(); ++i) b.Post(sequence[i]);
    a.RunUntil(c.start + milliseconds(1300));
    EXPECT_EQ(std::vector<int>(c.fired.end() - 2, c.fired.end()), (std::vector<int>{1000, 1250}))
        << "the firings slept through count as run: the next is due at 1250, not at once";
  }
  g_backend = nullptr;
}

TEST_F(FiringSkipTest, AChangedIntervalStartsAFreshPhaseWithoutTheSkip) {
  Clock_& c = Started();
  RunTo(1234);
  // The new interval counts from the moment of the change, so the next firing is due at 1234 + 100
  // = 1334, off the old grid and well before the skip would have ended at 2000.
  c.TimerNamed("Tick").SetInterval(100);
  RunTo(1400);
  EXPECT_EQ(FiredAfter(1000), (std::vector<int>{1334}));
}

TEST_F(FiringSkipTest, AFiringInWhichAnythingFailedKeepsNoSkip) {
  struct Case {
    const char* what;
    std::function<void(Clock_&)> during;
    bool pass_back;
  };
  const Case cases[] = {
      {"a step that failed",
       [](Clock_&) { model::RunStep([] { throw model::Failure(model::ErrorNumber::kOverflow); }); },
       false},
      {"a drawing object that could not be made",
       [](Clock_&) {
         raster::testing::FailNextCreations(raster::Kind::kBrush, 1);
         ModuleLCDComponent::CreateSolidBrush(0);
       },
       false},
      {"a failure passed back to the host", nullptr, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    OwnWindow w;
    Clock_& c = w.clock;
    // Stops after the firing at 1000 has set a skip until 2000, so the next firing to run is the
    // one that is made to fail.
    w.app.RunUntil(c.start + milliseconds(1010));
    c.during = k.during;
    c.pass_back = k.pass_back;
    w.app.RunUntil(c.start + milliseconds(2010));  // fires at 2000 and fails
    c.during = nullptr;
    c.pass_back = false;
    w.app.RunUntil(c.start + milliseconds(3010));
    // With a skip kept from the failing firing, 2050 would be missing. The firing at 2050 succeeds
    // and skips again, so the next one is at 3000.
    EXPECT_EQ(std::vector<int>(c.fired.end() - 3, c.fired.end()), (std::vector<int>{2000, 2050, 3000}))
        << "the firing after the failing one runs, and sets the skip again";
  }
  g_backend = &backend;
}

TEST_F(FiringSkipTest, AWallClockSetBetweenTheReadingAndTheSkipSetsNone) {
  Clock_& c = Started();
  // The clock goes back exactly one hour, so the fraction of the second is unchanged and the next
  // new second still falls on 1000.
  c.during = [this](Clock_&) {
    backend.SetTimeOfDay(backend.TimeOfDay() - std::chrono::hours(1));  // quietly, unseen
  };
  // Covers just the firing at 50; the hook is then removed, so the clock is set back once only.
  RunTo(60);
  c.during = nullptr;
  RunTo(1010);
  EXPECT_EQ(c.fired, (std::vector<int>{50, 100, 1000}))
      << "a skip until an hour from now would freeze the clock; the next firing reads the "
         "clock as set and skips from there";
}

TEST_F(FiringSkipTest, ATimerFiringEveryTimeAfterASkipKeepsItsPhase) {
  Started();
  RunTo(1234);
  // The mode changes at 1234, between two due times. Firings go on from 1250 in steps of 50, and
  // do not restart at 1284 or make up for those skipped.
  app.SetFirings(Firings::kEvery);
  RunTo(1400);
  EXPECT_EQ(FiredAfter(1000), (std::vector<int>{1250, 1300, 1350, 1400}));
}

}  // namespace
}  // namespace orv::host
