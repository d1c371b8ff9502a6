// Format, TimeZone, Text, Zoom, ForeColor, BackColor and BlinkColon as properties: what a bad
// value does at run time and in a definition, and what is saved and restored.

#include <string>
#include <vector>

#include "platform/model/failure.h"
#include "tests/lcd/lcd_fixture.h"

namespace orv::lcd_test {
namespace {

using model::ErrorNumber;
using model::Value;

// Drives the properties of the clock by three routes: setters on a running control, entries in a
// window definition, and a save followed by a reload. A bad value must raise a failure from the
// setter and a definition error from the loader, with the same wording after each one's own
// prefix. The parameterised suites take one bad value per case, while the plain tests cover a
// failing event handler, the round trip and the defaults. Each test loads its own window, and the
// fixture then checks that no drawing object is left.
std::string TextEntry(const char* key, const std::string& value) {
  return Entry(key, "text", "\"" + value + "\"");
}

// --- bad values written at run time ------------------------------------------------------------

struct WriteCase {
  // The name becomes the suffix of the test's name, so it must be unique in the suite and made of
  // letters and digits.
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything.
  void (*write)(LCD&);
  const char* message;
};
// GoogleTest finds this by argument-dependent lookup and prints the name instead of the bytes of
// the struct.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class ABadWrite : public LcdTest, public ::testing::WithParamInterface<WriteCase> {};

// The property keeps its value and nothing is marked out of date.
TEST_P(ABadWrite, IsError380AndChangesNothing) {
  const WriteCase& c = GetParam();
  Load();
  // Empties the list of changed properties, so that what it holds at the end can come from the bad
  // write alone.
  host::testing::ClearChangedProperties(lcd());
  try {
    c.write(lcd());
    // Records the failure without leaving the test, so the property checks below still run.
    ADD_FAILURE() << "no error";
  } catch (const model::Failure& f) {
    EXPECT_EQ(f.number(), ErrorNumber::kInvalidPropertyValue);
    EXPECT_EQ(std::string(f.what()), std::string("Invalid property value: ") + c.message);
  }
  // The default placement stores the extents alone, so these are the defaults. The face 0x0000B880
  // is in 0x00BBGGRR order: red 0x80, green 0xB8, blue 0, which is kBack in the fixture's
  // red-first pixels.
  EXPECT_EQ(lcd().Format(), "");
  EXPECT_EQ(lcd().TimeZone(), "");
  EXPECT_EQ(lcd().Zoom(), 1);
  EXPECT_EQ(lcd().ForeColor(), 0);
  EXPECT_EQ(lcd().BackColor(), 0x0000B880);
  EXPECT_TRUE(host::testing::ChangedProperties(lcd()).empty());
}

// 0 and 17 lie just outside the zoom range at either end. -1 is reported as its 32 bits,
// 0xFFFFFFFF, whose high byte is neither 0x00 nor 0x80.
INSTANTIATE_TEST_SUITE_P(
    Values, ABadWrite,
    ::testing::Values(
        WriteCase{"AConversionTheClockHasNot", [](LCD& c) { c.SetFormat("%H:%M %Z"); },
                  "Format \"%H:%M %Z\": %Z is not a conversion the clock shows"},
        WriteCase{"ALonePercent", [](LCD& c) { c.SetFormat("%H%"); },
                  "Format \"%H%\": a lone % at the end"},
        WriteCase{"AnUnknownZone", [](LCD& c) { c.SetTimeZone("Mars/Olympus_Mons"); },
                  "TimeZone \"Mars/Olympus_Mons\": no such zone in the zone database"},
        WriteCase{"APathForAZone", [](LCD& c) { c.SetTimeZone("../../../etc/passwd"); },
                  "TimeZone \"../../../etc/passwd\": no such zone in the zone database"},
        WriteCase{"ZoomZero", [](LCD& c) { c.SetZoom(0); }, "Zoom 0: not 1 to 16"},
        WriteCase{"ZoomSeventeen", [](LCD& c) { c.SetZoom(17); }, "Zoom 17: not 1 to 16"},
        WriteCase{"ForeColorWithAHighByte", [](LCD& c) { c.SetForeColor(0x12000000); },
                  "ForeColor \"0x12000000\": not a colour (0x00BBGGRR, or 0x80 and a system "
                  "colour)"},
        WriteCase{"BackColorMinusOne", [](LCD& c) { c.SetBackColor(-1); },
                  "BackColor \"0xFFFFFFFF\": not a colour (0x00BBGGRR, or 0x80 and a system "
                  "colour)"}),
    [](const auto& test) { return std::string(test.param.name); });

// A handler of the window that writes a bad value: the host reports it as it reports any
// failure a handler passes back, and the clock goes on.
TEST_F(LcdTest, ABadWriteInAHandlerIsReportedByTheHostAsError380) {
  Load();
  // The setter throws inside the handler, so the failure has to pass through the host and not
  // through this test.
  form().On("LCD1_Click", [&] { lcd().SetZoom(17); });
  lcd().Show();
  ::testing::internal::CaptureStderr();
  // LCD1 starts at 120 twips, 8 pixels at 15 twips each, and is 249 x 33 pixels, so (20, 20) falls
  // on it. The capture of stderr starts before the click and ends after the run, so the report
  // falls between them.
  backend().Click(backend().windows().begin()->first, 20, 20);
  app().RunFor(std::chrono::milliseconds(100));
  const std::string reported = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(reported.find(": error 380: Invalid property value: Zoom 17: not 1 to 16\n"),
            std::string::npos)
      << reported;
  EXPECT_EQ(lcd().Zoom(), 1);
  lcd().Clear();
}

// --- bad values in a definition ----------------------------------------------------------------

struct StoredCase {
  const char* name;
  // A whole JSON entry and not just a value, so a case can also choose the spelling of the key and
  // the stored type.
  std::string entry;
  const char* problem;
};
void PrintTo(const StoredCase& c, std::ostream* os) { *os << c.name; }

class ABadStoredValue : public LcdTest, public ::testing::WithParamInterface<StoredCase> {};

// The loader names the place, the property and the value before anything is made.
TEST_P(ABadStoredValue, IsADefinitionErrorAtLoad) {
  const StoredCase& c = GetParam();
  Placement p;
  // A good entry goes first, so the bad one is at index 1 and the path in the message must end in
  // /Properties/1/Value. Its key is in lower case, which the loader accepts.
  p.properties = "[" + Entry("alignment", "int32", "2") + "," + c.entry + "]";
  try {
    Load(p);
    ADD_FAILURE() << "loaded";
  } catch (const host::DefinitionError& e) {
    EXPECT_EQ(std::string(e.what()),
              std::string("TestForm: /Controls/0/Properties/1/Value: ") + c.problem);
  }
  // Checked here as well as in TearDown, because here the window has not been closed yet: the
  // failed load itself must have made nothing.
  EXPECT_EQ(raster::LiveObjects(), 0);
}

// The key "zoom" is reported as "Zoom", the property's own spelling. Text that cannot be converted
// gives a type mismatch, while a number that converts but is out of range gets the range message.
INSTANTIATE_TEST_SUITE_P(
    Values, ABadStoredValue,
    ::testing::Values(
        StoredCase{"Format", TextEntry("Format", "%a %H"),
                   "Format \"%a %H\": %a is not a conversion the clock shows"},
        StoredCase{"TimeZone", TextEntry("TimeZone", "Europe/Atlantis"),
                   "TimeZone \"Europe/Atlantis\": no such zone in the zone database"},
        StoredCase{"ZoomTooLarge", Entry("Zoom", "int32", "40"), "Zoom 40: not 1 to 16"},
        StoredCase{"ZoomNotANumber", TextEntry("zoom", "big"), "Zoom \"big\": Type mismatch"},
        StoredCase{"ForeColorNamed", TextEntry("ForeColor", "red"),
                   "ForeColor \"red\": not 0x and 8 hex digits"},
        StoredCase{"BackColorWithAHighByte", TextEntry("BackColor", "0x01FFFFFF"),
                   "BackColor \"0x01FFFFFF\": not a colour (0x00BBGGRR, or 0x80 and a system "
                   "colour)"},
        StoredCase{"BlinkColonNotABoolean", TextEntry("BlinkColon", "sometimes"),
                   "BlinkColon \"sometimes\": Type mismatch"}),
    [](const auto& test) { return std::string(test.param.name); });

// --- saved and restored ------------------------------------------------------------------------

TEST_F(LcdTest, TheNewPropertiesAreSavedAfterTheOldOnesAndRestored) {
  Load();
  lcd().SetAlignment(2);
  lcd().SetFormat("%I:%M %p");
  lcd().SetTimeZone("Asia/Tokyo");
  lcd().SetText("-05:00");
  lcd().SetZoom(2);
  lcd().SetForeColor(0x000000FF);
  lcd().SetBackColor(0x00FF0000);
  lcd().SetBlinkColon(model::kTrue);
  const host::FormDefinition saved = app().Save(*form_);
  std::vector<std::string> stored;
  for (const host::PropertyEntry& e : saved.controls.at(0).properties) {
    // Describe gives the type with the value, so a property saved as another type fails the
    // comparison too.
    stored.push_back(e.key + "=" + e.value.Describe());
  }
  // Zoom 2 doubles the forced height from 33 to 66 pixels, so the stored height extent goes from
  // 873 to 1746 while the width extent stays 6588.
  EXPECT_EQ(stored, (std::vector<std::string>{
                        "_extentx=int32(6588)", "_extenty=int32(1746)", "Alignment=int32(2)",
                        "Format=text(\"%I:%M %p\")", "TimeZone=text(\"Asia/Tokyo\")",
                        "Text=text(\"-05:00\")", "Zoom=int32(2)", "ForeColor=text(\"0x000000FF\")",
                        "BackColor=text(\"0x00FF0000\")", "BlinkColon=boolean(True)"}));

  definition_ = host::WriteFormDefinition(saved);
  // Close destroys the application before the backend it was built on. Start alone would replace
  // the backend first.
  Close();
  host::Project project;
  project.name = "Orvanta";
  project.startup_form = "TestForm";
  project.forms.push_back({"TestForm", definition_, [] { return std::make_unique<TestForm>(); }});
  project.controls.push_back(LCD::Class());
  // Start and not Load, which would overwrite definition_ with one made from a Placement.
  Start(std::move(project));
  EXPECT_EQ(lcd().Format(), "%I:%M %p");
  EXPECT_EQ(lcd().TimeZone(), "Asia/Tokyo");
  EXPECT_EQ(lcd().Text(), "-05:00");
  EXPECT_EQ(lcd().Zoom(), 2);
  EXPECT_EQ(site().height, 66);
  EXPECT_EQ(lcd().ForeColor(), 0x000000FF);
  EXPECT_EQ(lcd().BackColor(), 0x00FF0000);
  EXPECT_EQ(lcd().BlinkColon(), model::kTrue);
}

// The default face is the control's own definition's, and like every default it is not saved.
TEST_F(LcdTest, TheDefaultsAreTheControlsOwnDefinitionsAndAreNotSaved) {
  const host::UserControlDefinition own =
      host::ReadUserControlDefinition(LCD::Class().definition, "LCD");
  Load();
  EXPECT_EQ(lcd().BackColor(), own.back_color);
  // Each of these writes the value the property already has by default, so an explicit write of a
  // default must not cause it to be saved either.
  lcd().SetFormat("");
  lcd().SetZoom(1);
  lcd().SetBackColor(own.back_color);
  lcd().SetBlinkColon(model::kFalse);
  const host::FormDefinition saved = app().Save(*form_);
  for (const host::PropertyEntry& e : saved.controls.at(0).properties) {
    // The extents, whose keys begin with an underscore, are the entries that may remain.
    EXPECT_EQ(e.key.front(), '_') << e.key << " was saved";
  }
}

}  // namespace
}  // namespace orv::lcd_test
