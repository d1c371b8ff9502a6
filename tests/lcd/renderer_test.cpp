// The tick: the glyph table, where the time text is placed, which pixels each frame holds,
// what a failing step leaves, colours, and that ticks give back everything they make.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/model/failure.h"
#include "tests/lcd/lcd_fixture.h"

namespace orv::lcd_test {
namespace {

using model::ErrorNumber;
using raster::Kind;
using raster::LiveObjects;

constexpr const char* kTime = "10:30:59";

class RendererTest : public LcdTest {
 protected:
  // A stopped LCD1 `width` pixels wide with the given alignment, then started.
  void Start(int width, LCD::Long alignment, float scale_width = 0) {
    Placement p;
    p.width = width * 15;
    Load(p);
    lcd().SetAlignment(alignment);
    if (scale_width > 0) host::testing::SetScaleSize(lcd(), scale_width, 33);
    lcd().Show();
    ASSERT_NE(Offscreen(), nullptr);
  }
  using LcdTest::Start;

  Surface OffscreenBlock(int width, int height = 29) { return Crop(*Offscreen(), 0, 0, width, height); }
};

// --- the glyph table -----------------------------------------------------------------------

TEST_F(RendererTest, TheGlyphTableHoldsTenRecordsOfACharacterAndSevenFlags) {
  Load();
  const std::vector<model::Value>& glyphs = Access::Glyphs(lcd());
  ASSERT_EQ(glyphs.size(), 80u);
  // Flags 1 to 7 in the table's order, as segment letters.
  constexpr char kFlagSegment[7] = {'a', 'f', 'b', 'g', 'e', 'c', 'd'};
  for (int r = 0; r < 10; ++r) {
    const char digit = static_cast<char>('0' + r);
    const auto at = static_cast<std::size_t>(8 * r);
    EXPECT_EQ(glyphs[at], model::Value::Text(std::string(1, digit))) << "record " << r;
    EXPECT_EQ(glyphs[at].type(), model::ValueType::kText);
    for (int f = 0; f < 7; ++f) {
      const bool lit = SegmentsOfDigit(digit).find(kFlagSegment[f]) != std::string_view::npos;
      const model::Value& flag = glyphs[at + 1 + static_cast<std::size_t>(f)];
      EXPECT_EQ(flag.type(), model::ValueType::kInt16) << "record " << r << " flag " << f + 1;
      EXPECT_EQ(flag, model::Value::Int16(lit ? 1 : 0))
          << "digit " << digit << " flag " << f + 1 << ": expected " << lit << ", got "
          << flag.Describe();
    }
  }
}

// --- frames ------------------------------------------------------------------------------------

struct FrameCase {
  const char* name;
  int width;  // of the control, pixels
  LCD::Long alignment;
  std::string text;
  std::vector<int> cells;  // each character's reference x
};
// Cases print as their names, which keeps test names short and the same in every build.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class AFrame : public RendererTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(AFrame, HoldsEachCharacterAtItsCellAndIsCopiedInsideTheBorder) {
  const FrameCase& c = GetParam();
  Start(c.width, c.alignment);
  TickShowing(c.text);
  const Surface expected = Frame(c.width - 4, 29, Cells(c.text, c.cells));
  EXPECT_TRUE(SameImage(OffscreenBlock(c.width - 4), expected)) << "the off-screen frame";
  EXPECT_TRUE(SameImage(ControlPixels(), ControlShowing(c.width, 33, expected)))
      << "the control's pixels";
  lcd().Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Placement, AFrame,
    ::testing::Values(
        // Six digits and two colons measure 120; left-aligned the text ends at x = 127.
        FrameCase{"LeftAligned", 249, 0, kTime, {7, 25, 43, 49, 67, 85, 91, 109}},
        FrameCase{"RightAligned", 249, 1, kTime, {129, 147, 165, 171, 189, 207, 213, 231}},
        // (249 - 120 + 8) / 2 = 68
        FrameCase{"Centred", 249, 2, kTime, {68, 86, 104, 110, 128, 146, 152, 170}},
        // (99 - 120 + 8) / 2 = -6, truncated toward zero; the first cell is clipped.
        FrameCase{"CentringTruncatesTowardZero", 99, 2, kTime, {-6, 12, 30, 36, 54, 72, 78, 96}},
        FrameCase{"RightAlignedInAControlNarrowerThanTheText", 99, 1, kTime,
                  {-21, -3, 15, 21, 39, 57, 63, 81}},
        // No placement for 7: the text starts at its own width.
        FrameCase{"AlignmentSevenStartsAtTheTextWidth", 249, 7, kTime,
                  {120, 138, 156, 162, 180, 198, 204, 222}},
        FrameCase{"OneLightsOnlyItsRightBars", 249, 0, "1", {7}},
        FrameCase{"EveryDigit", 249, 0, "0123456789", {7, 25, 43, 61, 79, 97, 115, 133, 151, 169}},
        // A space, a letter and another separator draw nothing and take 18 pixels each.
        FrameCase{"UnknownCharactersLeaveEmptyCells", 249, 0, "1 A-1", {7, 25, 43, 61, 79}},
        FrameCase{"AnEmptyTextDrawsNothing", 249, 2, "", {}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RendererTest, OneIsLitOnlyInTheThreeColumnsOnTheRightOfItsCell) {
  Start(249, 0);
  TickShowing("1");
  const PixelSet lit = Painted(OffscreenBlock(245), kBack);
  ASSERT_FALSE(lit.empty());
  for (const auto& [x, y] : lit) {
    EXPECT_GE(x, 17) << "(" << x << ", " << y << ")";
    EXPECT_LE(x, 19) << "(" << x << ", " << y << ")";
  }
  lcd().Clear();
}

// --- fractional sizes ------------------------------------------------------------------------

struct FractionCase {
  const char* name;
  float scale_width;
  int columns;  // cleared and copied
};
void PrintTo(const FractionCase& c, std::ostream* os) { *os << c.name; }

class AFractionalWidth : public RendererTest, public ::testing::WithParamInterface<FractionCase> {};

TEST_P(AFractionalWidth, ClearsAndCopiesItsWidthLessFourRoundedHalfToEven) {
  const FractionCase& c = GetParam();
  Start(120, 0, c.scale_width);
  // Red on the control shows which columns the copy reached.
  using namespace ModuleLCDComponent;
  const Handle red = CreateSolidBrush(0x000000FF);
  RECT all;
  SetRect(all, 0, 0, 120, 33);
  FillRect(site().dc, all, red);
  DeleteObject(red);

  TickShowing("");
  Surface expected = Blank(120, 33, 0xFF0000);
  for (int y = 2; y < 31; ++y) {
    for (int x = 2; x < 2 + c.columns; ++x) Put(expected, x, y, kBack);
  }
  EXPECT_TRUE(SameImage(ControlPixels(), expected)) << "expected " << c.columns << " columns copied";
  // The clear stops at the same column; the bitmap's own pixels (black) lie beyond.
  EXPECT_EQ(Offscreen()->at(c.columns - 1, 0), kBack);
  EXPECT_EQ(Offscreen()->at(c.columns, 0), kBlack);
  lcd().Clear();
}

INSTANTIATE_TEST_SUITE_P(Sizes, AFractionalWidth,
                         ::testing::Values(FractionCase{"HalfBelowAnEvenWidth", 100.5f, 96},
                                           FractionCase{"HalfAboveAnEvenWidth", 101.5f, 98},
                                           FractionCase{"Whole", 110.0f, 106}),
                         [](const auto& test) { return std::string(test.param.name); });

// --- failing steps ------------------------------------------------------------------------

struct StepCase {
  const char* name;
  LCD::Long alignment;
  float scale_width;  // 0: the control's own 249
  std::string first, second;  // the texts of the two ticks
  std::function<void(LCD&)> fail;  // set up before the second tick
  std::vector<Cell> offscreen;  // segments on the off-screen frame after the second tick
  bool copied;                  // whether the second frame reached the control
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class AFailingStep : public RendererTest, public ::testing::WithParamInterface<StepCase> {};

TEST_P(AFailingStep, LeavesWhatItsRowSaysAndTheTickGoesOnToTheEnd) {
  const StepCase& c = GetParam();
  Start(249, c.alignment, c.scale_width);
  TickShowing(c.first);
  const Surface shown_before = ControlPixels();

  c.fail(lcd());
  host::testing::SetTimeText(lcd(), c.second);
  EXPECT_NO_THROW(Access::Tick(lcd())) << "the tick passed a failure back";
  host::testing::ResetFaults();
  raster::testing::ResetFailures();

  const int width = static_cast<int>(c.scale_width > 0 ? c.scale_width : 249.0f) - 4;
  const Surface expected = Frame(width, 29, c.offscreen);
  EXPECT_TRUE(SameImage(OffscreenBlock(width), expected)) << "the off-screen frame";
  if (c.copied) {
    EXPECT_TRUE(SameImage(ControlPixels(), ControlShowing(249, 33, expected)))
        << "expected the new frame on the control";
  } else {
    EXPECT_TRUE(SameImage(ControlPixels(), shown_before)) << "expected the previous frame kept";
  }
  EXPECT_EQ(LiveObjects(Kind::kBrush), 0) << "a brush outlived the tick";
  lcd().Clear();
}

std::vector<Cell> Join(std::vector<Cell> a, const std::vector<Cell>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::function<void(LCD&)> Failing(const char* member, int skip = 0) {
  return [member, skip](LCD& c) {
    host::testing::FailMember(c, member, 1, ErrorNumber::kInvalidProcedureCall, skip);
  };
}

INSTANTIATE_TEST_SUITE_P(
    Steps, AFailingStep,
    ::testing::Values(
        // The previous frame's "1" stays under the new "2".
        StepCase{"NoBrush", 0, 0, "1", "2",
                 [](LCD&) { raster::testing::FailNextCreations(Kind::kBrush, 1); },
                 Join(Cells("1", {7}), Cells("2", {7})), true},
        StepCase{"BackColorUnreadable", 0, 0, "1", "2", Failing("BackColor"),
                 Join(Cells("1", {7}), Cells("2", {7})), true},
        // The rectangle stays empty: nothing is cleared, and the brush is still deleted.
        StepCase{"SettingTheFillRectangle", 0, 0, "1", "2", Failing("ScaleWidth"),
                 Join(Cells("1", {7}), Cells("2", {7})), true},
        // The cleared surface is copied.
        StepCase{"TimeText", 0, 0, "88:88:88", "88:88:88", Failing("TimeText"), {}, true},
        // ScaleWidth is read for the fill, then for the placement: x keeps W = 120.
        StepCase{"RightPlacement", 1, 0, kTime, kTime, Failing("ScaleWidth", 1),
                 Cells(kTime, {120, 138, 156, 162, 180, 198, 204, 222}), true},
        StepCase{"CentredPlacement", 2, 0, kTime, kTime, Failing("ScaleWidth", 1),
                 Cells(kTime, {120, 138, 156, 162, 180, 198, 204, 222}), true},
        // Right-aligned at 32775 the "8" starts at 32757: both right bars would reach column
        // 32768 and are not drawn; the other five are.
        StepCase{"PaintersNearThe16BitEdge", 1, 32775, "8", "8", [](LCD&) {},
                 {{32757, "adefg"}}, true},
        StepCase{"CopyWithouthDC", 0, 0, "1", "2", Failing("hDC"), Cells("2", {7}), false},
        // ScaleHeight is read for the fill, then for the copy.
        StepCase{"CopyWithoutItsHeight", 0, 0, "1", "2", Failing("ScaleHeight", 1),
                 Cells("2", {7}), false}),
    [](const auto& test) { return std::string(test.param.name); });

// --- colours ---------------------------------------------------------------------------------

struct ColourCase {
  const char* name;
  ModuleLCDComponent::ColorRef back_color;
  LCD::Long translated;
  Pixel cleared;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class ABackColor : public RendererTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ABackColor, IsTranslatedAndClearsTheFrame) {
  const ColourCase& c = GetParam();
  raster::SetSystemColor(15, 0x00102030);  // a button face the defaults do not have
  Start(249, 0);
  site().back_color = c.back_color;
  EXPECT_EQ(Access::TranslateColor(lcd(), c.back_color), c.translated);
  TickShowing("");
  EXPECT_TRUE(SameImage(OffscreenBlock(245), Blank(245, 29, c.cleared)));
  lcd().Clear();
}

INSTANTIATE_TEST_SUITE_P(
    Colours, ABackColor,
    ::testing::Values(ColourCase{"Plain", 0x00123456, 0x00123456, 0x563412},
                      ColourCase{"SystemButtonFace", static_cast<ModuleLCDComponent::ColorRef>(0x8000000Fu),
                                 0x00102030, 0x302010},
                      // -1 goes to the brush unchanged, which paints its low 24 bits: white.
                      ColourCase{"MinusOneCannotBeTranslated", -1, -1, 0xFFFFFF},
                      ColourCase{"SystemIndexOutsideTheTable",
                                 static_cast<ModuleLCDComponent::ColorRef>(0x800000FFu), -1, 0xFFFFFF}),
    [](const auto& test) { return std::string(test.param.name); });

// --- ticks and drawing objects ---------------------------------------------------------------

TEST_F(RendererTest, ATickWithoutASurfaceRaisesNothingAndChangesNothing) {
  Load();
  ASSERT_EQ(Access::hMemDC(lcd()), 0);
  const std::uint64_t version = ControlPixels().version;
  EXPECT_NO_THROW(TickShowing("88:88:88"));
  EXPECT_EQ(ControlPixels().version, version);
  EXPECT_EQ(LiveObjects(), 0);
}

TEST_F(RendererTest, TenThousandTicksLeaveTheDrawingObjectsWhereTheyWere) {
  Start(249, 2);
  app().SetFirings(host::Application::Firings::kEvery);
  host::testing::SetTimeText(lcd(), "88:88:88");
  const int contexts = LiveObjects(Kind::kContext), bitmaps = LiveObjects(Kind::kBitmap);
  const std::uint64_t version = ControlPixels().version;
  Access::Tick(lcd());
  const std::size_t slots = raster::testing::TableSize();
  app().RunFor(std::chrono::milliseconds(50) * 9'999);
  EXPECT_EQ(ControlPixels().version - version, 10'000u) << "ticks run";
  EXPECT_EQ(LiveObjects(Kind::kContext), contexts);
  EXPECT_EQ(LiveObjects(Kind::kBitmap), bitmaps);
  EXPECT_EQ(LiveObjects(Kind::kBrush), 0);
  EXPECT_EQ(raster::testing::TableSize(), slots) << "handles are not reused";
  lcd().Clear();
}

// Two failing creations pending: if a tick made more than one brush of its own, the first tick
// would use up both and the second would clear.
TEST_F(RendererTest, EachTickMakesExactlyOneBrushOfItsOwnAndDeletesItWithinTheTick) {
  Start(249, 0);
  TickShowing("");
  using namespace ModuleLCDComponent;
  SetPixel(Access::hMemDC(lcd()), 5, 5, 0x000000FF);  // a red mark the clear removes
  raster::testing::FailNextCreations(Kind::kBrush, 2);
  for (int tick = 1; tick <= 3; ++tick) {
    TickShowing("");
    EXPECT_EQ(LiveObjects(Kind::kBrush), 0) << "after tick " << tick;
    const bool cleared = Offscreen()->at(5, 5) == kBack;
    EXPECT_EQ(cleared, tick == 3) << "tick " << tick << ": expected "
                                  << (tick == 3 ? "a clear" : "no brush, no clear");
  }
  lcd().Clear();
}

// --- the text in the user's format -------------------------------------------------------

TEST_F(RendererTest, ARegionalTimeWithAmPmIsMeasuredWholeAndDrawnByItsDigits) {
  char dir_template[] = "/tmp/orvanta-locale-XXXXXX";
  const char* dir = ::mkdtemp(dir_template);
  ASSERT_NE(dir, nullptr);
  const std::string command =
      "localedef -i en_US -f UTF-8 " + std::string(dir) + "/en_US.UTF-8 >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0 ||
      !std::filesystem::exists(std::string(dir) + "/en_US.UTF-8")) {
    std::filesystem::remove_all(dir);
    GTEST_SKIP() << "localedef cannot generate en_US.UTF-8 here, so there is no 12-hour format "
                    "to render";
  }
  locale_ = std::make_unique<ScopedLocale>("en_US.UTF-8", dir);
  Start(249, 2);
  ASSERT_EQ(lcd().TimeText(), "10:30:59 AM");
  // 120 + 3 x 18 = 174 wide; (249 - 174 + 8) / 2 = 41.
  Access::Tick(lcd());
  const Surface expected =
      Frame(245, 29, Cells("10:30:59 AM", {41, 59, 77, 83, 101, 119, 125, 143, 161, 179, 197}));
  EXPECT_TRUE(SameImage(OffscreenBlock(245), expected));
  lcd().Clear();
  Close();
  std::filesystem::remove_all(dir);
}

struct MultiByteCase {
  const char* name;
  std::string character;
};
void PrintTo(const MultiByteCase& c, std::ostream* os) { *os << c.name; }

class AMultiByteCharacter : public RendererTest,
                            public ::testing::WithParamInterface<MultiByteCase> {};

TEST_P(AMultiByteCharacter, TakesOneEmptyCell) {
  locale_ = std::make_unique<ScopedLocale>("C.UTF-8");
  Start(249, 0);
  ASSERT_GT(MB_CUR_MAX, 1u) << "C.UTF-8 is not available";
  TickShowing("1" + GetParam().character + "1");
  EXPECT_TRUE(SameImage(OffscreenBlock(245), Frame(245, 29, Cells("1 1", {7, 25, 43}))));
  lcd().Clear();
}

INSTANTIATE_TEST_SUITE_P(Utf8, AMultiByteCharacter,
                         ::testing::Values(MultiByteCase{"TwoBytes", "\u00B7"},
                                           MultiByteCase{"ThreeBytesFullwidthColon", "\uFF1A"},
                                           MultiByteCase{"FourBytes", "\U0001F550"}),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace orv::lcd_test
