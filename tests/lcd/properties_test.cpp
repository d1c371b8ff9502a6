// Alignment, BorderStyle and Enabled: writes, what is stored and restored with the window,
// the clicks raised to the container, and the members the control publishes.

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "platform/model/failure.h"
#include "tests/lcd/lcd_fixture.h"

namespace orv::lcd_test {
namespace {

using model::ErrorNumber;
using model::Value;

// Tests of the control's Alignment, BorderStyle and Enabled, along with its clicks and published
// members, each run against LCD1 on a loaded form. A test loads the form, writes a property or
// restores stored entries, then compares three places that can disagree: the control's own member,
// the host control and two border shapes it is applied to, and the pixels drawn. The fixture's
// helpers read the last two and the saved keys. Tests that start the clock with Show end with
// Clear, which stops it.
class PropertiesTest : public LcdTest {
 protected:
  // Reads the host control and the shapes, not LCD1's own members, so a value that was stored but
  // never applied is told apart from one that was. The style is 16 bits wide here because that is
  // what the shapes hold.
  void ExpectApplied(LCD::Boolean enabled, model::Int16 border_style) {
    EXPECT_EQ(site().enabled, enabled) << "the host control's Enabled";
    EXPECT_EQ(Access::Shape(lcd(), 0).BorderStyle(), border_style) << "ShapeBorder(0)";
    EXPECT_EQ(Access::Shape(lcd(), 1).BorderStyle(), border_style) << "ShapeBorder(1)";
  }

  // Compares pixels with a 249 by 33 control whose 245 by 29 interior is blank, so it suits only a
  // control on which no tick has drawn digits.
  void ExpectOutlinesShown(bool shown) {
    EXPECT_TRUE(SameImage(ControlOnWindow(), Bordered(249, 33, shown, Blank(245, 29, kBack))))
        << (shown ? "expected both outlines" : "expected no outline");
  }

  // The keys LCD1's entries are saved under, in order.
  std::vector<std::string> SavedKeys() {
    std::vector<std::string> keys;
    // Needs a loaded form, since form_ is dereferenced. LCD1 is taken as the form's first control.
    const host::FormDefinition saved = app().Save(*form_);
    for (const auto& e : saved.controls.at(0).properties) keys.push_back(e.key);
    return keys;
  }
};

using Keys = std::vector<std::string>;

// --- writes ----------------------------------------------------------------------------------

struct BorderWrite {
  const char* name;
  // The style in force before the write, and the one written.
  LCD::Long start, value;
  // True when the write is stored, notified and applied; false when it leaves no trace.
  bool taken;
};
// Cases print as their names, which keeps test names short and the same in every build.
void PrintTo(const BorderWrite& c, std::ostream* os) { *os << c.name; }

class ABorderStyleWrite : public PropertiesTest, public ::testing::WithParamInterface<BorderWrite> {};

TEST_P(ABorderStyleWrite, TakesOnlyZeroOrOneAndIgnoresAnythingElseWithoutNotice) {
  const BorderWrite& c = GetParam();
  Load();
  // A loaded control already has style 1, so only the cases starting from 0 need this write.
  if (c.start != 1) lcd().SetBorderStyle(c.start);
  // Drops the notice of the setup write; otherwise the cases starting from 0 would report a
  // BorderStyle change even when the tested write is ignored.
  host::testing::ClearChangedProperties(lcd());
  const std::uint64_t look = site().look_version;

  EXPECT_NO_THROW(lcd().SetBorderStyle(c.value));
  const LCD::Long now = c.taken ? c.value : c.start;
  EXPECT_EQ(lcd().BorderStyle(), now);
  // Writing the value already held still counts as a write: 1 over 1 gives one notice and a new
  // look version.
  EXPECT_EQ(host::testing::ChangedProperties(lcd()), c.taken ? Keys{"BorderStyle"} : Keys{});
  if (c.taken) {
    EXPECT_GT(site().look_version, look) << "applied to the shapes";
  } else {
    EXPECT_EQ(site().look_version, look) << "an ignored value was applied";
  }
  ExpectApplied(model::kTrue, static_cast<model::Int16>(now));
  ExpectOutlinesShown(now != 0);
}

// TwoWhileHidden starts from 0 to show that an ignored value keeps the current style and does not
// fall back to the default 1.
INSTANTIATE_TEST_SUITE_P(
    Values, ABorderStyleWrite,
    ::testing::Values(BorderWrite{"Two", 1, 2, false}, BorderWrite{"MinusOne", 1, -1, false},
                      BorderWrite{"Hundred", 1, 100, false},
                      BorderWrite{"TwoWhileHidden", 0, 2, false},
                      BorderWrite{"ZeroHidesBothOutlines", 1, 0, true},
                      BorderWrite{"OneShowsThemAgain", 0, 1, true},
                      BorderWrite{"TheValueItAlreadyHas", 1, 1, true}),
    [](const auto& test) { return std::string(test.param.name); });

// Unlike BorderStyle, Alignment has no range check on writing: 7 is kept, notified and saved.
TEST_F(PropertiesTest, AlignmentSevenIsAcceptedReadBackAndStored) {
  Load();
  lcd().SetAlignment(7);
  EXPECT_EQ(lcd().Alignment(), 7);
  EXPECT_EQ(host::testing::ChangedProperties(lcd()), Keys{"Alignment"});
  // Copies the entries out, because the definition returned by Save is a temporary that is gone
  // after this statement.
  const auto saved = app().Save(*form_).controls.at(0).properties;
  host::PropertyBag bag(saved);
  // The default is an empty Value, so a missing entry cannot pass for 7.
  EXPECT_EQ(bag.ReadProperty("Alignment", Value()).Describe(), Value::Int32(7).Describe());
}

// Pins the order inside a write: store, notify, apply. With the notice failing, Enabled reads
// False while the host control still has True.
TEST_F(PropertiesTest, AWriteWhoseNoticeFailsKeepsTheValueButDoesNotApplyIt) {
  Load();
  host::testing::FailMember(lcd(), "PropertyChanged");
  EXPECT_THROW(lcd().SetEnabled(model::kFalse), model::Failure);
  EXPECT_EQ(lcd().Enabled(), model::kFalse);
  ExpectApplied(model::kTrue, 1);
}

// --- restored and saved ----------------------------------------------------------------------

struct Stored {
  const char* name;
  std::string properties;  // JSON entries, or empty for a new instance
  // What the members must read after loading, not what the entries say.
  LCD::Long alignment, border_style;
  LCD::Boolean enabled;
};
void PrintTo(const Stored& c, std::ostream* os) { *os << c.name; }

class AStoredDefinition : public PropertiesTest, public ::testing::WithParamInterface<Stored> {};

// Nothing leaves UserControl_ReadProperties, so the host reports nothing.
TEST_P(AStoredDefinition, RestoresTheThreeMembersAndAppliesThem) {
  const Stored& c = GetParam();
  Placement p;
  p.properties = c.properties;
  ::testing::internal::CaptureStderr();
  Load(p);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(lcd().Alignment(), c.alignment);
  EXPECT_EQ(lcd().BorderStyle(), c.border_style);
  EXPECT_EQ(lcd().Enabled(), c.enabled);
  // The cast is harmless for this table, whose largest style is 5; 70000 has a test of its own
  // below.
  ExpectApplied(c.enabled, static_cast<model::Int16>(c.border_style));
}

// The size entries the host stores itself. They name none of the three members, so the expected
// values equal those of a new instance.
const std::string kExtents =
    Entry("_extentx", "int32", "6588") + "," + Entry("_extenty", "int32", "873");

// A missing entry and an unreadable one differ. Missing gives the default: 0, 1 and True.
// Unreadable leaves the member at its starting 0 or False, and reading goes on with the next
// member. With Alignment "centre", Alignment stays 0, yet the absent BorderStyle still becomes 1;
// with BorderStyle "thick", the style stays 0, yet the absent Enabled still becomes True.
INSTANTIATE_TEST_SUITE_P(
    Definitions, AStoredDefinition,
    ::testing::Values(
        Stored{"NewInstance", "", 0, 1, model::kTrue},
        Stored{"OnlyTheHostsEntries", "[" + kExtents + "]", 0, 1, model::kTrue},
        Stored{"KeysInAnyCase",
               "[" + Entry("ALIGNMENT", "int16", "1") + "," + Entry("borderstyle", "int32", "0") +
                   "," + Entry("eNaBlEd", "boolean", "false") + "]",
               1, 0, model::kFalse},
        // Enabled stays False as a new instance has it; the two before it were read.
        Stored{"EnabledThatIsNotABoolean",
               "[" + Entry("Alignment", "int32", "1") + "," + Entry("BorderStyle", "int32", "0") +
                   "," + Entry("Enabled", "text", R"("maybe")") + "]",
               1, 0, model::kFalse},
        Stored{"AlignmentThatIsNotANumber",
               "[" + Entry("Alignment", "text", R"("centre")") + "," +
                   Entry("Enabled", "boolean", "false") + "]",
               0, 1, model::kFalse},
        // BorderStyle keeps the 0 of a new instance, so the border is hidden.
        Stored{"BorderStyleThatIsNotANumber",
               "[" + Entry("Alignment", "int32", "2") + "," + Entry("BorderStyle", "text", R"("thick")") + "]",
               2, 0, model::kTrue},
        // Not range-checked: both shapes get it.
        Stored{"BorderStyleFive", "[" + Entry("BorderStyle", "int32", "5") + "]", 0, 5, model::kTrue}),
    [](const auto& test) { return std::string(test.param.name); });

// Restoring skips the zero-or-one check that a write makes, and a style of 5 draws the same
// outlines as 1.
TEST_F(PropertiesTest, AStoredBorderStyleFiveDrawsBothOutlines) {
  Placement p;
  p.properties = "[" + Entry("BorderStyle", "int32", "5") + "]";
  Load(p);
  ExpectOutlinesShown(true);
}

// Enabled is applied first; the 16-bit conversion for the shapes then overflows, and the
// failure is absorbed.
TEST_F(PropertiesTest, AStoredBorderStyleTooLargeFor16BitsLeavesTheShapesAsDefined) {
  Placement p;
  p.properties = "[" + Entry("BorderStyle", "int32", "70000") + "," +
                 Entry("Enabled", "boolean", "false") + "]";
  ::testing::internal::CaptureStderr();
  Load(p);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(lcd().BorderStyle(), 70000);
  EXPECT_EQ(lcd().Enabled(), model::kFalse);
  // The shapes keep their defined 1. Had the conversion wrapped, they would hold 70000 - 65536 =
  // 4464.
  ExpectApplied(model::kFalse, 1);
}

// Members equal to their defaults are left out of the saved entries, leaving only the host's two
// size keys.
TEST_F(PropertiesTest, SavingDefaultsStoresNoneOfTheThreeKeys) {
  Load();
  EXPECT_EQ(SavedKeys(), (Keys{"_extentx", "_extenty"}));
}

// --- clicks ------------------------------------------------------------------------------------

struct ClickCase {
  const char* name;
  bool double_click;
  LCD::Boolean enabled;
  // The events expected, in the order they arrive.
  Keys raised;
};
void PrintTo(const ClickCase& c, std::ostream* os) { *os << c.name; }

class AClick : public PropertiesTest, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(AClick, ReachesTheContainersHandlersWhileEnabledAndTheClockRunsEitherWay) {
  const ClickCase& c = GetParam();
  Load();
  Keys raised;
  // Both handlers refer to the local list, so no click may be delivered once the test body has
  // returned.
  form().On("LCD1_Click", [&] { raised.push_back("Click"); });
  form().On("LCD1_DblClick", [&] { raised.push_back("DblClick"); });
  lcd().Show();
  // Set after Show, so the disabled cases disable a control whose clock is already running.
  lcd().SetEnabled(c.enabled);

  const host::WindowId window = backend().windows().begin()->first;
  if (c.double_click) {
    backend().DoubleClick(window, 20, 20);
  } else {
    backend().Click(window, 20, 20);
  }
  // Read after the click, so that only repaints made during the following 100 ms count as the
  // clock running.
  const std::uint64_t version = ControlPixels().version;
  app().RunFor(std::chrono::milliseconds(100));
  EXPECT_EQ(raised, c.raised);
  EXPECT_GT(ControlPixels().version, version) << "the clock stopped";
  lcd().Clear();
}

// A double click raises Click first and then DblClick; disabling the control suppresses both.
INSTANTIATE_TEST_SUITE_P(
    Clicks, AClick,
    ::testing::Values(ClickCase{"Click", false, model::kTrue, {"Click"}},
                      ClickCase{"DoubleClick", true, model::kTrue, {"Click", "DblClick"}},
                      ClickCase{"ClickWhileDisabled", false, model::kFalse, {}},
                      ClickCase{"DoubleClickWhileDisabled", true, model::kFalse, {}}),
    [](const auto& test) { return std::string(test.param.name); });

// --- published members -------------------------------------------------------------------------

TEST_F(PropertiesTest, ThePublishedMembersComeInOrderWithTheirDescriptionsAndCategories) {
  using host::MemberKind;
  struct Expected {
    const char* name;
    MemberKind kind;
    const char* description;
    const char* category;
    // Events are numbered from 1 in publishing order; properties and methods have 0.
    int category_number, event_number;
  };
  const Expected expected[] = {
      {"Alignment", MemberKind::kProperty,
       "Returns/sets the alignment of a CheckBox or OptionButton, or a control's text.", ";Misc",
       -2, 0},
      {"BorderStyle", MemberKind::kProperty, "Returns/sets the border style for an object.",
       ";Appearance", -5, 0},
      {"Enabled", MemberKind::kProperty,
       "Returns/sets a value that determines whether an object can respond to user-generated "
       "events.",
       ";Behavior", -6, 0},
      {"AccessibleName", MemberKind::kProperty,
       "Returns/sets the name assistive technology gives the control; empty: the time it shows.",
       ";Misc", -2, 0},
      {"AccessibleDescription", MemberKind::kProperty,
       "Returns/sets what assistive technology says of the control.", ";Misc", -2, 0},
      {"Clear", MemberKind::kMethod, "Clears the contents of the control.", "", 0, 0},
      {"Show", MemberKind::kMethod, "Shows the contents of the control.", "", 0, 0},
      {"Click", MemberKind::kEvent,
       "Occurs when the user presses and then releases a mouse button over an object.", "", 0, 1},
      {"DblClick", MemberKind::kEvent,
       "Occurs when the user presses and releases a mouse button and then presses and releases "
       "it again over an object.",
       "", 0, 2},
  };
  // Created without a form: the member list does not depend on being placed on one.
  LCD control;
  const auto members = control.Members();
  // Must stop the test on a mismatch, because the loop indexes the expected table by the position
  // of the actual member.
  ASSERT_EQ(members.size(), std::size(expected));
  for (std::size_t i = 0; i < members.size(); ++i) {
    const host::Member& m = members[i];
    const Expected& e = expected[i];
    EXPECT_EQ(m.name, e.name) << "member " << i;
    EXPECT_EQ(m.kind, e.kind) << e.name;
    EXPECT_EQ(m.description, e.description) << e.name;
    EXPECT_EQ(m.category, e.category) << e.name;
    EXPECT_EQ(m.category_number, e.category_number) << e.name;
    EXPECT_EQ(m.event_number, e.event_number) << e.name;
    // Only methods carry something to invoke; properties and events are listed without it.
    EXPECT_EQ(m.invoke != nullptr, e.kind == MemberKind::kMethod) << e.name;
  }
}

struct CallCase {
  const char* name;
  const char* method;
  // Whether the clock runs before the call, whether the name is a callable method, and whether the
  // clock runs afterwards.
  bool running_before, found, running_after;
};
void PrintTo(const CallCase& c, std::ostream* os) { *os << c.name; }

class ACallByName : public PropertiesTest, public ::testing::WithParamInterface<CallCase> {};

TEST_P(ACallByName, FindsAMethodRegardlessOfCaseAndFailsWith438ForAnythingElse) {
  const CallCase& c = GetParam();
  Load();
  if (c.running_before) lcd().Show();
  try {
    // The control's own name is matched without regard to case too: LCD1 is looked up as "lcd1".
    host::CallByName(form().Controls("lcd1"), c.method);
    // Reached only if nothing was thrown. With the opposite check in the handler, both a missing
    // failure and an unexpected one are caught.
    EXPECT_TRUE(c.found) << "expected error 438 for " << c.method;
  } catch (const model::Failure& f) {
    EXPECT_FALSE(c.found) << c.method << ": " << f.what();
    EXPECT_EQ(f.number(), ErrorNumber::kMemberNotFound);
  }
  EXPECT_EQ(Access::Timer(lcd()).Enabled() != model::kFalse, c.running_after);
  lcd().Clear();
}

// Published names that are not methods fail just like unknown ones. The failing cases start with
// the clock running, so the last column shows that a failed call leaves it alone.
INSTANTIATE_TEST_SUITE_P(
    Names, ACallByName,
    ::testing::Values(CallCase{"Show", "Show", false, true, true},
                      CallCase{"ShowLower", "show", false, true, true},
                      CallCase{"ShowUpper", "SHOW", false, true, true},
                      CallCase{"ClearUpper", "CLEAR", true, true, false},
                      CallCase{"ClearMixed", "cLeAr", true, true, false},
                      CallCase{"Unknown", "Start", true, false, true},
                      CallCase{"AProperty", "Alignment", true, false, true},
                      CallCase{"AnEvent", "Click", true, false, true},
                      CallCase{"APrivateProcedure", "ApplyProperties", true, false, true},
                      CallCase{"Empty", "", true, false, true}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace orv::lcd_test
