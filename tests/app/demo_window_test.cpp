// The demo window as the application opens it: LCD1 restored from FormOrvanta's definition,
// its save and read-back, a click it leaves unhandled, and its recorded picture.

#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/FormOrvanta.h"
#include "platform/backends/headless/png.h"
#include "tests/lcd/lcd_fixture.h"

namespace orv::lcd_test {
namespace {

using model::Value;
using raster::LiveObjects;

constexpr const char* kTime = "10:30:59";

class DemoWindowTest : public LcdTest {
 protected:
  void LoadDemo() { Start(ProjectOrvanta()); }

  // Looks at where the values take effect, the host's site and both frame shapes. The control's
  // own getters could return a stored value that was never applied.
  void ExpectApplied(LCD::Boolean enabled, model::Int16 border_style) {
    EXPECT_EQ(site().enabled, enabled) << "the host control's Enabled";
    EXPECT_EQ(Access::Shape(lcd(), 0).BorderStyle(), border_style) << "ShapeBorder(0)";
    EXPECT_EQ(Access::Shape(lcd(), 1).BorderStyle(), border_style) << "ShapeBorder(1)";
  }
};

TEST_F(DemoWindowTest, TheDemosLCD1IsRestoredCentredAndSavesOnlyItsAlignment) {
  LoadDemo();
  EXPECT_EQ(lcd().Alignment(), 2);
  EXPECT_EQ(lcd().BorderStyle(), 1);
  EXPECT_EQ(lcd().Enabled(), model::kTrue);
  ExpectApplied(model::kTrue, 1);

  app().RunFor(std::chrono::milliseconds(50));  // Form_Load started it; the first tick
  // The numbers are the left edges of the eight characters: a digit moves the next one 18 pixels
  // on, a colon 6, as in 104 to 110. The 245 by 29 surface is the 249 by 33 control less 2 pixels
  // on each side.
  const Surface clock = Frame(245, 29, Cells("10:30:59", {68, 86, 104, 110, 128, 146, 152, 170}));
  EXPECT_TRUE(SameImage(ControlPixels(), ControlShowing(249, 33, clock)));

  // BorderStyle and Enabled were just read as 1 and true, yet neither may appear here: the two
  // extents and Alignment are all that is saved.
  const auto saved = app().Save(*form_).controls.at(0).properties;
  // Fatal on purpose, since the lines below index three entries.
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[0].key, "_extentx");
  EXPECT_EQ(saved[1].key, "_extenty");
  EXPECT_EQ(saved[2].key, "Alignment");
  EXPECT_EQ(saved[2].value.Describe(), Value::Int32(2).Describe());
}

TEST_F(DemoWindowTest, ASavedWindowReadBackSavesTheSameText) {
  LoadDemo();
  // All three values differ from the shipped 2, 1 and true, so a property lost in saving or
  // reading can't pass by falling back to the shipped state.
  lcd().SetAlignment(1);
  lcd().SetBorderStyle(0);
  lcd().SetEnabled(model::kFalse);
  // Kept in the fixture's member because the second project refers to this text for as long as it
  // runs.
  definition_ = host::WriteFormDefinition(app().Save(*form_));
  Close();

  host::Project project = ProjectOrvanta();
  // Replaces the whole list of forms, so the saved text is the only window definition the second
  // start can read.
  project.forms = {{"FormOrvanta", definition_, [] { return std::make_unique<FormOrvanta>(); }}};
  Start(std::move(project));
  EXPECT_EQ(lcd().Alignment(), 1);
  EXPECT_EQ(lcd().BorderStyle(), 0);
  EXPECT_EQ(lcd().Enabled(), model::kFalse);
  // Comparing the whole text also covers what the three getters above don't show, such as
  // positions and sizes.
  EXPECT_EQ(host::WriteFormDefinition(app().Save(*form_)), definition_);
}

TEST_F(DemoWindowTest, AClickOnTheDemoWindowGoesUnhandled) {
  LoadDemo();
  const host::WindowId window = backend().windows().begin()->first;
  // The point lies within the clock, which covers 249 by 33 pixels from (8, 8).
  backend().DoubleClick(window, 20, 20);
  ::testing::internal::CaptureStderr();
  app().RunFor(std::chrono::milliseconds(100));
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(app().Forms().size(), 1u);
}

// --- the demo window, recorded -----------------------------------------------------------------

std::string SelfPath() {
  char buf[PATH_MAX];
  // readlink adds no terminating zero, so the string is built from the returned length. A result
  // of 0 or -1 falls back to a fixed name, which only affects the hint printed on failure.
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : "demo_window_tests";
}

// Compares with golden/<name>.png; ORVANTA_RECORD=1 writes it instead. On a mismatch the
// actual image and a diff (differing pixels magenta) are written beside it.
void ExpectMatchesGolden(const Surface& actual, const std::string& name) {
  const std::string base = std::string(ORVANTA_APP_GOLDEN_DIR) + "/" + name;
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string rerecord = "ORVANTA_RECORD=1 " + SelfPath() + " --gtest_filter=" +
                               info->test_suite_name() + "." + info->name();
  // Only the exact value 1 records; any other value compares as usual. A recording run returns
  // before the comparison, so it says nothing about whether the image is right.
  if (const char* record = std::getenv("ORVANTA_RECORD"); record != nullptr && std::string(record) == "1") {
    backends::WritePng(actual, base + ".png");
    std::cout << "recorded " << base << ".png\n";
    return;
  }
  Surface golden;
  try {
    golden = backends::ReadPng(base + ".png");
  } catch (const std::exception& e) {
    // FAIL returns from this function, so an unread golden is never compared.
    FAIL() << e.what() << "\nto record it: " << rerecord;
  }
  const ::testing::AssertionResult same = SameImage(actual, golden);
  if (same) return;
  backends::WritePng(actual, base + ".actual.png");
  Surface diff = actual;
  // With different sizes the same coordinates may not exist in both images, so the diff is then a
  // plain copy of the actual one.
  if (golden.width == actual.width && golden.height == actual.height) {
    for (int y = 0; y < actual.height; ++y) {
      for (int x = 0; x < actual.width; ++x) {
        if (actual.at(x, y) != golden.at(x, y)) Put(diff, x, y, 0xFF00FF);
      }
    }
  }
  backends::WritePng(diff, base + ".diff.png");
  // Does not end the test, and neither does FAIL above, which leaves only this function. The
  // caller goes on to unload the window and count the drawing objects.
  ADD_FAILURE() << name << ": " << same.message() << "\nactual: " << base << ".actual.png\ndiff:   "
                << base << ".diff.png\nif the new image is right, re-record: " << rerecord;
}

TEST_F(DemoWindowTest, TheDemoWindowAtTenThirtyFiftyNineMatchesItsRecording) {
  LoadDemo();  // Form_Load shows the clock
  app().RunFor(std::chrono::milliseconds(50));  // its first tick
  const Surface window = app().WindowPixels(*form_).Copy();
  // Independently of the recording: the centred clock inside its frame at (8, 8).
  const Surface clock = Frame(245, 29, Cells(kTime, {68, 86, 104, 110, 128, 146, 152, 170}));
  EXPECT_TRUE(SameImage(Crop(window, 8, 8, 249, 33), Bordered(249, 33, true, clock)));
  ExpectMatchesGolden(window, "demo_window_103059");
  app().Unload(*form_);
  EXPECT_EQ(LiveObjects(), 0) << "Form_Unload's Clear freed the surface";
}

}  // namespace
}  // namespace orv::lcd_test
