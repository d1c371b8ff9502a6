// Loading a window whose stored definitions are malformed or do not fit the code that uses
// them, through the application as the program does it. A definition that cannot be read
// stops the load with one DefinitionError naming the definition and the place in it, before
// any window or drawing object exists; a definition that reads but lacks what the clock's code
// reaches for gives one line per failing handler, naming the control and the handler, and the
// window still opens, runs and closes with nothing left over.

#include <functional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/FormOrvanta.h"
#include "embedded/FormOrvanta_json.h"
#include "embedded/LCD_json.h"
#include "lcd/LCD.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/host/definition/definition.h"
#include "platform/host/host.h"
#include "platform/raster/raster.h"

namespace orv {
namespace {

using Json = nlohmann::ordered_json;

// The shipped definitions with one change.
using Edit = std::function<void(Json&)>;
// Parses the shipped text afresh on each call, so one case's edit can't leak into the next. The
// ordered JSON type keeps the keys in their shipped order. The text must still be valid JSON after
// the edit, so cases with broken syntax use FormText and ControlText instead.
std::string Edited(std::string_view shipped, const Edit& edit) {
  Json j = Json::parse(shipped);
  edit(j);
  return j.dump(2);
}

// Owns the two texts a case loads with. A default-constructed value holds both as shipped, so a
// case that assigns one member leaves the other intact.
struct Definitions {
  std::string form = std::string(embedded::FormOrvanta_json);
  std::string control = std::string(embedded::LCD_json);
};

// Replaces only the first form's and the first control's definition; at() throws if the project
// has none. The project refers to d's strings, so d must outlive the project and the application
// built from it.
host::Project ProjectWith(const Definitions& d) {
  host::Project p = ProjectOrvanta();
  p.forms.at(0).definition = d.form;
  p.controls.at(0).definition = d.control;
  return p;
}

// One case of the table below. The texts come from a function, so they are built when the case
// runs and not while the table is initialised. The error is compared whole, not searched for a
// part.
struct Unreadable {
  const char* what;
  std::function<Definitions()> definitions;
  std::string error;
};

// The explicit {} makes the control text empty. The shipped default applies only to a member left
// out of the list, so these cases expect the form's own error whatever the control text holds.
Definitions Form(const Edit& edit) { return {Edited(embedded::FormOrvanta_json, edit), {}}; }
// Starts from the defaults, so the form stays as shipped and the load gets as far as the control's
// definition.
Definitions Control(const Edit& edit) {
  Definitions d;
  d.control = Edited(embedded::LCD_json, edit);
  return d;
}
// Takes raw text without parsing it, which lets a case hold text that Json::parse would reject.
Definitions FormText(std::string text) { return {std::move(text), {}}; }
Definitions ControlText(std::string text) {
  Definitions d;
  d.control = std::move(text);
  return d;
}

const Unreadable kUnreadable[] = {
    {"a window definition with a syntax error",
     [] { return FormText("{\n  \"Form\": \"FormOrvanta\",\n  \"Caption\": \"Orvanta\"\n  \"ClientLeft\": 45\n}"); },
     "FormOrvanta: line 4, column 14: syntax error while parsing object - unexpected string literal; "
     "expected '}'"},
    {"a control definition cut short",
     [] { return ControlText(std::string(embedded::LCD_json.substr(0, 60))); },
     "ProjectOrvanta.LCD: line 4, column 6: syntax error while parsing object key - invalid string: "
     "missing closing quote; last read: '\"Sc'; expected string literal"},
    {"a control of a class the project does not have",
     [] { return Form([](Json& j) { j["Controls"][0]["Class"] = "ProjectOrvanta.Clock"; }); },
     "FormOrvanta: /Controls/0/Class: unknown control class \"ProjectOrvanta.Clock\""},
    {"a window definition naming a window the project does not have",
     [] { return Form([](Json& j) { j["Form"] = "FormClocks"; }); },
     "FormOrvanta: /Form: \"FormClocks\" names no window of the project"},
    {"a control without a name",
     [] { return Form([](Json& j) { j["Controls"][0].erase("Name"); }); },
     "FormOrvanta: /Controls/0/Name: missing"},
    {"two controls of the same name",
     [] {
       return Form([](Json& j) {
         Json second = j["Controls"][0];
         // Differs from the shipped LCD1 only in case, so the case shows that names are compared
         // without regard to case and that the message quotes the later spelling.
         second["Name"] = "lcd1";
         j["Controls"].push_back(second);
       });
     },
     "FormOrvanta: /Controls/1/Name: duplicate name \"lcd1\" (also at /Controls/0)"},
    {"a size given as text",
     [] { return Form([](Json& j) { j["ClientWidth"] = "3975"; }); },
     "FormOrvanta: /ClientWidth: expected an integer, got \"3975\""},
    {"a negative control width",
     [] { return Form([](Json& j) { j["Controls"][0]["Width"] = -3735; }); },
     "FormOrvanta: /Controls/0/Width: -3735 is out of range 0..245760"},
    {"an enormous window height",
     [] { return Form([](Json& j) { j["ClientHeight"] = 1000000000000; }); },
     "FormOrvanta: /ClientHeight: 1000000000000 is out of range 0..245760"},
    {"a stored property whose value is not of its type",
     [] { return Form([](Json& j) { j["Controls"][0]["Properties"][2]["Value"] = "centre"; }); },
     "FormOrvanta: /Controls/0/Properties/2/Value: expected an integer, got \"centre\""},
    {"a stored property of an unknown type",
     [] { return Form([](Json& j) { j["Controls"][0]["Properties"][2]["Type"] = "currency"; }); },
     "FormOrvanta: /Controls/0/Properties/2/Type: unknown type \"currency\""},
    {"a shape array index out of range",
     [] { return Control([](Json& j) { j["Constituents"][2]["Index"] = 40000; }); },
     "ProjectOrvanta.LCD: /Constituents/2/Index: 40000 is out of range 0..32767"},
    {"a negative shape array index",
     [] { return Control([](Json& j) { j["Constituents"][1]["Index"] = -1; }); },
     "ProjectOrvanta.LCD: /Constituents/1/Index: -1 is out of range 0..32767"},
    {"two shapes at the same index",
     [] { return Control([](Json& j) { j["Constituents"][2]["Index"] = 0; }); },
     "ProjectOrvanta.LCD: /Constituents/2/Index: duplicate ShapeBorder(0) (also at /Constituents/1)"},
    {"an enormous shape width",
     [] { return Control([](Json& j) { j["Constituents"][1]["Width"] = 2147483648LL; }); },
     "ProjectOrvanta.LCD: /Constituents/1/Width: 2147483648 is out of range 0..245760"},
    {"a background colour that is no colour",
     [] { return Control([](Json& j) { j["BackColor"] = "yellow"; }); },
     "ProjectOrvanta.LCD: /BackColor: \"yellow\" is not a colour (0x and 8 hex digits)"},
    {"a negative timer interval",
     [] { return Control([](Json& j) { j["Constituents"][0]["Interval"] = -50; }); },
     "ProjectOrvanta.LCD: /Constituents/0/Interval: -50 is out of range 0..65535"},
    {"a constituent of an unknown kind",
     [] { return Control([](Json& j) { j["Constituents"][0]["Kind"] = "Label"; }); },
     "ProjectOrvanta.LCD: /Constituents/0/Kind: unknown kind \"Label\" (Timer or Shape)"},
};

TEST(BadDefinitions, EachUnreadableDefinitionStopsTheLoadWithOneErrorNamingThePlace) {
  for (const Unreadable& c : kUnreadable) {
    SCOPED_TRACE(c.what);
    const Definitions definitions = c.definitions();  // the project holds views of them
    backends::HeadlessBackend backend;
    // Built outside the try block: construction must succeed even with an unreadable definition,
    // and the error must come from LoadStartup.
    host::Application app(backend, ProjectWith(definitions));
    ::testing::internal::CaptureStderr();
    // Stays in place if nothing is thrown, so the comparison below fails with a readable text.
    std::string error = "no error";
    try {
      app.LoadStartup();
    } catch (const host::DefinitionError& e) {
      error = e.what();
    }
    // Runs whether or not a DefinitionError was caught, because a capture has to end before the
    // next case starts another.
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(printed, "") << "expected the error to be raised, not printed";
    EXPECT_TRUE(backend.windows().empty()) << "expected no window, got " << backend.windows().size();
    EXPECT_TRUE(app.Forms().empty());
    // Checked while the application and backend still exist, so a zero can't be the work of their
    // destructors.
    EXPECT_EQ(raster::LiveObjects(), 0);
  }
}

TEST(BadDefinitions, AWindowTheProjectDoesNotHaveIsNamedInTheError) {
  backends::HeadlessBackend backend;
  host::Application app(backend, ProjectOrvanta());
  try {
    app.Load("FormMain");
    FAIL() << "expected a DefinitionError";
  } catch (const host::DefinitionError& e) {
    // The prefix is Orvanta here, where the cases above begin with the form's or the control's own
    // name.
    EXPECT_STREQ(e.what(), "Orvanta: no window named \"FormMain\"");
  }
  EXPECT_TRUE(backend.windows().empty());
}

// Definitions that read, but leave out a constituent the clock's code reaches for.
struct Incomplete {
  const char* what;
  // Applied to the control's definition alone; the form's stays as shipped.
  Edit edit;
  std::string lines;  // what the host reports, from loading to closing
};

// Erasing index 0 removes TimerLCD, which both Form_Load and Form_Unload reach for, so one line
// comes on opening and one on closing. Erasing index 2 keeps ShapeBorder(0) and loses
// ShapeBorder(1). The lines are compared as one string, so their order and number count as well.
const Incomplete kIncomplete[] = {
    {"the control has no timer",
     [](Json& j) { j["Constituents"].erase(0); },
     "orvanta: FormOrvanta.Form_Load: error 424: no timer TimerLCD\n"
     "orvanta: FormOrvanta.Form_Unload: error 424: no timer TimerLCD\n"},
    {"the control has one frame shape of two",
     [](Json& j) { j["Constituents"].erase(2); },
     // UserControl_ReadProperties goes on past its failures; the resize does not.
     "orvanta: LCD1.UserControl_Resize: error 9: no shape ShapeBorder(1)\n"},
};

TEST(BadDefinitions, AControlDefinitionMissingAConstituentGivesOneLinePerFailingHandler) {
  for (const Incomplete& c : kIncomplete) {
    SCOPED_TRACE(c.what);
    Definitions d;
    d.control = Edited(embedded::LCD_json, c.edit);
    backends::HeadlessBackend backend;
    ::testing::internal::CaptureStderr();
    {
      // The inner scope destroys the application before stderr is read, so anything printed during
      // teardown is compared too, and LiveObjects counts only what outlived it.
      host::Application app(backend, ProjectWith(d));
      host::Form& form = app.LoadStartup();
      // Long enough for a failure that repeats with the clock's ticks to add lines of its own and
      // break the comparison.
      app.RunFor(std::chrono::seconds(1));
      // A failing Form_Unload handler must not keep the window from closing.
      EXPECT_TRUE(app.Unload(form));
      // Gives anything still scheduled after the close a chance to fire and print.
      app.RunFor(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), c.lines);
    EXPECT_EQ(raster::LiveObjects(), 0) << "expected nothing left once the window is gone";
  }
}

}  // namespace
}  // namespace orv
