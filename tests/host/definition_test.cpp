#include "platform/host/definition/definition.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace orv::host {
namespace {

using model::Value;

// The demo window and its control, as the writer lays them out.
const std::string kForm = R"({
  "Form": "FormOrvanta",
  "Caption": "Orvanta",
  "ClientLeft": 45,
  "ClientTop": 330,
  "ClientWidth": 3975,
  "ClientHeight": 1680,
  "BorderStyle": 1,
  "StartUpPosition": 2,
  "Controls": [
    {
      "Name": "LCD1",
      "Class": "ProjectOrvanta.LCD",
      "Left": 120,
      "Top": 120,
      "Width": 3735,
      "Height": 495,
      "Properties": [
        {
          "Key": "_extentx",
          "Type": "int32",
          "Value": 6588
        },
        {
          "Key": "_extenty",
          "Type": "int32",
          "Value": 873
        },
        {
          "Key": "alignment",
          "Type": "int32",
          "Value": 2
        }
      ]
    }
  ]
}
)";

// One timer without an index, then two shapes that share a name and are told apart by Index 0 and
// 1. The second shape is inset by 15 on each side, which gives 2400 - 30 = 2370 and 600 - 30 =
// 570. Several edits rely on a piece of this text occurring once, so a new constituent that
// repeats such a piece would make them fail.
const std::string kControl = R"({
  "UserControl": "LCD",
  "BackColor": "0x0000B880",
  "ScaleMode": "pixel",
  "BorderStyle": 0,
  "Width": 2400,
  "Height": 600,
  "Constituents": [
    {
      "Kind": "Timer",
      "Name": "TimerLCD",
      "Interval": 50,
      "Enabled": false
    },
    {
      "Kind": "Shape",
      "Name": "ShapeBorder",
      "Index": 0,
      "BorderColor": "0x00737373",
      "BorderStyle": 1,
      "Left": 0,
      "Top": 0,
      "Width": 2400,
      "Height": 600
    },
    {
      "Kind": "Shape",
      "Name": "ShapeBorder",
      "Index": 1,
      "BorderColor": "0x00FFFFFF",
      "BorderStyle": 1,
      "Left": 15,
      "Top": 15,
      "Width": 2370,
      "Height": 570
    }
  ]
}
)";

// text with its one occurrence of `from` replaced by `to`.
std::string Edit(const std::string& text, const std::string& from, const std::string& to) {
  // The checks below are EXPECT and not ASSERT because a fatal assertion needs a function
  // returning void. A fragment that is not found fails the test and hands the text back unedited.
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << "fixture has no " << from;
  // The search resumes one character further on, so overlapping repeats are found too. When the
  // first search failed, npos + 1 wraps to 0 and this search simply fails to find the fragment
  // again, which adds no second report.
  EXPECT_EQ(text.find(from, at + 1), std::string::npos) << "fixture has more than one " << from;
  if (at == std::string::npos) return text;
  return text.substr(0, at) + to + text.substr(at + from.size());
}

// Compares field by field, so a wrong mapping shows up here under the field's own name and not
// just as a difference in the round trip.
TEST(FormDefinition, ReadsTheDemoWindow) {
  const FormDefinition d = ReadFormDefinition(kForm, "FormOrvanta");
  EXPECT_EQ(d.name, "FormOrvanta");
  EXPECT_EQ(d.caption, "Orvanta");
  EXPECT_EQ(d.client_left, 45);
  EXPECT_EQ(d.client_top, 330);
  EXPECT_EQ(d.client_width, 3975);
  EXPECT_EQ(d.client_height, 1680);
  EXPECT_EQ(d.border_style, 1);
  EXPECT_EQ(d.startup_position, 2);
  // ASSERT stops the test here, because the next line indexes the vector and would read past its
  // end if it were empty.
  ASSERT_EQ(d.controls.size(), 1u);
  const ControlPlacement& c = d.controls[0];
  EXPECT_EQ(c.name, "LCD1");
  EXPECT_EQ(c.class_id, "ProjectOrvanta.LCD");
  // The extra parentheses keep the commas inside the braces from being taken as separators of
  // macro arguments. The order is left, top, width, height.
  EXPECT_EQ((std::array{c.left, c.top, c.width, c.height}), (std::array{120, 120, 3735, 495}));
  ASSERT_EQ(c.properties.size(), 3u);
  EXPECT_EQ(c.properties[2].key, "alignment");
  EXPECT_EQ(c.properties[2].value.Describe(), "int32(2)");
  // The stored key is "alignment" and the lookup asks for "Alignment", so this holds only if the
  // bag ignores case. The default differs from the stored value in both type and number, so
  // falling back to it could not pass unnoticed.
  EXPECT_EQ(PropertyBag(c.properties).ReadProperty("Alignment", Value::Int16(0)).Describe(),
            "int32(2)");
}

// Covers both kinds of constituent, and the fields that one kind has and the other lacks.
TEST(UserControlDefinition, ReadsTheClockControl) {
  const UserControlDefinition d = ReadUserControlDefinition(kControl, "LCD");
  EXPECT_EQ(d.name, "LCD");
  EXPECT_EQ(d.back_color, 0x0000B880);
  EXPECT_EQ(d.scale_mode, "pixel");
  EXPECT_EQ(d.border_style, 0);
  EXPECT_EQ(d.width, 2400);
  EXPECT_EQ(d.height, 600);
  ASSERT_EQ(d.constituents.size(), 3u);
  const ConstituentDefinition& timer = d.constituents[0];
  EXPECT_EQ(timer.kind, ConstituentKind::kTimer);
  EXPECT_EQ(timer.name, "TimerLCD");
  // A missing Index has to stay distinct from 0, since 0 is a real index: the first ShapeBorder
  // uses it.
  EXPECT_FALSE(timer.index.has_value());
  EXPECT_EQ(timer.interval, 50);
  EXPECT_FALSE(timer.enabled);
  const ConstituentDefinition& inner = d.constituents[2];
  EXPECT_EQ(inner.kind, ConstituentKind::kShape);
  // Comparing the optional with a plain number also fails when it is empty, so no separate
  // has_value check is needed.
  EXPECT_EQ(inner.index, 1);
  EXPECT_EQ(inner.border_color, 0x00FFFFFF);
  EXPECT_EQ((std::array{inner.left, inner.top, inner.width, inner.height}),
            (std::array{15, 15, 2370, 570}));
}

// The comparison is byte for byte, including the indentation, the order of the fields, the
// upper-case hex digits and the final line break. A change to the writer's format therefore needs
// the same change in both fixtures, and then in the line and column numbers of the syntax cases.
TEST(Definitions, WriteBackExactlyAsRead) {
  EXPECT_EQ(WriteFormDefinition(ReadFormDefinition(kForm, "FormOrvanta")), kForm);
  EXPECT_EQ(WriteUserControlDefinition(ReadUserControlDefinition(kControl, "LCD")), kControl);
}

TEST(Definitions, TakeAnyLayoutAndFillInOmittedOptionalFields) {
  // The same window on one line, without BorderStyle and StartUpPosition. Writing it must give the
  // fixture, which has 1 and 2 there, so this checks the two defaults as well as the indifference
  // to layout.
  const std::string compact =
      R"({"Form":"FormOrvanta","Caption":"Orvanta","ClientLeft":45,"ClientTop":330,)"
      R"("ClientWidth":3975,"ClientHeight":1680,"Controls":[{"Name":"LCD1",)"
      R"("Class":"ProjectOrvanta.LCD","Left":120,"Top":120,"Width":3735,"Height":495,)"
      R"("Properties":[{"Key":"_extentx","Type":"int32","Value":6588},)"
      R"({"Key":"_extenty","Type":"int32","Value":873},{"Key":"alignment","Type":"int32","Value":2}]}]})";
  EXPECT_EQ(WriteFormDefinition(ReadFormDefinition(compact, "FormOrvanta")), kForm);

  // The least a form can hold: an empty caption, zero sizes and a control without Properties. The
  // Left of -5 shows that positions may be negative, while sizes may not.
  const FormDefinition bare = ReadFormDefinition(
      R"({"Form": "F", "Caption": "", "ClientLeft": 0, "ClientTop": 0, "ClientWidth": 0,
          "ClientHeight": 0, "Controls": [{"Name": "C", "Class": "P.C", "Left": -5, "Top": 0,
          "Width": 0, "Height": 0}]})",
      "F");
  EXPECT_EQ(bare.border_style, 1);
  EXPECT_EQ(bare.startup_position, 2);
  ASSERT_EQ(bare.controls.size(), 1u);
  EXPECT_TRUE(bare.controls[0].properties.empty());
  // Reading back what was written must give an equal struct, so the filled-in defaults and the
  // empty property list survive a second trip.
  EXPECT_EQ(ReadFormDefinition(WriteFormDefinition(bare), "F"), bare);

  // The timer leaves out Interval and Enabled, and the shape leaves out Index and BorderStyle. The
  // checks below show what each becomes: 0, true, no index and 1.
  const std::string shape_without_defaults =
      R"({"UserControl": "U", "BackColor": "0x8000000F", "ScaleMode": "pixel", "BorderStyle": 1,
          "Width": 0, "Height": 0, "Constituents": [{"Kind": "Timer", "Name": "T"},
          {"Kind": "Shape", "Name": "S", "BorderColor": "0x00000000", "Left": 0, "Top": 0,
           "Width": 1, "Height": 1}]})";
  const UserControlDefinition u = ReadUserControlDefinition(shape_without_defaults, "U");
  // With a high byte of 80 the top bit is set, which makes a signed 32-bit colour negative. The
  // cast compares the bit pattern and not the signed number.
  EXPECT_EQ(static_cast<std::uint32_t>(u.back_color), 0x8000000Fu);  // a system colour
  ASSERT_EQ(u.constituents.size(), 2u);
  EXPECT_TRUE(u.constituents[0].enabled);
  EXPECT_EQ(u.constituents[0].interval, 0);
  EXPECT_EQ(u.constituents[1].border_style, 1);
  EXPECT_FALSE(u.constituents[1].index.has_value());
  const std::string written = WriteUserControlDefinition(u);
  // The colour has to come out as eight hex digits again, even though its stored form may be
  // negative.
  EXPECT_NE(written.find(R"("BackColor": "0x8000000F")"), std::string::npos) << written;
  EXPECT_EQ(ReadUserControlDefinition(written, "U"), u);
  // Once written, the text is stable: a further read and write changes nothing in it.
  EXPECT_EQ(WriteUserControlDefinition(ReadUserControlDefinition(written, "U")), written);
}

// The values sit where a conversion is most likely to lose something: the lowest integers, the
// largest and the smallest floating-point numbers, fractions with no exact binary form, and text
// that looks like a number. The control's left edge and its top and width stand at the two ends of
// the allowed range, so the limits themselves must be accepted.
TEST(Definitions, KeepEveryPropertyTypeAndValueThroughWriteAndRead) {
  FormDefinition d;
  d.name = "F";
  // Holds a letter outside ASCII, quotation marks and a tab, so the caption needs both UTF-8 and
  // JSON escapes to come through.
  d.caption = "Zürich \"quoted\"\ttab";
  const float kFloatMax = std::numeric_limits<float>::max();
  d.controls.push_back(
      ControlPlacement{"C",
                       "P.C",
                       -kMaxTwips,
                       kMaxTwips,
                       kMaxTwips,
                       0,
                       {{"empty", Value()},
                        {"int16", Value::Int16(-32768)},
                        {"int32", Value::Int32(std::numeric_limits<std::int32_t>::min())},
                        {"single", Value::Single(0.1f)},
                        {"single_max", Value::Single(kFloatMax)},
                        {"single_tiny", Value::Single(std::numeric_limits<float>::denorm_min())},
                        {"single_third", Value::Single(1.0f / 3.0f)},
                        {"double", Value::Double(0.1)},
                        {"double_tiny", Value::Double(std::numeric_limits<double>::denorm_min())},
                        {"double_max", Value::Double(std::numeric_limits<double>::max())},
                        {"true", Value::Bool(true)},
                        {"false", Value::Bool(false)},
                        {"text", Value::Text("10")},
                        {"text_empty", Value::Text("")}}});
  // The single 0.1f widened to double is about 0.10000000149, yet it has to be written as 0.1 and
  // still read back as the same float.
  const std::string written = WriteFormDefinition(d);
  const FormDefinition back = ReadFormDefinition(written, "F");
  // Stops on a mismatch, because the loop below indexes both property lists by the same number and
  // relies on their being equally long.
  ASSERT_EQ(back, d) << written;
  // Equality is by value, so compare the types and the exact values separately.
  for (std::size_t i = 0; i < d.controls[0].properties.size(); ++i) {
    const Value& want = d.controls[0].properties[i].value;
    const Value& got = back.controls[0].properties[i].value;
    // The type is checked on its own, so that an int16 that came back as an int32 of the same
    // number would be noticed.
    EXPECT_EQ(got.type(), want.type()) << d.controls[0].properties[i].key;
    EXPECT_EQ(got.rep(), want.rep()) << d.controls[0].properties[i].key;
  }
  EXPECT_EQ(WriteFormDefinition(back), written);
  // Singles are written as short as they read back, not as their double expansion.
  EXPECT_NE(written.find(R"("Value": 0.1)"), std::string::npos) << written;
}

// JSON has no notation for infinity, so the writer must throw instead of producing text that the
// reader could not take back.
TEST(Definitions, RefuseToWriteValuesJsonCannotHold) {
  FormDefinition d;
  d.name = "F";
  d.controls.push_back(ControlPlacement{
      "C", "P.C", 0, 0, 0, 0, {{"x", Value::Single(std::numeric_limits<float>::infinity())}}});
  // A try block is used in place of EXPECT_THROW so that the message can be compared too.
  try {
    WriteFormDefinition(d);
    // Reached only when the writer returned normally; without it the test would then pass in
    // silence.
    ADD_FAILURE() << "expected a DefinitionError";
  } catch (const DefinitionError& e) {
    // The message starts with the form's name, followed by the path to the value. Indices in the
    // path count from 0, so this is the first property of the first control.
    EXPECT_STREQ(e.what(), "F: /Controls/0/Properties/0/Value: single(inf) cannot be stored");
  }
}

// One text to be refused, with the complete message expected. The truncation test also builds
// these, leaving what and message empty, because ReadError uses only form and text.
struct MalformedCase {
  const char* what;
  bool form;  // a window's definition, else a user control's
  std::string text;
  std::string message;
};

// The error reading gives, or what went wrong instead.
std::string ReadError(const MalformedCase& c) {
  // Each outcome becomes a string, so a case that goes wrong shows what happened beside what was
  // expected. The second argument of the readers is the name that their messages begin with.
  try {
    if (c.form) {
      ReadFormDefinition(c.text, "FormOrvanta");
    } else {
      ReadUserControlDefinition(c.text, "LCD");
    }
    // Differs from the expected messages, so text that is accepted by mistake makes its case fail.
    return "no error";
  } catch (const DefinitionError& e) {
    return e.what();
  } catch (const std::exception& e) {
    // The prefix keeps a different exception type from passing when its text happens to equal the
    // expected message.
    return std::string("another exception: ") + e.what();
  }
}

TEST(Definitions, MalformedOnesAreRefusedWithOneLineNamingThePlace) {
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const MalformedCase cases[] = {
      // Syntax.
      {"missing comma", true, Edit(kForm, R"("Caption": "Orvanta",)", R"("Caption": "Orvanta")"),
       "FormOrvanta: line 4, column 14: syntax error while parsing object - unexpected string "
       "literal; expected '}'"},
      {"cut short", false, kControl.substr(0, 40),
       "LCD: line 3, column 15: syntax error while parsing value - unexpected end of input; "
       "expected '[', '{', or a literal"},
      {"empty text", true, "",
       "FormOrvanta: line 1, column 1: syntax error while parsing value - "
       "unexpected end of input; expected '[', '{', or a literal"},
      {"not UTF-8", true, Edit(kForm, R"("Caption": "Orvanta")", "\"Caption\": \"Orv\xFF\""),
       "FormOrvanta: line 3, column 18: syntax error while parsing value - invalid string: "
       "ill-formed UTF-8 byte; last read: '\"Orv\xFF'"},
      {"a number no double holds", true, Edit(kForm, "\"Width\": 3735", "\"Width\": 1e999"),
       "FormOrvanta: line 16, column 20: number overflow parsing '1e999'"},
      {"a field twice", true,
       Edit(kForm, R"("Caption": "Orvanta",)", R"("Caption": "A", "Caption": "B",)"),
       "FormOrvanta: /Caption: duplicate field"},
      {"not an object", true, "[1]", "FormOrvanta: expected an object, got an array"},
      {"nested very deeply", true, deep, "FormOrvanta: expected an object, got an array"},

      // Missing, unknown and mistyped fields.
      {"missing control name", true, Edit(kForm, R"("Name": "LCD1",)", ""),
       "FormOrvanta: /Controls/0/Name: missing"},
      {"missing form name", true, Edit(kForm, R"("Form": "FormOrvanta",)", ""),
       "FormOrvanta: /Form: missing"},
      {"misspelt field", true, Edit(kForm, R"("Caption")", R"("Capton")"),
       "FormOrvanta: /Capton: unknown field"},
      {"a shape's field on a timer", false,
       Edit(kControl, R"("Interval": 50,)", R"("BorderColor": "0x00000000",)"),
       "LCD: /Constituents/0/BorderColor: unknown field"},
      {"size as text", true, Edit(kForm, R"("ClientWidth": 3975)", R"("ClientWidth": "3975")"),
       "FormOrvanta: /ClientWidth: expected an integer, got \"3975\""},
      {"fractional position", true, Edit(kForm, R"("Left": 120)", R"("Left": 120.5)"),
       "FormOrvanta: /Controls/0/Left: expected an integer, got 120.5"},
      {"caption as number", true, Edit(kForm, R"("Caption": "Orvanta")", R"("Caption": 7)"),
       "FormOrvanta: /Caption: expected a string, got 7"},
      {"controls as object", true,
       R"({"Form": "F", "Caption": "", "ClientLeft": 0, "ClientTop": 0, "ClientWidth": 0,
           "ClientHeight": 0, "Controls": {}})",
       "FormOrvanta: /Controls: expected an array, got an object"},
      {"timer enabled as number", false, Edit(kControl, R"("Enabled": false)", R"("Enabled": 0)"),
       "LCD: /Constituents/0/Enabled: expected true or false, got 0"},
      {"unknown kind", false, Edit(kControl, R"("Kind": "Timer")", R"("Kind": "Label")"),
       "LCD: /Constituents/0/Kind: unknown kind \"Label\" (Timer or Shape)"},
      {"name not an identifier", true, Edit(kForm, R"("Name": "LCD1")", R"("Name": "LCD 1")"),
       "FormOrvanta: /Controls/0/Name: \"LCD 1\" is not a name"},
      {"empty name", false, Edit(kControl, R"("Name": "TimerLCD")", R"("Name": "")"),
       "LCD: /Constituents/0/Name: \"\" is not a name"},
      {"class without project", true, Edit(kForm, R"("ProjectOrvanta.LCD")", R"("LCD")"),
       "FormOrvanta: /Controls/0/Class: \"LCD\" is not a class id (Project.Class)"},
      {"unsupported scale", false, Edit(kControl, R"("pixel")", R"("twip")"),
       "LCD: /ScaleMode: \"twip\" is not supported (only \"pixel\")"},

      // Duplicates.
      {"two controls of one name", true,
       Edit(
           kForm, R"("Controls": [)",
           R"("Controls": [{"Name": "lcd1", "Class": "P.C", "Left": 0, "Top": 0, "Width": 0, "Height": 0},)"),
       "FormOrvanta: /Controls/1/Name: duplicate name \"LCD1\" (also at /Controls/0)"},
      {"two shapes of one index", false, Edit(kControl, R"("Index": 1)", R"("Index": 0)"),
       "LCD: /Constituents/2/Index: duplicate ShapeBorder(0) (also at /Constituents/1)"},
      {"a shape with and without index", false, Edit(kControl, R"("Index": 1,)", ""),
       "LCD: /Constituents/2/Name: ShapeBorder is used both with and without Index (also at "
       "/Constituents/1)"},
      {"a timer and a shape of one name", false,
       Edit(kControl, R"("Name": "TimerLCD")", R"("Name": "shapeborder")"),
       "LCD: /Constituents/1/Kind: ShapeBorder is already a Timer (also at /Constituents/0)"},
      {"two properties of one key", true,
       Edit(kForm, R"("Key": "_extenty")", R"("Key": "_EXTENTX")"),
       "FormOrvanta: /Controls/0/Properties/1/Key: duplicate key \"_EXTENTX\" (also at "
       "/Controls/0/Properties/0)"},

      // Ranges.
      {"negative size", true, Edit(kForm, R"("Width": 3735)", R"("Width": -15)"),
       "FormOrvanta: /Controls/0/Width: -15 is out of range 0..245760"},
      {"enormous size", true,
       Edit(kForm, R"("ClientHeight": 1680)", R"("ClientHeight": 99999999999)"),
       "FormOrvanta: /ClientHeight: 99999999999 is out of range 0..245760"},
      {"size beyond 64 bits", true,
       Edit(kForm, R"("ClientHeight": 1680)", R"("ClientHeight": 18446744073709551615)"),
       "FormOrvanta: /ClientHeight: 18446744073709551615 is out of range 0..245760"},
      {"position too far left", true, Edit(kForm, R"("Left": 120)", R"("Left": -245761)"),
       "FormOrvanta: /Controls/0/Left: -245761 is out of range -245760..245760"},
      {"index out of range", false, Edit(kControl, R"("Index": 1)", R"("Index": 40000)"),
       "LCD: /Constituents/2/Index: 40000 is out of range 0..32767"},
      {"negative index", false, Edit(kControl, R"("Index": 0)", R"("Index": -1)"),
       "LCD: /Constituents/1/Index: -1 is out of range 0..32767"},
      {"interval too long", false, Edit(kControl, R"("Interval": 50)", R"("Interval": 65536)"),
       "LCD: /Constituents/0/Interval: 65536 is out of range 0..65535"},
      {"start-up position unknown", true,
       Edit(kForm, R"("StartUpPosition": 2)", R"("StartUpPosition": 4)"),
       "FormOrvanta: /StartUpPosition: 4 is out of range 0..3"},
      {"window placed off every screen", true,
       Edit(kForm, R"("StartUpPosition": 2)", R"("StartUpPosition": 0, "Left": 245761, "Top": 0)"),
       "FormOrvanta: /Left: 245761 is out of range -245760..245760"},
      {"window's top not a number", true,
       Edit(kForm, R"("StartUpPosition": 2)", R"("StartUpPosition": 0, "Left": 0, "Top": "up")"),
       "FormOrvanta: /Top: expected an integer, got \"up\""},
      {"on top not a boolean", true, Edit(kForm, R"("StartUpPosition": 2)", R"("StartUpPosition": 2, "OnTop": 1)"),
       "FormOrvanta: /OnTop: expected true or false, got 1"},

      // Colours.
      {"colour too short", false, Edit(kControl, R"("0x0000B880")", R"("0x00B880")"),
       "LCD: /BackColor: \"0x00B880\" is not a colour (0x and 8 hex digits)"},
      {"colour without 0x", false, Edit(kControl, R"("0x0000B880")", R"("000000B880")"),
       "LCD: /BackColor: \"000000B880\" is not a colour (0x and 8 hex digits)"},
      {"colour not hex", false, Edit(kControl, R"("0x00737373")", R"("0x0073737G")"),
       "LCD: /Constituents/1/BorderColor: \"0x0073737G\" is not a colour (0x and 8 hex digits)"},
      {"colour with a sign", false, Edit(kControl, R"("0x00737373")", R"("0x-0737373")"),
       "LCD: /Constituents/1/BorderColor: \"0x-0737373\" is not a colour (0x and 8 hex digits)"},
      {"colour with a bad high byte", false, Edit(kControl, R"("0x0000B880")", R"("0x0100B880")"),
       "LCD: /BackColor: \"0x0100B880\" is not a colour (the high byte must be 00 or 80)"},
      {"colour as number", false, Edit(kControl, R"("0x0000B880")", "47232"),
       "LCD: /BackColor: expected a string, got 47232"},

      // Property values that do not fit their type.
      {"int32 too large", true, Edit(kForm, R"("Value": 6588)", R"("Value": 2147483648)"),
       "FormOrvanta: /Controls/0/Properties/0/Value: 2147483648 is out of range "
       "-2147483648..2147483647"},
      {"int16 too large", true,
       Edit(kForm, R"("Type": "int32",
          "Value": 2)",
            R"("Type": "int16",
          "Value": 40000)"),
       "FormOrvanta: /Controls/0/Properties/2/Value: 40000 is out of range -32768..32767"},
      {"int32 fractional", true, Edit(kForm, R"("Value": 2)", R"("Value": 2.5)"),
       "FormOrvanta: /Controls/0/Properties/2/Value: expected an integer, got 2.5"},
      {"single beyond float", true,
       Edit(kForm, R"("Type": "int32",
          "Value": 2)",
            R"("Type": "single",
          "Value": 1e39)"),
       "FormOrvanta: /Controls/0/Properties/2/Value: 1e+39 is out of range for single"},
      {"double as text", true,
       Edit(kForm, R"("Type": "int32",
          "Value": 2)",
            R"("Type": "double",
          "Value": "2")"),
       "FormOrvanta: /Controls/0/Properties/2/Value: expected a number, got \"2\""},
      {"boolean as number", true,
       Edit(kForm, R"("Type": "int32",
          "Value": 2)",
            R"("Type": "boolean",
          "Value": -1)"),
       "FormOrvanta: /Controls/0/Properties/2/Value: expected true or false, got -1"},
      {"text as number", true,
       Edit(kForm, R"("Type": "int32",
          "Value": 2)",
            R"("Type": "text",
          "Value": 2)"),
       "FormOrvanta: /Controls/0/Properties/2/Value: expected a string, got 2"},
      {"empty with a value", true,
       Edit(kForm, R"("Type": "int32",
          "Value": 2)",
            R"("Type": "empty",
          "Value": 2)"),
       "FormOrvanta: /Controls/0/Properties/2/Value: expected null for type empty, got 2"},
      {"value missing", true,
       Edit(kForm, R"("Type": "int32",
          "Value": 2)",
            R"("Type": "int32")"),
       "FormOrvanta: /Controls/0/Properties/2/Value: missing"},
      {"unknown type", true,
       Edit(kForm, R"("Type": "int32",
          "Value": 2)",
            R"("Type": "Int32",
          "Value": 2)"),
       "FormOrvanta: /Controls/0/Properties/2/Type: unknown type \"Int32\""},
  };
  for (const MalformedCase& c : cases) {
    EXPECT_EQ(ReadError(c), c.message) << c.what;
  }
}

// Cuts both fixtures at each length short of their closing brace, which reaches places the table
// does not list, such as the middle of a number or of a key.
TEST(Definitions, EveryTruncationIsRefusedWithADefinitionError) {
  for (const std::string* text : {&kForm, &kControl}) {
    // The last brace closes the outermost object. A cut beyond it loses only the final line break
    // and leaves valid text, so the loop stops before that point.
    const std::size_t last_brace = text->rfind('}');
    for (std::size_t n = 0; n < last_brace; ++n) {
      // Comparing addresses tells which fixture this is, and so which reader has to take it.
      const MalformedCase c{"", text == &kForm, text->substr(0, n), ""};
      const std::string error = ReadError(c);
      EXPECT_EQ(error.find("line "), error.find(": ") + 2) << "cut at " << n << ": " << error;
    }
  }
}

}  // namespace
}  // namespace orv::host
