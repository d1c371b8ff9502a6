// The drawing functions: which pixels a fill, a pixel and a block copy touch, and colours.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/raster/fixture.h"

namespace orv::raster::test {
namespace {

constexpr Long kMin = std::numeric_limits<Long>::min();
constexpr Long kMax = std::numeric_limits<Long>::max();
constexpr ColorRef kRed = 0x000000FF;  // red sits in the low byte
constexpr Pixel kRedPixel = 0x00FF0000;

using Picture = std::vector<std::string>;

// --- FillRect ----------------------------------------------------------------------------

struct FillCase {
  const char* name;
  RECT rect;
  Picture expected;  // on a 4 x 3 bitmap
};
// Cases print as their names, which keeps test names short and the same in every build.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

class FillRectPaints : public RasterTest, public ::testing::WithParamInterface<FillCase> {};

TEST_P(FillRectPaints, ExactlyThePixelsInsideTheRectangleAndTheBitmap) {
  const FillCase& c = GetParam();
  Canvas canvas(4, 3);
  const Handle brush = CreateSolidBrush(kRed);
  EXPECT_NE(FillRect(canvas.dc, c.rect, brush), 0) << "clipped and empty fills succeed";
  EXPECT_EQ(Ink(canvas.surface(), kRedPixel), c.expected);
  DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(
    Raster, FillRectPaints,
    ::testing::Values(
        FillCase{"Inside", {1, 1, 3, 2}, {"....", ".##.", "...."}},
        FillCase{"RightAndBottomEdgesExclusive", {0, 0, 1, 1}, {"#...", "....", "...."}},
        FillCase{"WholeBitmap", {0, 0, 4, 3}, {"####", "####", "####"}},
        FillCase{"ClippedAtNegativeLeft", {-5, 0, 2, 1}, {"##..", "....", "...."}},
        FillCase{"ClippedAtNegativeTop", {1, -3, 2, 2}, {".#..", ".#..", "...."}},
        FillCase{"ClippedAtRight", {2, 1, 100, 2}, {"....", "..##", "...."}},
        FillCase{"ClippedAtBottom", {3, 1, 4, 100}, {"....", "...#", "...#"}},
        FillCase{"ClippedAtEveryEdge", {-100, -100, 100, 100}, {"####", "####", "####"}},
        FillCase{"ExtremeCoordinates", {kMin, kMin, kMax, kMax}, {"####", "####", "####"}},
        FillCase{"WhollyRightOfTheBitmap", {4, 0, 10, 3}, {"....", "....", "...."}},
        FillCase{"WhollyAboveAndLeft", {-5, -5, 0, 0}, {"....", "....", "...."}},
        FillCase{"EmptyWidth", {2, 0, 2, 3}, {"....", "....", "...."}},
        FillCase{"EmptyHeight", {0, 1, 4, 1}, {"....", "....", "...."}},
        FillCase{"Inverted", {3, 2, 1, 0}, {"....", "....", "...."}},
        FillCase{"AllZero", {0, 0, 0, 0}, {"....", "....", "...."}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RasterTest, FillRectPaintsWideRectanglesToTheExactEdge) {
  // Wide rows are painted another way than the painters' small ones.
  const Handle brush = CreateSolidBrush(kRed);
  for (const Long width : {15, 16, 17, 31, 32, 33, 64, 100, 117}) {
    Canvas canvas(120, 4);
    FillRect(canvas.dc, RECT{3, 1, 3 + width, 3}, brush);
    const std::string painted = std::string(3, '.') +
                                std::string(static_cast<std::size_t>(width), '#') +
                                std::string(static_cast<std::size_t>(117 - width), '.');
    const std::string blank(120, '.');
    EXPECT_EQ(Ink(canvas.surface(), kRedPixel), (Picture{blank, painted, painted, blank}))
        << "width " << width;
  }
  DeleteObject(brush);
}

TEST_F(RasterTest, FillRectUsesTheLow24BitsOfTheBrushColour) {
  Canvas canvas(2, 1);
  const Handle white = CreateSolidBrush(-1);
  const Handle red = CreateSolidBrush(static_cast<ColorRef>(0x7F0000FF));
  ASSERT_NE(white, 0);
  ASSERT_NE(red, 0);
  RECT r;
  SetRect(r, 0, 0, 1, 1);
  FillRect(canvas.dc, r, white);
  SetRect(r, 1, 0, 2, 1);
  FillRect(canvas.dc, r, red);
  EXPECT_EQ(canvas.surface().at(0, 0), 0x00FFFFFFu);
  EXPECT_EQ(canvas.surface().at(1, 0), kRedPixel);
  DeleteObject(white);
  DeleteObject(red);
}

TEST_F(RasterTest, SetRectStoresTheFourValuesInOrder) {
  RECT r;
  EXPECT_NE(SetRect(r, -1, 2, kMax, kMin), 0);
  EXPECT_EQ(r.Left, -1);
  EXPECT_EQ(r.Top, 2);
  EXPECT_EQ(r.Right, kMax);
  EXPECT_EQ(r.Bottom, kMin);
}

// --- SetPixel ----------------------------------------------------------------------------

TEST_F(RasterTest, SetPixelPaintsOnePixelAndReturnsItsColour) {
  Canvas canvas(3, 2);
  EXPECT_EQ(SetPixel(canvas.dc, 0, 0, kRed), kRed);
  EXPECT_EQ(SetPixel(canvas.dc, 2, 1, kRed), kRed);
  EXPECT_EQ(Ink(canvas.surface(), kRedPixel), (Picture{"#..", "..#"}));
}

TEST_F(RasterTest, SetPixelOfMinusOnePaintsWhite) {
  Canvas canvas(1, 1);
  EXPECT_EQ(SetPixel(canvas.dc, 0, 0, -1), 0x00FFFFFF);
  EXPECT_EQ(canvas.surface().at(0, 0), 0x00FFFFFFu);
}

TEST_F(RasterTest, SetPixelOutsideTheBitmapPaintsNothingAndReturnsMinusOne) {
  Canvas canvas(3, 2);
  const struct {
    Long x, y;
  } outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {kMin, kMin}, {kMax, kMax}, {kMax, 0}};
  for (const auto& p : outside) {
    EXPECT_EQ(SetPixel(canvas.dc, p.x, p.y, kRed), -1) << "at (" << p.x << ", " << p.y << ")";
  }
  EXPECT_EQ(Ink(canvas.surface(), kRedPixel), (Picture{"...", "..."}));
}

// --- Context 0 ---------------------------------------------------------------------------

TEST_F(RasterTest, ContextZeroDrawsNothingAndFails) {
  Canvas canvas(2, 2);
  const Handle brush = CreateSolidBrush(kRed);
  RECT r;
  SetRect(r, 0, 0, 2, 2);
  const auto version = canvas.surface().version;
  EXPECT_EQ(FillRect(0, r, brush), 0);
  EXPECT_EQ(SetPixel(0, 0, 0, kRed), -1);
  EXPECT_EQ(BitBlt(0, 0, 0, 2, 2, canvas.dc, 0, 0, SRCCOPY), 0);
  EXPECT_EQ(BitBlt(canvas.dc, 0, 0, 2, 2, 0, 0, 0, SRCCOPY), 0);
  EXPECT_EQ(canvas.surface().version, version);
  EXPECT_EQ(Ink(canvas.surface(), kRedPixel), (Picture{"..", ".."}));
  DeleteObject(brush);
}

// --- BitBlt ------------------------------------------------------------------------------

struct BlitCase {
  const char* name;
  Long x, y, width, height, x_src, y_src;
  Picture expected;  // on a 4 x 3 bitmap, from the 3 x 2 source {"abc", "def"}
};
void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }

class BitBltCopies : public RasterTest, public ::testing::WithParamInterface<BlitCase> {};

TEST_P(BitBltCopies, TheBlockClippedAtSourceAndDestination) {
  const BlitCase& c = GetParam();
  Canvas source(3, 2);
  Canvas target(4, 3);
  PaintLetters(source.dc, {"abc", "def"});
  EXPECT_NE(BitBlt(target.dc, c.x, c.y, c.width, c.height, source.dc, c.x_src, c.y_src, SRCCOPY),
            0);
  EXPECT_EQ(Letters(target.surface()), c.expected);
  EXPECT_EQ(Letters(source.surface()), (Picture{"abc", "def"})) << "the source is left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Raster, BitBltCopies,
    ::testing::Values(
        BlitCase{"WholeSourceAtOrigin", 0, 0, 3, 2, 0, 0, {"abc.", "def.", "...."}},
        BlitCase{"Offset", 1, 1, 3, 2, 0, 0, {"....", ".abc", ".def"}},
        BlitCase{"PartOfTheSource", 3, 2, 1, 1, 1, 1, {"....", "....", "...e"}},
        BlitCase{"ClippedAtDestinationRightAndBottom", 2, 2, 3, 2, 0, 0, {"....", "....", "..ab"}},
        BlitCase{"ClippedAtNegativeDestination", -1, -1, 3, 2, 0, 0, {"ef..", "....", "...."}},
        BlitCase{"SourceLeftOfItsBitmapShiftsTheDestination",
                 0,
                 0,
                 3,
                 2,
                 -1,
                 0,
                 {".ab.", ".de.", "...."}},
        BlitCase{"SourceAboveItsBitmapShiftsTheDestination",
                 0,
                 0,
                 3,
                 5,
                 0,
                 -1,
                 {"....", "abc.", "def."}},
        BlitCase{"SourcePastItsRightEdge", 0, 0, 3, 2, 2, 0, {"c...", "f...", "...."}},
        BlitCase{"ClippedAtBothEnds", 1, -1, 4, 4, -1, 0, {"..de", "....", "...."}},
        BlitCase{"HugeBlock", 0, 0, kMax, kMax, 0, 0, {"abc.", "def.", "...."}},
        BlitCase{"ExtremeOffsets", kMax, kMax, kMax, kMax, kMin, kMin, {"....", "....", "...."}},
        BlitCase{"SourceWhollyOutside", 0, 0, 3, 2, 3, 0, {"....", "....", "...."}},
        BlitCase{"DestinationWhollyOutside", 4, 0, 3, 2, 0, 0, {"....", "....", "...."}},
        BlitCase{"ZeroWidth", 0, 0, 0, 2, 0, 0, {"....", "....", "...."}},
        BlitCase{"NegativeHeight", 0, 0, 3, -2, 0, 0, {"....", "....", "...."}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(RasterTest, BitBltWithinOneBitmapCopiesAsIfThroughABuffer) {
  const struct {
    const char* name;
    Long x, y, x_src, y_src;
    Picture expected;
  } cases[] = {
      {"down and right", 1, 1, 0, 0, {"abcd", "eabc", "iefg"}},
      {"up and left", 0, 0, 1, 1, {"fghd", "jklh", "ijkl"}},
      {"right on one row", 1, 0, 0, 0, {"aabc", "eefg", "ijkl"}},
  };
  for (const auto& c : cases) {
    Canvas canvas(4, 3);
    PaintLetters(canvas.dc, {"abcd", "efgh", "ijkl"});
    BitBlt(canvas.dc, c.x, c.y, 3, 2, canvas.dc, c.x_src, c.y_src, SRCCOPY);
    EXPECT_EQ(Letters(canvas.surface()), c.expected) << c.name;
  }
}

TEST_F(RasterTest, BitBltRefusesAnyOperationButThePlainCopy) {
  Canvas source(2, 1);
  Canvas target(2, 1);
  PaintLetters(source.dc, {"ab"});
  for (const Long rop : {0, 0x00EE0086, 0x00CC0021, 0x00FF0062, -1}) {
    EXPECT_EQ(BitBlt(target.dc, 0, 0, 2, 1, source.dc, 0, 0, rop), 0) << "operation " << rop;
  }
  EXPECT_EQ(Letters(target.surface()), (Picture{".."}));
}

TEST_F(RasterTest, BitBltCopiesColoursUnchanged) {
  Canvas source(1, 1);
  Canvas target(1, 1);
  SetPixel(source.dc, 0, 0, 0x00123456);
  BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.surface().at(0, 0), ToPixel(0x00123456));
  EXPECT_EQ(ToColorRef(target.surface().at(0, 0)), 0x00123456);
}

// --- OleTranslateColor ---------------------------------------------------------------------

constexpr ColorRef kUntouched = 0x0BADBAD;
constexpr ColorRef Sys(int index) {
  return static_cast<ColorRef>(0x80000000u | static_cast<unsigned>(index));
}

TEST_F(RasterTest, OleTranslateColorTranslatesPlainAndSystemColours) {
  const struct {
    ColorRef in;
    ColorRef out;
  } cases[] = {
      {0x00000000, 0x00000000}, {0x00123456, 0x00123456},
      {0x00FFFFFF, 0x00FFFFFF}, {Sys(15), 0x00F0F0F0},
      {Sys(5), 0x00FFFFFF},     {Sys(8), 0x00000000},
      {Sys(0), SystemColor(0)}, {Sys(kSystemColorCount - 1), SystemColor(kSystemColorCount - 1)},
  };
  for (const auto& c : cases) {
    ColorRef out = kUntouched;
    EXPECT_EQ(OleTranslateColor(c.in, 0, out), 0) << std::hex << "colour 0x" << c.in;
    EXPECT_EQ(out, c.out) << std::hex << "colour 0x" << c.in << ": expected 0x" << c.out
                          << ", got 0x" << out;
  }
}

TEST_F(RasterTest, OleTranslateColorFailsAndLeavesTheResultForUntranslatableColours) {
  const struct {
    const char* name;
    ColorRef in;
    Handle palette;
  } cases[] = {
      {"system index past the table", Sys(kSystemColorCount), 0},
      {"system index 255", Sys(0xFF), 0},
      {"system colour with a middle byte", Sys(0x100 | 15), 0},
      {"minus one", -1, 0},
      {"palette index form", 0x01000003, 0},
      {"palette-relative form", 0x02123456, 0},
      {"high byte 0x7F", 0x7F000000, 0},
      {"plain colour with a palette", 0x00123456, 1},
      {"system colour with a palette", Sys(15), 1},
  };
  for (const auto& c : cases) {
    ColorRef out = kUntouched;
    EXPECT_NE(OleTranslateColor(c.in, c.palette, out), 0) << c.name;
    EXPECT_EQ(out, kUntouched) << c.name << ": the result was written";
  }
}

TEST_F(RasterTest, OleTranslateColorReadsTheCurrentSystemColour) {
  SetSystemColor(15, 0x00112233);
  ColorRef out = 0;
  EXPECT_EQ(OleTranslateColor(Sys(15), 0, out), 0);
  EXPECT_EQ(out, 0x00112233);
}

}  // namespace
}  // namespace orv::raster::test
