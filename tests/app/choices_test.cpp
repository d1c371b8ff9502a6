// The command line's choices made into FormOrvanta's definition: nothing chosen is today's
// window exactly; the layout grows with the zoom and a longer format; the place in twips at
// the screen's density; what is saved is overridden; and the window saved where it was moved,
// or as loaded where the window system does not tell.

#include "app/choices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/FormOrvanta.h"
#include "platform/backends/headless/headless_backend.h"

namespace orv::app {
namespace {

using host::FormDefinition;
using model::Value;

// Parsed anew on each call, so a test may change its copy without touching the definition another
// test compares with.
FormDefinition BuiltIn() { return host::ReadFormDefinition(FormOrvanta::BuiltIn(), "FormOrvanta"); }

host::Screen ScreenAt(float twips_per_pixel) {
  host::ScreenMetrics metrics;
  metrics.twips_per_pixel_x = metrics.twips_per_pixel_y = twips_per_pixel;
  return host::Screen(metrics);
}

// The built-in definition goes in twice by default: as what was saved and as the source of
// defaults. A test that passes its own saved definition changes only the first. 15 twips per pixel
// is 96 DPI, as an inch has 1440 twips.
FormDefinition Made(const Choices& choices, const FormDefinition& saved = BuiltIn(),
                    float twips_per_pixel = 15) {
  return ApplyChoices(saved, choices, BuiltIn(), ScreenAt(twips_per_pixel));
}

// Reads from the first control, the clock. The fallback is an empty Value, so a property left out
// of the definition shows up as kEmpty rather than as its default.
Value Stored(const FormDefinition& def, const char* key) {
  return host::PropertyBag(def.controls.at(0).properties).ReadProperty(key, Value());
}

TEST(Choices, NoneChosenIsTheBuiltInWindowExactly) {
  EXPECT_EQ(host::WriteFormDefinition(Made({})), host::WriteFormDefinition(BuiltIn()));
}

TEST(Choices, TheLayoutGrowsWithTheZoomAndALongerFormat) {
  struct Case {
    const char* what;
    Choices choices;
    std::int32_t client_width, client_height, left, width, height;
  };
  Choices zoom3;
  zoom3.zoom = 3;
  Choices date;  // 17 characters of 18 pixels and two colons of 6: 318, with the margins 336
  date.format = "%Y-%m-%d %H:%M:%S";
  Choices date2 = date;
  date2.zoom = 2;
  Choices short_format;  // narrower than the usual clock: the usual clock
  short_format.format = "%H:%M";
  // Sizes are in twips. The date needs 336 pixels, 336 * 15 = 5040 twips, and the window adds 120
  // on either side: 5280. Zoom multiplies the margins too, so at zoom 2 the window is 10560 wide
  // and the clock starts at 240.
  const Case cases[] = {
      {"zoom 3", zoom3, 3975 * 3, 1680 * 3, 120 * 3, 3735 * 3, 495 * 3},
      {"a date", date, 240 + 336 * 15, 1680, 120, 336 * 15, 495},
      {"a date at zoom 2", date2, (240 + 336 * 15) * 2, 1680 * 2, 240, 336 * 15 * 2, 495 * 2},
      {"a short format", short_format, 3975, 1680, 120, 3735, 495},
  };
  for (const Case& c : cases) {
    const FormDefinition def = Made(c.choices);
    EXPECT_EQ(def.client_width, c.client_width) << c.what;
    EXPECT_EQ(def.client_height, c.client_height) << c.what;
    EXPECT_EQ(def.controls[0].left, c.left) << c.what;
    // The clock sits as far from the top as from the left, so one expected value serves both.
    EXPECT_EQ(def.controls[0].top, c.left) << c.what;
    EXPECT_EQ(def.controls[0].width, c.width) << c.what;
    EXPECT_EQ(def.controls[0].height, c.height) << c.what;
  }
}

TEST(Choices, ThePlaceIsInTwipsAtTheScreensDensityAndOnTopAFlag) {
  Choices choices;
  choices.position = ScreenPoint{-40, 25};
  choices.on_top = true;
  // At 12 twips per pixel, -40 becomes -480 and 25 becomes 300. The negative place must come
  // through unclamped.
  const FormDefinition def = Made(choices, BuiltIn(), 12);  // 120 DPI
  EXPECT_EQ(def.startup_position, 0);
  EXPECT_EQ(def.left, -480);
  EXPECT_EQ(def.top, 300);
  EXPECT_TRUE(def.on_top);
  const std::string text = host::WriteFormDefinition(def);
  EXPECT_NE(text.find("\"OnTop\": true"), std::string::npos) << text;
  // Reading the text back must give an equal definition, so the place and the flag survive a save.
  EXPECT_EQ(host::ReadFormDefinition(text, "FormOrvanta"), def);
}

TEST(Choices, OptionsOverrideWhatWasSavedAndDefaultsAreLeftOut) {
  Choices first;
  first.zoom = 2;
  first.format = "%H:%M";
  first.foreground = 0x000000FFu;
  first.blink_colon = true;
  first.on_top = true;
  const FormDefinition saved = Made(first);
  EXPECT_EQ(Stored(saved, "Zoom").ToInt32(), 2);
  EXPECT_EQ(Stored(saved, "ForeColor").ToText(), "0x000000FF");

  // Each option here is set explicitly to its default. That differs from leaving it unset: it must
  // remove the saved value, not keep it.
  Choices second;
  second.zoom = 1;
  second.hours = 12;
  second.foreground = 0;
  second.blink_colon = false;
  second.on_top = false;
  const FormDefinition def = Made(second, saved);
  EXPECT_EQ(Stored(def, "Zoom").type(), model::ValueType::kEmpty) << "Zoom 1 is left out";
  EXPECT_EQ(Stored(def, "ForeColor").type(), model::ValueType::kEmpty);
  EXPECT_EQ(Stored(def, "BlinkColon").type(), model::ValueType::kEmpty);
  // The saved format had no seconds, but choosing the hours rebuilds the format, and seconds
  // return because no_seconds is not set.
  EXPECT_EQ(Stored(def, "Format").ToText(), "%l:%M:%S %p");
  EXPECT_FALSE(def.on_top);
  // The saved window was laid out at zoom 2, 7950 wide; it must shrink back rather than be scaled
  // again from that size.
  EXPECT_EQ(def.client_width, 3975) << "the layout follows the zoom in effect";
  EXPECT_EQ(Stored(def, "Alignment").ToInt32(), 2) << "what is not chosen stays";
}

TEST(Choices, TheHourOptionsMakeTheFormatAnew) {
  struct Case {
    std::optional<int> hours;
    bool no_seconds;
    const char* in_effect;
    const char* format;
  };
  const Case cases[] = {
      {24, false, "", "%H:%M:%S"},
      {24, true, "%l:%M %p", "%H:%M"},
      {12, false, "%H:%M", "%l:%M:%S %p"},
      {12, true, "", "%l:%M %p"},
      {std::nullopt, true, "%I:%M:%S %p", "%l:%M %p"},
      {std::nullopt, true, "%d.%m. %H:%M:%S", "%H:%M"},
      {std::nullopt, true, "%T", "%H:%M"},
  };
  for (const Case& c : cases) {
    Choices choices;
    choices.hours = c.hours;
    choices.no_seconds = c.no_seconds;
    EXPECT_EQ(TimeFormat(choices, c.in_effect), c.format) << c.in_effect;
  }
}

TEST(Choices, ASavedWindowWithoutItsClockIsADefinitionError) {
  FormDefinition saved = BuiltIn();
  // The clock is looked up by name, so renaming the only expected control is enough to make it
  // missing.
  saved.controls[0].name = "LCD2";
  try {
    Made({}, saved);
    FAIL() << "no error";
  } catch (const host::DefinitionError& e) {
    EXPECT_STREQ(e.what(), "FormOrvanta: /Controls: no clock \"LCD1\"");
  }
}

// Saved where the window is now, where the window system tells; else as it was loaded.
TEST(Choices, TheWindowIsSavedWhereItWasMovedToWhereTheWindowSystemTells) {
  for (const bool tells : {true, false}) {
    Choices choices;
    choices.position = ScreenPoint{10, 20};
    const std::string text = host::WriteFormDefinition(Made(choices));
    backends::HeadlessBackend backend;
    backend.SetAbilities({tells, tells});
    host::Application app(backend, ProjectOrvanta(text));
    host::Form& form = app.LoadStartup();
    const host::WindowId window = backend.windows().begin()->first;
    // The window must open at the chosen pixels, back from the 150 and 300 twips stored at 15 per
    // pixel.
    EXPECT_EQ(backend.window(window).request.position, (host::PixelPoint{10, 20}));
    backend.Move(window, {300, 40});
    // Both saves come after the move, so only the placement argument can make them differ. Moved
    // to 300, 40, the window is at 4500, 600 twips; a backend that does not tell leaves 150, 300.
    const FormDefinition kept = app.Save(form);
    const FormDefinition moved = app.Save(form, host::Application::Placement::kWhereItIs);
    EXPECT_EQ(kept.left, 150) << "as loaded";
    EXPECT_EQ(moved.left, tells ? 4500 : 150);
    EXPECT_EQ(moved.top, tells ? 600 : 300);
    app.Unload(form);
  }
}

}  // namespace
}  // namespace orv::app
