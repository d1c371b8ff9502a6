// The three painters: exactly which pixels each one paints, how the segments of a digit meet,
// where the 16-bit coordinates run out, and that every path gives its brush back.

#include <functional>
#include <map>
#include <string>

#include "platform/model/failure.h"
#include "tests/lcd/lcd_fixture.h"

namespace orv::lcd_test {
namespace {

using namespace ModuleLCDComponent;
using Integer = LCD::Integer;

// A white memory surface that a control without a host paints on.
class Canvas {
 public:
  // SelectObject returns the bitmap the context held before, and stock_ keeps it because the
  // destructor has to put it back. The white fill is needed since Painted() measures against
  // white. Its brush is deleted at once, so a brush the tests find alive later is the painter's.
  Canvas(LCD& lcd, Long width, Long height)
      : lcd_(lcd), dc_(CreateCompatibleDC(0)), bitmap_(CreateCompatibleBitmap(0, width, height)) {
    stock_ = SelectObject(dc_, bitmap_);
    const Handle white = CreateSolidBrush(0x00FFFFFF);
    RECT all;
    SetRect(all, 0, 0, width, height);
    FillRect(dc_, all, white);
    DeleteObject(white);
    Access::hMemDC(lcd_) = dc_;
  }
  // The order matters. The control lets go of the context first, so it is not left with a handle
  // to a deleted one. The bitmap is deselected before it is deleted, since GDI does not delete a
  // bitmap that a context still holds. A canvas is local to a test body, so all this happens
  // before TearDown counts.
  ~Canvas() {
    Access::hMemDC(lcd_) = 0;
    SelectObject(dc_, stock_);
    DeleteObject(bitmap_);
    DeleteDC(dc_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  // The qualified name is needed because this member hides the free function it calls. The result
  // tells where the surface is not white, but not which colour is there.
  PixelSet Painted() const { return lcd_test::Painted(*raster::SurfaceOf(dc_), kWhite); }

 private:
  LCD& lcd_;
  Handle dc_, bitmap_, stock_ = 0;
};

class PainterTest : public ::testing::Test {
 protected:
  // Runs while lcd still exists, so a count of zero also means that the control itself holds no
  // drawing object. The reset drops an injected failure that was not used up, which could
  // otherwise hit the next test.
  void TearDown() override {
    raster::testing::ResetFailures();
    EXPECT_EQ(raster::LiveObjects(), 0) << "a painter or the test leaked a drawing object";
  }
  LCD lcd;  // never sited: the painters only need a surface
};

enum class Painter { kHorizontal, kVertical, kColon };

// EveryPainter uses these strings as test names, and GoogleTest accepts just letters, digits and
// underscores there. A painter added to the enum therefore needs its own case here, as "?" would
// be refused.
const char* NameOf(Painter p) {
  switch (p) {
    case Painter::kHorizontal: return "DrawHorizontalSegment";
    case Painter::kVertical: return "DrawVerticalSegment";
    case Painter::kColon: return "DrawColon";
  }
  return "?";
}

// Cases hold plain ints so that sums such as c.y + 6 have room beyond 16 bits. The cast narrows
// them, so a case has to stay within -32768 to 32767, or the painter would get another number than
// the one the expectation is built from.
void Paint(LCD& lcd, Painter p, int x, int y) {
  const auto ix = static_cast<Integer>(x), iy = static_cast<Integer>(y);
  switch (p) {
    case Painter::kHorizontal: Access::DrawHorizontalSegment(lcd, ix, iy); break;
    case Painter::kVertical: Access::DrawVerticalSegment(lcd, ix, iy); break;
    case Painter::kColon: Access::DrawColon(lcd, ix, iy); break;
  }
}

// Pixels given as runs: row, first column, last column.
struct Run {
  int row, first, last;
};
// Both ends of a run are included, and a point is (column, row) although a run names its row
// first. {0, 1, 9} gives the nine points (1,0) to (9,0).
PixelSet FromRuns(std::initializer_list<Run> runs) {
  PixelSet s;
  for (const Run& r : runs) {
    for (int c = r.first; c <= r.last; ++c) s.insert({c, r.row});
  }
  return s;
}

// Keeps columns 0 to width - 1 and rows 0 to height - 1. A bar at x = -32768 ends at column
// -32758, so nothing of it is left and the test expects an empty surface without a failure.
PixelSet Within(const PixelSet& s, int width, int height) {
  PixelSet out;
  for (const auto& p : s) {
    if (p.first >= 0 && p.second >= 0 && p.first < width && p.second < height) out.insert(p);
  }
  return out;
}

// --- the shapes ----------------------------------------------------------------------------

struct ShapeCase {
  const char* name;
  Painter painter;
  int x, y;
  PixelSet expected;  // on a 20 x 20 surface
};
// Cases print as their names, which keeps test names short and the same in every build.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class PainterPaints : public PainterTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(PainterPaints, ExactlyItsPixelsInBlackAndNothingElse) {
  const ShapeCase& c = GetParam();
  Canvas canvas(lcd, 20, 20);
  Paint(lcd, c.painter, c.x, c.y);
  EXPECT_EQ(canvas.Painted(), c.expected) << NameOf(c.painter) << "(" << c.x << ", " << c.y
                                          << "): expected " << Show(c.expected) << ", got "
                                          << Show(canvas.Painted());
  const Surface& s = *raster::SurfaceOf(Access::hMemDC(lcd));
  // The set comparison accepts any colour but white, so black has to be checked pixel by pixel.
  for (const auto& [x, y] : canvas.Painted()) {
    EXPECT_EQ(s.at(x, y), kBlack) << "at (" << x << ", " << y << ")";
  }
  EXPECT_EQ(raster::LiveObjects(raster::Kind::kBrush), 0) << "the painter's brush was not deleted";
}

// The clipped cases follow from the full shapes. The bar at (-5, -1) has its middle row on row 0,
// columns -5 to 5, of which 0 to 5 remain; its last row, -4 to 4, keeps 0 to 4. A colon's x is its
// right column, so at x = 0 the squares span -2 to 0 and one column is left.
INSTANTIATE_TEST_SUITE_P(
    ReferencePoints, PainterPaints,
    ::testing::Values(
        // 29 pixels; the four corners (0,0), (10,0), (0,2), (10,2) stay clear.
        ShapeCase{"HorizontalAtOrigin", Painter::kHorizontal, 0, 0,
                  FromRuns({{0, 1, 9}, {1, 0, 10}, {2, 1, 9}})},
        // 23 pixels.
        ShapeCase{"VerticalAtOrigin", Painter::kVertical, 0, 0,
                  FromRuns({{0, 1, 1}, {1, 0, 2}, {2, 0, 2}, {3, 0, 2}, {4, 0, 2}, {5, 0, 2},
                            {6, 0, 2}, {7, 0, 2}, {8, 1, 1}})},
        // 18 pixels; rows 9 to 13 stay clear.
        ShapeCase{"ColonEndingAtColumn2", Painter::kColon, 2, 0,
                  FromRuns({{6, 0, 2}, {7, 0, 2}, {8, 0, 2}, {14, 0, 2}, {15, 0, 2}, {16, 0, 2}})},
        ShapeCase{"HorizontalElsewhere", Painter::kHorizontal, 5, 7,
                  FromRuns({{7, 6, 14}, {8, 5, 15}, {9, 6, 14}})},
        // Negative coordinates reach the drawing functions unchanged and are clipped there.
        ShapeCase{"HorizontalClippedAtTheLeftAndTop", Painter::kHorizontal, -5, -1,
                  FromRuns({{0, 0, 5}, {1, 0, 4}})},
        ShapeCase{"ColonClippedAtTheLeft", Painter::kColon, 0, 0,
                  FromRuns({{6, 0, 0}, {7, 0, 0}, {8, 0, 0}, {14, 0, 0}, {15, 0, 0}, {16, 0, 0}})}),
    [](const auto& test) { return std::string(test.param.name); });

// The reference shapes the renderer tests draw with have the painters' pixel counts.
TEST(ReferenceShapes, HaveThePaintersPixelCounts) {
  EXPECT_EQ(HorizontalBar(0, 0).size(), 29u);
  EXPECT_EQ(VerticalBar(0, 0).size(), 23u);
  EXPECT_EQ(ColonDots(2, 0).size(), 18u);
}

// --- the digit "8" ---------------------------------------------------------------------------

TEST_F(PainterTest, TheSegmentsOfAnEightNeverOverlapAndTouchOnlyCornerToCorner) {
  // From this point the digit covers columns 2 to 16 and rows 1 to 23, all inside the 24 x 28
  // canvas. Clipping would make the pixel counts below too low.
  constexpr int x = 4, y = 1;
  struct Placed {
    const char* segment;
    Painter painter;
    int dx, dy;
  };
  // Where the renderer puts each flag's segment from the character's reference point.
  const Placed segments[] = {
      {"top", Painter::kHorizontal, 0, 0},        {"upper left", Painter::kVertical, -2, 2},
      {"upper right", Painter::kVertical, 10, 2}, {"middle", Painter::kHorizontal, 0, 10},
      {"lower left", Painter::kVertical, -2, 12}, {"lower right", Painter::kVertical, 10, 12},
      {"bottom", Painter::kHorizontal, 0, 20},
  };
  std::map<Point, int> owner;  // pixel -> segment
  std::size_t total = 0;
  // Each segment gets a new canvas, because on a shared one their black pixels could not be told
  // apart.
  for (int i = 0; i < 7; ++i) {
    Canvas canvas(lcd, 24, 28);
    Paint(lcd, segments[i].painter, x + segments[i].dx, y + segments[i].dy);
    const PixelSet mine = canvas.Painted();
    total += mine.size();
    for (const Point& p : mine) {
      // emplace leaves an existing entry as it is and returns it, so on an overlap it->second is
      // the segment that claimed the pixel first.
      const auto [it, fresh] = owner.emplace(p, i);
      EXPECT_TRUE(fresh) << segments[i].segment << " overlaps " << segments[it->second].segment
                         << " at (" << p.first << ", " << p.second << ")";
    }
  }
  EXPECT_EQ(total, 179u) << "3 x 29 + 4 x 23";
  EXPECT_EQ(owner.size(), 179u);

  for (const auto& [p, seg] : owner) {
    EXPECT_GE(p.first, x - 2);
    EXPECT_LE(p.first, x + 12);
    EXPECT_GE(p.second, y);
    EXPECT_LE(p.second, y + 22);
    // Looking right and down is enough, since two pixels that share an edge are found from the
    // left or upper one. Diagonal neighbours are left out because the segments are meant to meet
    // that way.
    for (const Point& n : {Point{p.first + 1, p.second}, Point{p.first, p.second + 1}}) {
      const auto it = owner.find(n);
      EXPECT_TRUE(it == owner.end() || it->second == seg)
          << segments[seg].segment << " at (" << p.first << ", " << p.second << ") is side by side with "
          << segments[it->second].segment << " at (" << n.first << ", " << n.second << ")";
    }
  }
  // The top bar's end pixel meets the upper right bar's top pixel diagonally.
  EXPECT_EQ(owner.at({x + 10, y + 1}), 0);
  // In numbers, (14, 2) belongs to the top bar and (15, 3) to the upper right one. at() throws for
  // an unpainted pixel, so a gap fails the test too.
  EXPECT_EQ(owner.at({x + 11, y + 2}), 2);
}

// --- the 16-bit limits -----------------------------------------------------------------------

enum class Outcome { kAll, kNothing, kUpperSquareThenFails };

struct LimitCase {
  const char* name;
  Painter painter;
  int x, y;
  Outcome outcome;
};
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.name; }

class PainterAtTheLimits : public PainterTest, public ::testing::WithParamInterface<LimitCase> {};

// The canvas reaches the far edge of the 16-bit range along the axis the case tests.
TEST_P(PainterAtTheLimits, PaintsWhatFitsAndFailsWithOverflowBeforeTheStepThatDoesNot) {
  const LimitCase& c = GetParam();
  // Just the tested axis gets 32768 pixels, numbered 0 to 32767; with both that long the surface
  // would need over a thousand million.
  const bool wide = c.x > 100;
  const bool tall = c.y > 100;
  const Long width = wide ? 32768 : 40, height = tall ? 32768 : 40;
  Canvas canvas(lcd, width, height);

  bool failed = false;
  try {
    Paint(lcd, c.painter, c.x, c.y);
  } catch (const model::Failure& f) {
    failed = true;
    EXPECT_EQ(f.number(), model::ErrorNumber::kOverflow) << f.what();
  }

  PixelSet whole;
  switch (c.painter) {
    case Painter::kHorizontal: whole = HorizontalBar(c.x, c.y); break;
    case Painter::kVertical: whole = VerticalBar(c.x, c.y); break;
    case Painter::kColon: whole = ColonDots(c.x, c.y); break;
  }
  // Stays empty for kNothing, so those cases require the overflow to come before the first pixel
  // is painted.
  PixelSet expected;
  if (c.outcome == Outcome::kAll) expected = Within(whole, width, height);
  // The upper square, rows y + 6 to y + 8, is painted before the lower one is found not to fit. At
  // y = 32751, rows 32757 to 32759 are already black when the failure comes.
  if (c.outcome == Outcome::kUpperSquareThenFails) {
    expected = Within(Square3(c.x, c.y + 6), width, height);
  }
  EXPECT_EQ(failed, c.outcome != Outcome::kAll)
      << NameOf(c.painter) << "(" << c.x << ", " << c.y << "): expected "
      << (c.outcome == Outcome::kAll ? "no failure" : "an overflow") << ", got "
      << (failed ? "an overflow" : "no failure");
  const PixelSet got = canvas.Painted();
  EXPECT_EQ(got, expected) << "expected " << Show(expected) << ", got " << Show(got);
  EXPECT_EQ(raster::LiveObjects(raster::Kind::kBrush), 0) << "the brush outlived the failure";
}

// Most limits come as a pair: the last coordinate that works and the next one, which fails. For
// the bar, 32757 + 10 = 32767 fits and 32758 gives 32768. The colon's left column is x - 2, so
// -32766 gives -32768, the lowest 16-bit value, and -32767 goes past it. A bar at row 32765 would
// end on row 32767, which the surface has, yet it is expected to fail.
INSTANTIATE_TEST_SUITE_P(
    SixteenBitRange, PainterAtTheLimits,
    ::testing::Values(
        // The right end pixel lands on column 32767.
        LimitCase{"HorizontalEndingAtColumn32767", Painter::kHorizontal, 32757, 0, Outcome::kAll},
        LimitCase{"HorizontalOneColumnFurther", Painter::kHorizontal, 32758, 0, Outcome::kNothing},
        LimitCase{"HorizontalAtTheLowestRow", Painter::kHorizontal, 0, 32764, Outcome::kAll},
        LimitCase{"HorizontalOneRowLower", Painter::kHorizontal, 0, 32765, Outcome::kNothing},
        LimitCase{"HorizontalFarLeftIsClippedNotAFailure", Painter::kHorizontal, -32768, 0,
                  Outcome::kAll},
        LimitCase{"VerticalAtTheRightmostColumn", Painter::kVertical, 32764, 0, Outcome::kAll},
        LimitCase{"VerticalOneColumnFurther", Painter::kVertical, 32765, 0, Outcome::kNothing},
        LimitCase{"VerticalEndingAtRow32767", Painter::kVertical, 0, 32759, Outcome::kAll},
        LimitCase{"VerticalOneRowLower", Painter::kVertical, 0, 32760, Outcome::kNothing},
        // x = 2 instead of 0 so the whole of each square lies on the surface.
        LimitCase{"ColonLowerSquareEndingAtRow32766", Painter::kColon, 2, 32750, Outcome::kAll},
        LimitCase{"ColonOneRowLowerPaintsItsUpperSquare", Painter::kColon, 2, 32751,
                  Outcome::kUpperSquareThenFails},
        LimitCase{"ColonUpperSquareEndingAtRow32767", Painter::kColon, 2, 32758,
                  Outcome::kUpperSquareThenFails},
        LimitCase{"ColonWhoseUpperSquareDoesNotFit", Painter::kColon, 2, 32759, Outcome::kNothing},
        LimitCase{"ColonAtTheLeftLimit", Painter::kColon, -32766, 0, Outcome::kAll},
        LimitCase{"ColonLeftOfTheLimit", Painter::kColon, -32767, 0, Outcome::kNothing},
        LimitCase{"ColonAtTheRightLimit", Painter::kColon, 32766, 0, Outcome::kAll},
        LimitCase{"ColonRightOfTheLimit", Painter::kColon, 32767, 0, Outcome::kNothing}),
    [](const auto& test) { return std::string(test.param.name); });

// --- no brush, no surface ------------------------------------------------------------------

class EveryPainter : public PainterTest, public ::testing::WithParamInterface<Painter> {};

TEST_P(EveryPainter, WithoutABrushPaintsNothingNotEvenItsSinglePixelsAndReturnsNormally) {
  Canvas canvas(lcd, 20, 20);
  // Armed after the canvas exists, because its constructor creates a brush too and would use up
  // the one failure.
  raster::testing::FailNextCreations(raster::Kind::kBrush, 1);
  EXPECT_NO_THROW(Paint(lcd, GetParam(), 4, 0));
  // At x = 4 even the colon, columns 2 to 4, lies fully on the surface, so an empty result cannot
  // come from clipping.
  EXPECT_EQ(canvas.Painted(), PixelSet{}) << "expected nothing, got " << Show(canvas.Painted());
}

TEST_P(EveryPainter, WithoutASurfaceReturnsNormallyAndFreesItsBrush) {
  ASSERT_EQ(Access::hMemDC(lcd), 0);
  EXPECT_NO_THROW(Paint(lcd, GetParam(), 4, 0));
  EXPECT_EQ(raster::LiveObjects(raster::Kind::kBrush), 0);
}

INSTANTIATE_TEST_SUITE_P(Painters, EveryPainter,
                         ::testing::Values(Painter::kHorizontal, Painter::kVertical, Painter::kColon),
                         [](const auto& test) { return std::string(NameOf(test.param)); });

}  // namespace
}  // namespace orv::lcd_test
