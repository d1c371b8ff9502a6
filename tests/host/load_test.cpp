// Loading a window: what it shows before it is mapped, system colours in a control's stored
// definition and the window's background following a change of them, a window too large for the screen, a load that fails half way; and how quick
// presses are counted into clicks and double clicks.

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backends/headless/headless_backend.h"
#include "platform/host/host.h"
#include "platform/host/control_site.h"
#include "platform/host/testing.h"
#include "platform/raster/ModuleLCDComponent.h"
#include "platform/raster/raster.h"

namespace orv::host {
namespace {

using backends::HeadlessBackend;

// Global because the form is made by a factory that takes no arguments and so cannot be handed a
// log. SetUp empties it for each test.
std::vector<std::string> g_log;

// Button face as a stored system colour, and its RGB on this host.
constexpr std::string_view kControlDefinition = R"({
  "UserControl": "Face", "BackColor": "0x8000000F", "ScaleMode": "pixel", "BorderStyle": 0,
  "Width": 600, "Height": 300, "Constituents": []
})";
// The definition's 0x8000000F is a system colour reference: the high bit marks it and the low
// byte, 15, is the index that a later test changes.
constexpr raster::Pixel kButtonFace = 0xF0F0F0;

// A control with nothing of its own except passing its clicks on as events, so that the form's
// handlers can log them.
class Face : public UserControl {
 public:
  std::span<const Member> Members() const override {
    // Static, because the returned span refers to this array after the call ends. The numbers 1
    // and 2 must agree with those passed to RaiseEvent below.
    static constexpr Member kMembers[] = {
        {"Click", MemberKind::kEvent, "", "", 0, 1, nullptr},
        {"DblClick", MemberKind::kEvent, "", "", 0, 2, nullptr},
    };
    return kMembers;
  }
  void UserControl_Click() override { RaiseEvent(1); }
  void UserControl_DblClick() override { RaiseEvent(2); }
};

// Handlers are bound under the control's name, an underscore and the event's name, so they depend
// on the control being called A in the definition.
class FaceForm : public Form {
 public:
  FaceForm() {
    Bind("A_Click", [] { g_log.push_back("Click"); });
    Bind("A_DblClick", [] { g_log.push_back("DblClick"); });
  }
  void Form_Load() override { g_log.push_back("Form_Load"); }
  // Leaves its argument alone, so this form never cancels an unload.
  void Form_Unload(model::Int16&) override { g_log.push_back("Form_Unload"); }
};

// A window 200 x 100 px holding A at (10, 10), 40 x 20 px.
constexpr std::string_view kFormDefinition = R"({
  "Form": "FaceForm", "Caption": "Face", "ClientLeft": 0, "ClientTop": 0,
  "ClientWidth": 3000, "ClientHeight": 1500,
  "Controls": [{"Name": "A", "Class": "Test.Face", "Left": 150, "Top": 150, "Width": 600,
                "Height": 300}]
})";

// The factory for the control can be replaced, which lets a test make the load fail at the moment
// a control is created.
Project MakeProject(std::function<std::unique_ptr<UserControl>()> make = [] {
  return std::make_unique<Face>();
}) {
  Project p;
  p.name = "Face";
  p.startup_form = "FaceForm";
  p.forms.push_back({"FaceForm", kFormDefinition, [] { return std::make_unique<FaceForm>(); }});
  p.controls.push_back({"Test.Face", kControlDefinition, std::move(make)});
  return p;
}

// Each test gets a new backend, so its first window is number 1. As a fixture member the backend
// outlives an Application declared in the test body. TearDown also runs when a fatal assertion has
// ended the test early, so injected faults are cleared then too.
class LoadTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log.clear(); }
  void TearDown() override { testing::ResetFaults(); }
  HeadlessBackend backend;
};

TEST_F(LoadTest, TheWindowIsMappedAfterFormLoadWithItsFirstPicturePresented) {
  Application app(backend, MakeProject());
  app.LoadStartup();
  const HeadlessBackend::Window& w = backend.window(1);
  // Counts the presents made before mapping: 1 means that the user never sees an empty window, and
  // -1 stands for a window never shown.
  EXPECT_EQ(w.presents_before_shown, 1) << "expected one present before the window is shown";
  EXPECT_EQ(g_log, std::vector<std::string>{"Form_Load"});
  EXPECT_EQ(w.pixels.at(10, 10), kButtonFace) << "the control is in the first picture";
}

TEST_F(LoadTest, AStoredSystemColourFillsTheControlAtLoadResizeAndCls) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  UserControl& a = form.Controls("A");
  const auto all_face = [&](const char* when) {
    // The surface is looked up again on each call, so the check holds even if a resize replaces
    // it.
    const raster::Surface& s = *a.site()->surface;
    for (const raster::Pixel p : s.pixels) {
      if (p != kButtonFace) {
        ADD_FAILURE() << when << ": expected the surface all 0x" << std::hex << kButtonFace
                      << ", found 0x" << p;
        return;
      }
    }
  };
  all_face("at load");
  testing::Resize(a, 900, 450);
  all_face("after a resize");
  // Spoils one pixel first; without it the check after Cls would pass even if Cls did nothing.
  ModuleLCDComponent::SetPixel(a.hDC(), 0, 0, 0x000000FF);
  a.Cls();
  all_face("after Cls");
  app.RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(app.WindowPixels(form).at(10, 10), kButtonFace);
}

TEST_F(LoadTest, TheWindowsBackgroundFollowsTheSystemsColoursWhenTheSystemSaysTheyChanged) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  // The red part is in the low byte, so 0x00102030 becomes the pixel 0x302010. Changing the table
  // alone must not alter the window; it repaints when the change message arrives.
  raster::SetSystemColor(15, 0x00102030);
  app.RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(app.WindowPixels(form).at(0, 0), kButtonFace) << "before the system says so";
  backend.Post(SystemColorsChange{});
  app.RunFor(std::chrono::milliseconds(1));
  EXPECT_EQ(app.WindowPixels(form).at(0, 0), 0x302010u);
  EXPECT_EQ(backend.window(1).pixels.at(199, 99), 0x302010u) << "the whole window, presented";
  // The table is not part of the backend, so it has to be put back for later tests. An ASSERT
  // above this line would skip it on failure.
  raster::ResetSystemColors();
}

TEST_F(LoadTest, AWindowLargerThanAnyWindowSystemMapsFailsBeforeAnythingIsMade) {
  ScreenMetrics metrics;
  // 1440 twips an inch over 0.072 is 20000 DPI. The window's 3000 x 1500 twips become 41667 x
  // 20833 pixels after rounding, over the limit of 16384 on both sides.
  metrics.twips_per_pixel_x = metrics.twips_per_pixel_y = 0.072f;  // 20000 DPI
  HeadlessBackend dense(metrics);
  Application app(dense, MakeProject());
  try {
    app.LoadStartup();
    FAIL() << "expected the load to fail";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(),
                 "a window of 41667 x 20833 pixels at 20000 DPI is larger than any window "
                 "system maps (16384 pixels a side; the screen is 1024 x 768)");
  }
  EXPECT_TRUE(dense.windows().empty()) << "no window may be opened";
  EXPECT_TRUE(g_log.empty());
}

// A window not a pixel wide or high (at 15 twips a pixel) cannot be opened anywhere: its
// definition is at fault, at any density.
TEST_F(LoadTest, AWindowUnderAPixelEitherWayIsABadDefinitionBeforeAnythingIsMade) {
  const struct {
    std::string_view field, size, message;
  } cases[] = {
      {"\"ClientWidth\": 3000", "\"ClientWidth\": 0",
       "FaceForm: /ClientWidth: 0 twips are less than a pixel (15 twips)"},
      {"\"ClientWidth\": 3000", "\"ClientWidth\": 7",
       "FaceForm: /ClientWidth: 7 twips are less than a pixel (15 twips)"},
      {"\"ClientHeight\": 1500", "\"ClientHeight\": 0",
       "FaceForm: /ClientHeight: 0 twips are less than a pixel (15 twips)"},
  };
  for (const auto& c : cases) {
    std::string definition(kFormDefinition);
    // The field text must match kFormDefinition to the character: if it is not found, replace
    // throws std::out_of_range.
    definition.replace(definition.find(c.field), c.field.size(), c.size);
    HeadlessBackend fresh;
    Project project = MakeProject();
    // The edited text is declared before app and so outlives it, even if the project only refers
    // to the string.
    project.forms[0].definition = definition;
    Application app(fresh, std::move(project));
    try {
      app.LoadStartup();
      ADD_FAILURE() << c.size << ": expected the load to fail";
    } catch (const DefinitionError& e) {
      // The message is a string_view, so this compares the text and not two pointers.
      EXPECT_EQ(e.what(), c.message);
    }
    EXPECT_TRUE(fresh.windows().empty()) << c.size << ": no window may be opened";
  }
  EXPECT_TRUE(g_log.empty());
  // A pixel wide at 15 twips, half a pixel at 48 DPI: the window gets its one pixel.
  std::string definition(kFormDefinition);
  // 19 is the length of the text being replaced.
  definition.replace(definition.find("\"ClientWidth\": 3000"), 19, "\"ClientWidth\": 15");
  ScreenMetrics coarse;
  // At 30 twips a pixel, 15 twips are half a pixel. The definition is accepted, since the minimum
  // is judged at 15 twips a pixel, and the width is raised to 1.
  coarse.twips_per_pixel_x = coarse.twips_per_pixel_y = 30.0f;
  HeadlessBackend backend48(coarse);
  Project project = MakeProject();
  project.forms[0].definition = definition;
  Application app(backend48, std::move(project));
  EXPECT_EQ(app.WindowPixels(app.LoadStartup()).width, 1);
}

// Window systems open a window larger than the screen and clip it, or let it be moved.
TEST_F(LoadTest, AScreenSmallerThanTheWindowStillOpensIt) {
  struct Case {
    std::int32_t width, height;
  } const cases[] = {{264, 400}, {640, 111}, {1, 1}};
  // Only the size of the screen varies; the density keeps its default, so the window measures 200
  // x 100 pixels each time.
  for (const Case& c : cases) {
    ScreenMetrics metrics;
    metrics.width = c.width;
    metrics.height = c.height;
    HeadlessBackend small(metrics);
    Application app(small, MakeProject());
    EXPECT_NO_THROW(app.LoadStartup()) << c.width << " x " << c.height;
    EXPECT_EQ(small.windows().size(), 1u) << c.width << " x " << c.height;
  }
}

// The window is opened before the controls are made, so a control that cannot be created leaves a
// window to close. The exception reaches the caller with its own type, and since Form_Load never
// ran, Form_Unload must not run either.
TEST_F(LoadTest, AWindowThatFailsWhileLoadingIsTakenDownWithoutItsUnload) {
  Application app(backend,
                  MakeProject([]() -> std::unique_ptr<UserControl> { throw std::bad_alloc(); }));
  EXPECT_THROW(app.LoadStartup(), std::bad_alloc);
  EXPECT_TRUE(app.Forms().empty());
  ASSERT_EQ(backend.windows().size(), 1u);
  EXPECT_FALSE(backend.window(1).open) << "its window is closed";
  EXPECT_EQ(backend.window(1).presents_before_shown, -1) << "and was never shown";
  // The streamed text is evaluated only on failure, when the log has an entry, so front() is not
  // called on an empty list.
  EXPECT_TRUE(g_log.empty()) << "expected no Form_Load or Form_Unload, got " << g_log.front();
  EXPECT_EQ(raster::LiveObjects(), 0);
}

// The last field of each press is its place in the quick sequence. Odd presses give a Click and
// even ones a DblClick, so the third press starts a new pair rather than another double click.
TEST_F(LoadTest, QuickPressesArePairedIntoDoubleClicksAndTheNextStartsAfresh) {
  struct Case {
    int presses;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {1, {"Click"}},
      {2, {"Click", "DblClick"}},
      {3, {"Click", "DblClick", "Click"}},
      {4, {"Click", "DblClick", "Click", "DblClick"}},
  };
  for (const Case& c : cases) {
    Application app(backend, MakeProject());
    Form& form = app.LoadStartup();
    // Removes Form_Load, and from the second case on also the Form_Unload of the case before.
    g_log.clear();
    for (int n = 1; n <= c.presses; ++n) {
      // The cases share one backend, which keeps closed windows in its list, so the highest number
      // is the window just opened.
      backend.Post(MouseDown{backend.windows().rbegin()->first, 20, 15, MouseButton::kLeft, n});
      backend.Post(MouseUp{backend.windows().rbegin()->first, 20, 15, MouseButton::kLeft});
    }
    app.RunFor(std::chrono::milliseconds(1));
    EXPECT_EQ(g_log, c.events) << c.presses << " quick presses";
    app.Unload(form);
  }
}

}  // namespace
}  // namespace orv::host
