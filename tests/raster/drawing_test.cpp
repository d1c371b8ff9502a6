// The drawing functions: which pixels a fill, a pixel and a block copy touch, and colours.
// Each table of cases runs on every implementation (ours; on Windows the platform's too);
// a case that holds only for ours says why in its name or beside it.

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "tests/raster/fixture.h"
#include "tests/raster/implementations.h"

namespace orv::raster::test {
namespace {

constexpr Long kMin = std::numeric_limits<Long>::min();
constexpr Long kMax = std::numeric_limits<Long>::max();
constexpr ColorRef kRed = 0x000000FF;  // red sits in the low byte
constexpr Pixel kRedPixel = 0x00FF0000;

using Picture = std::vector<std::string>;


// A test on each implementation.
class EachDrawing : public RasterTest, public ::testing::WithParamInterface<const Drawing*> {
 protected:
  const Drawing& D() const { return *GetParam(); }
};
INSTANTIATE_TEST_SUITE_P(Raster, EachDrawing, ::testing::ValuesIn(Implementations()),
                         [](const auto& test) { return std::string(test.param->name); });

// A table of cases on each implementation, named "<Implementation>_<Case>".
template <typename Case>
class EachDrawingAndCase
    : public RasterTest,
      public ::testing::WithParamInterface<std::tuple<const Drawing*, Case>> {
 protected:
  const Drawing& D() const { return *std::get<0>(this->GetParam()); }
  const Case& C() const { return std::get<1>(this->GetParam()); }
};
template <typename Info>
std::string CaseName(const Info& test) {
  return std::string(std::get<0>(test.param)->name) + "_" + std::get<1>(test.param).name;
}

// --- FillRect ----------------------------------------------------------------------------

struct FillCase {
  const char* name;
  RECT rect;
  Picture expected;  // on a 4 x 3 bitmap
};
// Cases print as their names, which keeps test names short and the same in every build.
void PrintTo(const FillCase& c, std::ostream* os) { *os << c.name; }

using FillRectPaints = EachDrawingAndCase<FillCase>;

TEST_P(FillRectPaints, ExactlyThePixelsInsideTheRectangleAndTheBitmap) {
  const FillCase& c = C();
  DrawnCanvas canvas(D(), 4, 3);
  const Handle brush = D().CreateSolidBrush(kRed);
  EXPECT_NE(D().FillRect(canvas.dc, c.rect, brush), 0) << "clipped and empty fills succeed";
  EXPECT_EQ(canvas.Ink(kRedPixel), c.expected);
  D().DeleteObject(brush);
}

INSTANTIATE_TEST_SUITE_P(
    Raster, FillRectPaints,
    ::testing::Combine(::testing::ValuesIn(Implementations()), ::testing::Values(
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
        FillCase{"AllZero", {0, 0, 0, 0}, {"....", "....", "...."}})),
    [](const auto& test) { return CaseName(test); });

TEST_P(EachDrawing, FillRectPaintsWideRectanglesToTheExactEdge) {
  // Wide rows are painted another way than the painters' small ones.
  const Handle brush = D().CreateSolidBrush(kRed);
  for (const Long width : {15, 16, 17, 31, 32, 33, 64, 100, 117}) {
    DrawnCanvas canvas(D(), 120, 4);
    D().FillRect(canvas.dc, RECT{3, 1, 3 + width, 3}, brush);
    const std::string painted = std::string(3, '.') +
                                std::string(static_cast<std::size_t>(width), '#') +
                                std::string(static_cast<std::size_t>(117 - width), '.');
    const std::string blank(120, '.');
    EXPECT_EQ(canvas.Ink(kRedPixel), (Picture{blank, painted, painted, blank}))
        << "width " << width;
  }
  D().DeleteObject(brush);
}

// Ours only: the platform fills an inverted rectangle as if its corners were swapped, one
// pixel over (docs/windows.md); the control's only inverted rectangles lie left of or above
// its surface.
TEST_F(RasterTest, FillRectOfAnInvertedRectanglePaintsNothingInOurLayer) {
  Canvas canvas(4, 3);
  const Handle brush = CreateSolidBrush(kRed);
  EXPECT_NE(FillRect(canvas.dc, RECT{3, 2, 1, 0}, brush), 0);
  EXPECT_EQ(Ink(canvas.surface(), kRedPixel), (Picture{"....", "....", "...."}));
  DeleteObject(brush);
}

// Ours only: the platform paints a brush of colour -1 black (see docs/windows.md); the
// control's brushes are black or a translated colour, never -1.
TEST_F(RasterTest, FillRectUsesTheLow24BitsOfTheBrushColourInOurLayer) {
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

TEST_P(EachDrawing, SetRectStoresTheFourValuesInOrder) {
  RECT r;
  EXPECT_NE(D().SetRect(r, -1, 2, kMax, kMin), 0);
  EXPECT_EQ(r.Left, -1);
  EXPECT_EQ(r.Top, 2);
  EXPECT_EQ(r.Right, kMax);
  EXPECT_EQ(r.Bottom, kMin);
}

// --- SetPixel ----------------------------------------------------------------------------

TEST_P(EachDrawing, SetPixelPaintsOnePixelAndReturnsItsColour) {
  DrawnCanvas canvas(D(), 3, 2);
  EXPECT_EQ(D().SetPixel(canvas.dc, 0, 0, kRed), kRed);
  EXPECT_EQ(D().SetPixel(canvas.dc, 2, 1, kRed), kRed);
  EXPECT_EQ(canvas.Ink(kRedPixel), (Picture{"#..", "..#"}));
}

// Ours only: the platform paints -1 black, as it does a brush of -1; the control's pixels
// are black.
TEST_F(RasterTest, SetPixelOfMinusOnePaintsWhiteInOurLayer) {
  Canvas canvas(1, 1);
  EXPECT_EQ(SetPixel(canvas.dc, 0, 0, -1), 0x00FFFFFF);
  EXPECT_EQ(canvas.surface().at(0, 0), 0x00FFFFFFu);
}

TEST_P(EachDrawing, SetPixelOutsideTheBitmapPaintsNothing) {
  DrawnCanvas canvas(D(), 3, 2);
  const struct {
    Long x, y;
  } outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}, {kMin, kMin}, {kMax, kMax}, {kMax, 0}};
  for (const auto& p : outside) {
    const ColorRef result = D().SetPixel(canvas.dc, p.x, p.y, kRed);
    // Ours reports the miss; the platform, as Wine provides it, returns the colour anyway
    // (docs/windows.md). The control does not use the result.
    if (&D() == &Ours()) {
      EXPECT_EQ(result, -1) << "at (" << p.x << ", " << p.y << ")";
    }
  }
  EXPECT_EQ(canvas.Ink(kRedPixel), (Picture{"...", "..."}));
}

// --- Context 0 ---------------------------------------------------------------------------

TEST_P(EachDrawing, ContextZeroDrawsNothingAndFails) {
  DrawnCanvas canvas(D(), 2, 2);
  const Handle brush = D().CreateSolidBrush(kRed);
  RECT r;
  D().SetRect(r, 0, 0, 2, 2);
  D().FillRect(0, r, brush);  // the platform reports success, ours failure: neither draws
  EXPECT_EQ(D().SetPixel(0, 0, 0, kRed), -1);
  EXPECT_EQ(D().BitBlt(0, 0, 0, 2, 2, canvas.dc, 0, 0, SRCCOPY), 0);
  EXPECT_EQ(D().BitBlt(canvas.dc, 0, 0, 2, 2, 0, 0, 0, SRCCOPY), 0);
  EXPECT_EQ(canvas.Ink(kRedPixel), (Picture{"..", ".."}));
  D().DeleteObject(brush);
}

// Ours only: a fill at context 0 fails, and the surface's version, our host's way to know
// what changed, stays.
TEST_F(RasterTest, ContextZeroFailsAndLeavesTheSurfaceVersionInOurLayer) {
  Canvas canvas(2, 2);
  const Handle brush = CreateSolidBrush(kRed);
  const RECT r{0, 0, 2, 2};
  const auto version = canvas.surface().version;
  EXPECT_EQ(FillRect(0, r, brush), 0);
  SetPixel(0, 0, 0, kRed);
  BitBlt(0, 0, 0, 2, 2, canvas.dc, 0, 0, SRCCOPY);
  BitBlt(canvas.dc, 0, 0, 2, 2, 0, 0, 0, SRCCOPY);
  EXPECT_EQ(canvas.surface().version, version);
  DeleteObject(brush);
}

// --- BitBlt ------------------------------------------------------------------------------

struct BlitCase {
  const char* name;
  Long x, y, width, height, x_src, y_src;
  Picture expected;  // on a 4 x 3 bitmap, from the 3 x 2 source {"abc", "def"}
};
void PrintTo(const BlitCase& c, std::ostream* os) { *os << c.name; }

using BitBltCopies = EachDrawingAndCase<BlitCase>;

TEST_P(BitBltCopies, TheBlockClippedAtSourceAndDestination) {
  const BlitCase& c = C();
  DrawnCanvas source(D(), 3, 2);
  DrawnCanvas target(D(), 4, 3);
  source.PaintLetters({"abc", "def"});
  EXPECT_NE(
      D().BitBlt(target.dc, c.x, c.y, c.width, c.height, source.dc, c.x_src, c.y_src, SRCCOPY),
      0);
  EXPECT_EQ(target.Letters(), c.expected);
  EXPECT_EQ(source.Letters(), (Picture{"abc", "def"})) << "the source is left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Raster, BitBltCopies,
    ::testing::Combine(::testing::ValuesIn(Implementations()), ::testing::Values(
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
        BlitCase{"ZeroWidth", 0, 0, 0, 2, 0, 0, {"....", "....", "...."}})),
    [](const auto& test) { return CaseName(test); });

// Ours only: the platform mirrors a block of negative width or height (docs/windows.md); the
// control's copy is never negative.
TEST_F(RasterTest, BitBltOfNegativeHeightCopiesNothingInOurLayer) {
  Canvas source(3, 2);
  Canvas target(4, 3);
  PaintLetters(source.dc, {"abc", "def"});
  EXPECT_NE(BitBlt(target.dc, 0, 0, 3, -2, source.dc, 0, 0, SRCCOPY), 0);
  EXPECT_EQ(Letters(target.surface()), (Picture{"....", "....", "...."}));
}

TEST_P(EachDrawing, BitBltWithinOneBitmapCopiesAsIfThroughABuffer) {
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
    DrawnCanvas canvas(D(), 4, 3);
    canvas.PaintLetters({"abcd", "efgh", "ijkl"});
    D().BitBlt(canvas.dc, c.x, c.y, 3, 2, canvas.dc, c.x_src, c.y_src, SRCCOPY);
    EXPECT_EQ(canvas.Letters(), c.expected) << c.name;
  }
}

// Ours only: the platform has every raster operation; the control uses only SRCCOPY.
TEST_F(RasterTest, BitBltRefusesAnyOperationButThePlainCopyInOurLayer) {
  Canvas source(2, 1);
  Canvas target(2, 1);
  PaintLetters(source.dc, {"ab"});
  for (const Long rop : {0, 0x00EE0086, 0x00CC0021, 0x00FF0062, -1}) {
    EXPECT_EQ(BitBlt(target.dc, 0, 0, 2, 1, source.dc, 0, 0, rop), 0) << "operation " << rop;
  }
  EXPECT_EQ(Letters(target.surface()), (Picture{".."}));
}

TEST_P(EachDrawing, BitBltCopiesColoursUnchanged) {
  DrawnCanvas source(D(), 1, 1);
  DrawnCanvas target(D(), 1, 1);
  D().SetPixel(source.dc, 0, 0, 0x00123456);
  D().BitBlt(target.dc, 0, 0, 1, 1, source.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(target.at(0, 0), ToPixel(0x00123456));
  EXPECT_EQ(ToColorRef(target.at(0, 0)), 0x00123456);
}

// --- OleTranslateColor ---------------------------------------------------------------------

constexpr ColorRef kUntouched = 0x0BADBAD;
constexpr ColorRef Sys(int index) {
  return static_cast<ColorRef>(0x80000000u | static_cast<unsigned>(index));
}

TEST_P(EachDrawing, OleTranslateColorTranslatesPlainAndSystemColours) {
  std::vector<std::pair<ColorRef, ColorRef>> cases = {
      {0x00000000, 0x00000000}, {0x00123456, 0x00123456}, {0x00FFFFFF, 0x00FFFFFF}};
  for (int i = 0; i < kSystemColorCount; ++i) cases.emplace_back(Sys(i), D().SystemColour(i));
  for (const auto& [in, want] : cases) {
    ColorRef out = kUntouched;
    EXPECT_EQ(D().OleTranslateColor(in, 0, out), 0) << std::hex << "colour 0x" << in;
    EXPECT_EQ(out, want) << std::hex << "colour 0x" << in << ": expected 0x" << want
                         << ", got 0x" << out;
  }
}

TEST_F(RasterTest, OurSystemColoursAreTheUsualDesktopOnes) {
  EXPECT_EQ(SystemColor(15), 0x00F0F0F0);
  EXPECT_EQ(SystemColor(5), 0x00FFFFFF);
  EXPECT_EQ(SystemColor(8), 0x00000000);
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
