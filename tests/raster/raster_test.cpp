// The raster core: handles and their kinds, selection and deletion, host-bound contexts,
// live-object counts and the failure seam.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "tests/raster/fixture.h"

namespace orv::raster::test {
namespace {

constexpr Long kMax = std::numeric_limits<Long>::max();
constexpr Long kMin = std::numeric_limits<Long>::min();

// --- Handles -----------------------------------------------------------------------------

TEST_F(RasterTest, EveryKindOfObjectGetsAPositiveHandleOfItsOwn) {
  // Handles are compared across kinds as well, because one number must never name two live
  // objects. The counts below are absolute, so they also rely on nothing being alive when the test
  // starts.
  const Handle dc = CreateCompatibleDC(0);
  const Handle bitmap = CreateCompatibleBitmap(0, 1, 1);
  const Handle brush = CreateSolidBrush(0);
  EXPECT_GT(dc, 0);
  EXPECT_GT(bitmap, 0);
  EXPECT_GT(brush, 0);
  EXPECT_NE(dc, bitmap);
  EXPECT_NE(bitmap, brush);
  EXPECT_NE(dc, brush);
  EXPECT_EQ(LiveObjects(Kind::kContext), 1);
  EXPECT_EQ(LiveObjects(Kind::kBitmap), 1);
  EXPECT_EQ(LiveObjects(Kind::kBrush), 1);
  EXPECT_NE(DeleteObject(brush), 0);
  EXPECT_NE(DeleteObject(bitmap), 0);
  EXPECT_NE(DeleteDC(dc), 0);
}

// One handle of each kind, to be used where another kind belongs or after it was freed.
struct Handles {
  Handle dc, bitmap, brush;
};

// Every call that takes a handle, given h in one place; true when the call failed.
using Misuse = std::function<bool(Handle h, const Handles& live)>;

// One bit per kind, so a set of kinds fits in an unsigned and a single & tells whether a handle
// belongs. The value 0 shares no bit with any set and so belongs nowhere.
constexpr unsigned Accepts(Kind k) {
  return 1u << static_cast<int>(k);
}
constexpr unsigned kContexts = Accepts(Kind::kContext);
constexpr unsigned kObjects = Accepts(Kind::kBitmap) | Accepts(Kind::kBrush);
constexpr unsigned kBrushes = Accepts(Kind::kBrush);

struct MisuseCase {
  const char* call;
  unsigned accepts;  // the kinds that belong in that place
  Misuse fails;
};

// Each entry puts h in one place and live handles of the right kind in the others, so a failure
// can only come from h. The failure value differs by call: -1 from SetPixel, nullptr from
// SurfaceOf, 0 from the rest. A creation that wrongly succeeded would drop its handle, and the
// count in TearDown would show it too.
std::vector<MisuseCase> Misuses() {
  // Larger than the 2 x 2 canvas, so a fill that got through would cover all of it. The lambdas
  // capture it by value because they outlive this function.
  const RECT all{0, 0, 10, 10};
  return {
      {"DeleteDC", kContexts, [](Handle h, const Handles&) { return DeleteDC(h) == 0; }},
      {"DeleteObject", kObjects, [](Handle h, const Handles&) { return DeleteObject(h) == 0; }},
      {"CreateCompatibleDC", kContexts,
       [](Handle h, const Handles&) { return CreateCompatibleDC(h) == 0; }},
      {"CreateCompatibleBitmap", kContexts,
       [](Handle h, const Handles&) { return CreateCompatibleBitmap(h, 1, 1) == 0; }},
      {"SelectObject's context", kContexts,
       [](Handle h, const Handles& l) { return SelectObject(h, l.brush) == 0; }},
      {"SelectObject's object", kObjects,
       [](Handle h, const Handles& l) { return SelectObject(l.dc, h) == 0; }},
      {"FillRect's context", kContexts,
       [all](Handle h, const Handles& l) { return FillRect(h, all, l.brush) == 0; }},
      {"FillRect's brush", kBrushes,
       [all](Handle h, const Handles& l) { return FillRect(l.dc, all, h) == 0; }},
      {"SetPixel", kContexts,
       [](Handle h, const Handles&) { return SetPixel(h, 0, 0, 0x00FFFFFF) == -1; }},
      {"BitBlt's target", kContexts,
       [](Handle h, const Handles& l) { return BitBlt(h, 0, 0, 9, 9, l.dc, 0, 0, SRCCOPY) == 0; }},
      {"BitBlt's source", kContexts,
       [](Handle h, const Handles& l) { return BitBlt(l.dc, 0, 0, 9, 9, h, 0, 0, SRCCOPY) == 0; }},
      {"SurfaceOf", kContexts, [](Handle h, const Handles&) { return SurfaceOf(h) == nullptr; }},
  };
}

// A 2 x 2 canvas painted white, a spare brush, and every object in the table freed at the end.
class MisusedRasterHandles : public RasterTest {
 protected:
  // The base class runs first so that its counts are taken before the canvas and the brush exist;
  // TearDown goes the other way round and compares only after both are gone.
  void SetUp() override {
    RasterTest::SetUp();
    canvas_ = std::make_unique<Canvas>(2, 2);
    // The colour -1 has every bit set and draws as 0x00FFFFFF, the white that
    // ExpectEveryCallRefuses looks for.
    live_ = {canvas_->dc, canvas_->bitmap, CreateSolidBrush(-1)};
    FillRect(canvas_->dc, RECT{0, 0, 2, 2}, live_.brush);
  }
  void TearDown() override {
    DeleteObject(live_.brush);
    // Destroying the canvas puts the default bitmap back, then deletes its own bitmap and context.
    // It has to happen before the base class counts.
    canvas_.reset();
    RasterTest::TearDown();
  }
  // Runs every call with h, of kind `of` (0 for no live object), where it does not belong.
  void ExpectEveryCallRefuses(Handle h, unsigned of, const std::string& what) {
    for (const MisuseCase& m : Misuses()) {
      // Skips the places where the handle is legitimate. A brush given to DeleteObject, for
      // example, would really be deleted, and live_ would hold a stale handle for the remaining
      // cases.
      if ((m.accepts & of) != 0) continue;
      EXPECT_TRUE(m.fails(h, live_)) << m.call << " accepted " << what;
    }
    // Runs after the whole table, so the canvas must still be white once every refused call has
    // been made.
    EXPECT_EQ(Ink(canvas_->surface(), 0x00FFFFFF), (std::vector<std::string>{"##", "##"}))
        << what << " drew something";
  }
  std::unique_ptr<Canvas> canvas_;
  Handles live_{};
};

TEST_F(MisusedRasterHandles, AHandleOfTheWrongKindMakesEveryCallFail) {
  // Of the twelve places in the table, a context is wrong in three, a brush in nine and a bitmap
  // in ten.
  ExpectEveryCallRefuses(live_.dc, Accepts(Kind::kContext), "a context");
  ExpectEveryCallRefuses(live_.brush, Accepts(Kind::kBrush), "a brush");
  ExpectEveryCallRefuses(live_.bitmap, Accepts(Kind::kBitmap), "a bitmap");
}

TEST_F(MisusedRasterHandles, AHandleThatWasNeverMadeMakesEveryCallFail) {
  // Zero is left out because it means the screen when a context or bitmap is created. The test
  // needs each of these numbers to differ from the handles of the live canvas and brush. With 0 as
  // the kind, no case is skipped.
  for (const Handle h : {-1, kMin, 1, 12345, 0x00ABCDEF, kMax}) {
    ExpectEveryCallRefuses(h, 0, "made-up handle " + std::to_string(h));
  }
}

TEST_F(MisusedRasterHandles, AFreedHandleMakesEveryCallFailEvenAfterItsSlotIsReused) {
  const Handle dc = CreateCompatibleDC(0);
  const Handle bitmap = CreateCompatibleBitmap(0, 1, 1);
  const Handle brush = CreateSolidBrush(0);
  DeleteDC(dc);
  DeleteObject(bitmap);
  DeleteObject(brush);
  // First pass, with nothing created since the deletes: a second delete of the same handle must
  // fail like any other use of it.
  for (const Handle stale : {dc, bitmap, brush}) {
    ExpectEveryCallRefuses(stale, 0, "freed handle " + std::to_string(stale));
  }
  // The next objects take the freed slots; the old handles must not reach them.
  const Handle dc2 = CreateCompatibleDC(0);
  const Handle bitmap2 = CreateCompatibleBitmap(0, 1, 1);
  const Handle brush2 = CreateSolidBrush(0);
  // Each old handle is compared with all three new ones, since a freed slot may go to an object of
  // another kind: the old context's number must not come back as a bitmap either.
  for (const Handle stale : {dc, bitmap, brush}) {
    EXPECT_NE(stale, dc2);
    EXPECT_NE(stale, bitmap2);
    EXPECT_NE(stale, brush2);
    ExpectEveryCallRefuses(stale, 0, "reused handle " + std::to_string(stale));
  }
  // These deletes succeed only if none of the stale calls above, DeleteObject and DeleteDC among
  // them, reached the new objects.
  EXPECT_NE(DeleteObject(brush2), 0);
  EXPECT_NE(DeleteObject(bitmap2), 0);
  EXPECT_NE(DeleteDC(dc2), 0);
}

TEST_F(RasterTest, ADayOfBrushesReusesTheSameFewSlots) {
  const Handle first = CreateSolidBrush(0);
  DeleteObject(first);
  // Measured after one brush has come and gone, so the slot the loop needs is already part of the
  // size.
  const std::size_t size = raster::testing::TableSize();
  Handle previous = first;
  for (int i = 0; i < 200000; ++i) {
    const Handle brush = CreateSolidBrush(0);
    // ASSERT ends the test at the first bad pass; EXPECT could print the same failure 200000
    // times.
    ASSERT_NE(brush, 0) << "creation " << i;
    ASSERT_NE(brush, previous) << "creation " << i << " got the handle just freed";
    // Tried while the new brush is alive, when a slot looked up without regard to its earlier use
    // would let the old handle delete the new brush. In the first pass the old handle is the one
    // freed before the loop.
    ASSERT_EQ(DeleteObject(previous), 0) << "creation " << i << ": freed handle accepted";
    DeleteObject(brush);
    previous = brush;
  }
  EXPECT_EQ(raster::testing::TableSize(), size);
}

// --- Bitmaps -----------------------------------------------------------------------------

TEST_F(RasterTest, ANewBitmapHasTheSizeAskedForAndIsBlack) {
  Canvas canvas(5, 3);
  const Surface& s = canvas.surface();
  EXPECT_EQ(s.width, 5);
  EXPECT_EQ(s.height, 3);
  // Ink checks for 0 before it checks for the ink, so black shows as '.' even when the ink is 0,
  // and any other value would show as '?'.
  EXPECT_EQ(Ink(s, 0), (std::vector<std::string>{".....", ".....", "....."}));
}

TEST_F(RasterTest, ABitmapCanBeMadeForTheScreenAMemoryContextOrABoundContext) {
  auto surface = MakeSurface(2, 2);
  const Handle bound = BindSurfaceContext(surface);
  const Handle memory = CreateCompatibleDC(0);
  for (const Handle hdc : {0, memory, bound}) {
    const Handle bitmap = CreateCompatibleBitmap(hdc, 3, 4);
    EXPECT_NE(bitmap, 0) << "compatible with " << hdc;
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  // A bound context ends through this call, not DeleteDC. It is not in the live counts, so
  // TearDown would not notice one left behind.
  ReleaseSurfaceContext(bound);
}

TEST_F(RasterTest, ABitmapOfNoSizeOrTooLargeIsNotMade) {
  // Each side has to be checked by itself, as well as the product: -2 x -2 gives a
  // harmless-looking 4, and 65536 x 65536 is 2^32, which wraps to 0 in 32 bits. The last pair is
  // 268,451,840 pixels, one column of 16384 more than 2^28.
  const struct {
    Long width, height;
  } sizes[] = {{0, 1},
               {1, 0},
               {-1, 5},
               {5, -1},
               {kMin, kMin},
               {-2, -2},
               {1 << 20, 1 << 20},
               {65536, 65536},
               {kMax, kMax},
               {kMax, 1},
               {1, kMax},
               {(1 << 14) + 1, 1 << 14}};
  for (const auto& s : sizes) {
    EXPECT_EQ(CreateCompatibleBitmap(0, s.width, s.height), 0) << s.width << " x " << s.height;
  }
  // A refused size must not leave a counted bitmap behind either.
  EXPECT_EQ(LiveObjects(Kind::kBitmap), 0);
}

// --- Selection and deletion ----------------------------------------------------------------

TEST_F(RasterTest, AMemoryContextStartsWithTheSharedOneByOneBitmap) {
  const Handle a = CreateCompatibleDC(0);
  const Handle b = CreateCompatibleDC(0);
  ASSERT_NE(SurfaceOf(a), nullptr);
  EXPECT_EQ(SurfaceOf(a)->width, 1);
  EXPECT_EQ(SurfaceOf(a)->height, 1);
  // The same address, not just equal sizes: both contexts look at one surface.
  EXPECT_EQ(SurfaceOf(a), SurfaceOf(b));
  EXPECT_EQ(LiveObjects(Kind::kBitmap), 0) << "the default bitmap is not counted";

  const Handle bitmap = CreateCompatibleBitmap(0, 2, 2);
  const Handle stock_a = SelectObject(a, bitmap);
  const Handle stock_b = SelectObject(b, stock_a);  // shared: it may sit in both at once
  EXPECT_NE(stock_a, 0);
  EXPECT_EQ(stock_b, stock_a);
  EXPECT_NE(DeleteObject(stock_a), 0) << "deleting the default bitmap reports success";
  // Selecting the default again also takes the 2 x 2 bitmap out of the context, which the
  // DeleteObject that follows depends on.
  EXPECT_EQ(SelectObject(a, stock_a), bitmap) << "and leaves it in use";
  DeleteObject(bitmap);
  DeleteDC(a);
  DeleteDC(b);
}

TEST_F(RasterTest, SelectObjectReturnsTheBitmapItDisplaced) {
  const Handle dc = CreateCompatibleDC(0);
  const Handle one = CreateCompatibleBitmap(0, 1, 1);
  const Handle two = CreateCompatibleBitmap(0, 2, 2);
  const Handle stock = SelectObject(dc, one);
  EXPECT_NE(stock, 0);
  // A bitmap already in this context is not refused; it counts as displacing itself. Only
  // selection into a different context fails.
  EXPECT_EQ(SelectObject(dc, one), one) << "selecting it again";
  EXPECT_EQ(SelectObject(dc, two), one);
  EXPECT_EQ(SurfaceOf(dc)->width, 2) << "drawing goes to the selected bitmap";
  EXPECT_NE(DeleteObject(one), 0) << "a displaced bitmap is free to delete";
  // Restoring the default bitmap returns the last one selected, which leaves it free to be
  // deleted.
  EXPECT_EQ(SelectObject(dc, stock), two);
  DeleteObject(two);
  DeleteDC(dc);
}

TEST_F(RasterTest, SelectObjectReturnsTheBrushItDisplaced) {
  const Handle dc = CreateCompatibleDC(0);
  // Colours are 0x00BBGGRR, so the low byte is red and the high one blue.
  const Handle red = CreateSolidBrush(0x0000FF);
  const Handle blue = CreateSolidBrush(0xFF0000);
  // The kind of the handle decides which slot of the context changes: a brush displaces a brush
  // and leaves the bitmap alone.
  const Handle stock = SelectObject(dc, red);
  EXPECT_NE(stock, 0) << "a memory context starts with the default brush";
  EXPECT_NE(stock, red);
  EXPECT_EQ(SelectObject(dc, blue), red);
  EXPECT_EQ(SelectObject(dc, stock), blue);
  EXPECT_NE(DeleteObject(stock), 0) << "the default brush cannot be deleted but says it was";
  DeleteObject(red);
  DeleteObject(blue);
  DeleteDC(dc);
}

TEST_F(RasterTest, ASelectedObjectCannotBeDeletedUntilItIsDisplaced) {
  const Handle dc = CreateCompatibleDC(0);
  const Handle bitmap = CreateCompatibleBitmap(0, 2, 1);
  const Handle brush = CreateSolidBrush(-1);
  const Handle stock_bitmap = SelectObject(dc, bitmap);
  const Handle stock_brush = SelectObject(dc, brush);

  // A refused delete must change nothing: the counts stay at 1 and the bitmap can still be drawn
  // on.
  EXPECT_EQ(DeleteObject(bitmap), 0);
  EXPECT_EQ(DeleteObject(brush), 0);
  EXPECT_EQ(LiveObjects(Kind::kBitmap), 1);
  EXPECT_EQ(LiveObjects(Kind::kBrush), 1);
  // SetPixel returns the colour it stored, cut to 24 bits. Passing -1 therefore gives 0x00FFFFFF,
  // which cannot be confused with the -1 that reports failure.
  EXPECT_EQ(SetPixel(dc, 1, 0, -1), 0x00FFFFFF) << "the bitmap is still there to draw on";
  EXPECT_EQ(SurfaceOf(dc)->at(1, 0), 0x00FFFFFFu);

  // Bitmap and brush are displaced separately, each by the default of its own kind, before either
  // can be deleted.
  SelectObject(dc, stock_bitmap);
  SelectObject(dc, stock_brush);
  EXPECT_NE(DeleteObject(bitmap), 0);
  EXPECT_NE(DeleteObject(brush), 0);
  DeleteDC(dc);
}

TEST_F(RasterTest, ABitmapSitsInOnlyOneContextAtATime) {
  const Handle first = CreateCompatibleDC(0);
  const Handle second = CreateCompatibleDC(0);
  const Handle bitmap = CreateCompatibleBitmap(0, 3, 3);
  const Handle stock = SelectObject(first, bitmap);
  // The refusal is a 0, not a move: the first context keeps the bitmap and the second keeps its
  // default.
  EXPECT_EQ(SelectObject(second, bitmap), 0);
  EXPECT_EQ(SurfaceOf(second)->width, 1) << "the second context keeps its own bitmap";

  SelectObject(first, stock);
  // The handle displaced from the second context equals the one displaced from the first, because
  // both started with the shared default.
  EXPECT_EQ(SelectObject(second, bitmap), stock) << "once displaced it can move";
  SelectObject(second, stock);
  DeleteObject(bitmap);
  DeleteDC(first);
  DeleteDC(second);
}

TEST_F(RasterTest, DeleteDCFreesTheContextAndLetsGoOfItsBitmapAndBrush) {
  const Handle dc = CreateCompatibleDC(0);
  const Handle bitmap = CreateCompatibleBitmap(0, 2, 2);
  const Handle brush = CreateSolidBrush(0);
  // Both objects are left selected on purpose, so that DeleteDC has something to let go of.
  SelectObject(dc, bitmap);
  SelectObject(dc, brush);
  EXPECT_NE(DeleteDC(dc), 0);
  EXPECT_EQ(LiveObjects(Kind::kContext), 0);
  EXPECT_EQ(LiveObjects(Kind::kBitmap), 1) << "the bitmap is released, not deleted";

  const Handle other = CreateCompatibleDC(0);
  EXPECT_NE(SelectObject(other, bitmap), 0) << "it can be selected again";
  SelectObject(other, SelectObject(other, bitmap));
  // The bitmap is still selected here, so it is this DeleteDC that lets go of it and allows the
  // DeleteObject below.
  DeleteDC(other);
  EXPECT_NE(DeleteObject(bitmap), 0);
  EXPECT_NE(DeleteObject(brush), 0);
}

// --- Host-bound contexts -------------------------------------------------------------------

TEST_F(RasterTest, DrawingIntoABoundContextLandsInTheHostsSurfaceAndBumpsItsVersion) {
  // The fill is neither black nor a letter's value, so a pixel the writes below miss would show as
  // '?'.
  auto surface = MakeSurface(4, 3, 0x00112233);
  ASSERT_NE(surface, nullptr);
  // Taken after the surface is made and before the bind, so the comparison below isolates what
  // binding adds to the total.
  const int live = LiveObjects();
  const Handle dc = BindSurfaceContext(surface);
  ASSERT_NE(dc, 0);
  EXPECT_EQ(SurfaceOf(dc), surface.get());
  EXPECT_EQ(LiveObjects(), live) << "a bound context is not counted";

  Canvas frame(2, 2, dc);
  PaintLetters(frame.dc, {"ab", "cd"});
  const Handle brush = CreateSolidBrush(0);
  std::uint64_t version = surface->version;
  // The order matters for the picture checked below. The fill blackens all 4 x 3 pixels, SetPixel
  // then puts 'e' (5) in the bottom right corner, and the copy places the 2 x 2 letters at columns
  // 1 and 2 of rows 1 and 2, just beside it.
  const struct {
    const char* call;
    std::function<void()> draw;
  } writes[] = {
      {"FillRect",
       [&] {
         FillRect(dc, RECT{0, 0, 4, 3}, brush);
       }},
      {"SetPixel", [&] { SetPixel(dc, 3, 2, ToColorRef(5)); }},
      {"BitBlt", [&] { BitBlt(dc, 1, 1, 2, 2, frame.dc, 0, 0, SRCCOPY); }},
  };
  for (const auto& w : writes) {
    w.draw();
    // Only growth is required, not a step of one, so a call may raise the version by more.
    EXPECT_GT(surface->version, version) << w.call << " did not bump the version";
    version = surface->version;
  }
  EXPECT_EQ(Letters(*surface), (std::vector<std::string>{"....", ".ab.", ".cde"}));

  // Nothing written, nothing to show.
  FillRect(dc, RECT{4, 0, 9, 9}, brush);
  // Each of the three calls misses the surface in its own way: the fill starts at column 4, one
  // past the last, this pixel lies left of column 0, and the copy lands wholly beyond the bottom
  // right corner.
  SetPixel(dc, -1, 0, 0);
  BitBlt(dc, 9, 9, 2, 2, frame.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(surface->version, version) << "a write clipped away bumped the version";

  DeleteObject(brush);
  // The frame was made compatible with this context but outlives it: its destructor runs at the
  // end of the scope and uses only its own objects.
  ReleaseSurfaceContext(dc);
}

TEST_F(RasterTest, ABoundContextCannotBeDeletedNorTakeABitmap) {
  auto surface = MakeSurface(2, 1);
  const Handle dc = BindSurfaceContext(surface);
  const Handle bitmap = CreateCompatibleBitmap(dc, 2, 1);
  EXPECT_EQ(DeleteDC(dc), 0);
  // The bitmap is of the right kind and in no other context, so the refusal is due to the bound
  // context alone.
  EXPECT_EQ(SelectObject(dc, bitmap), 0);
  EXPECT_EQ(SurfaceOf(dc), surface.get());
  EXPECT_EQ(SetPixel(dc, 1, 0, -1), 0x00FFFFFF) << "it still draws";
  EXPECT_EQ(surface->at(1, 0), 0x00FFFFFFu);
  EXPECT_NE(DeleteObject(bitmap), 0) << "the refused bitmap is not held";
  ReleaseSurfaceContext(dc);
  EXPECT_EQ(SurfaceOf(dc), nullptr) << "released, the handle is stale";
  // A successful call would return the colour, 0, so -1 shows that the stale handle was refused.
  EXPECT_EQ(SetPixel(dc, 0, 0, 0), -1);
}

TEST_F(RasterTest, RebindingMovesTheDrawingToTheNewSurface) {
  auto small = MakeSurface(2, 1);
  auto large = MakeSurface(5, 1);
  const Handle dc = BindSurfaceContext(small);
  RebindSurfaceContext(dc, large);
  EXPECT_EQ(SurfaceOf(dc), large.get());
  // Column 4 exists only in the large surface; column 0 exists in both, so the pixel there shows
  // that the small one no longer receives anything.
  SetPixel(dc, 4, 0, -1);
  SetPixel(dc, 0, 0, -1);
  EXPECT_EQ(Ink(*large, 0x00FFFFFF), (std::vector<std::string>{"#...#"}));
  EXPECT_EQ(Ink(*small, 0x00FFFFFF), (std::vector<std::string>{".."}));

  RebindSurfaceContext(dc, nullptr);  // a control of no size
  EXPECT_EQ(SurfaceOf(dc), nullptr);
  // Without a surface SetPixel has no colour to return and gives -1, while FillRect below still
  // reports success. The handle itself stays bound and must be released at the end.
  EXPECT_EQ(SetPixel(dc, 0, 0, 0), -1);
  const Handle brush = CreateSolidBrush(0);
  EXPECT_NE(FillRect(dc, RECT{0, 0, 5, 1}, brush), 0) << "nothing to draw on is no failure";
  DeleteObject(brush);
  ReleaseSurfaceContext(dc);
}

TEST_F(RasterTest, BindingCallsIgnoreHandlesThatAreNotBoundContexts) {
  const Handle memory = CreateCompatibleDC(0);
  const Surface* own = SurfaceOf(memory);
  auto surface = MakeSurface(3, 3);
  // Had this taken effect, SurfaceOf would give the 3 x 3 surface in place of the context's own.
  RebindSurfaceContext(memory, surface);
  EXPECT_EQ(SurfaceOf(memory), own);
  ReleaseSurfaceContext(memory);
  EXPECT_EQ(LiveObjects(Kind::kContext), 1) << "Release freed a memory context";
  DeleteDC(memory);
  // Nothing is expected of these three calls beyond returning; the counts in TearDown confirm that
  // no counted object was lost.
  RebindSurfaceContext(0, surface);
  ReleaseSurfaceContext(0);
  ReleaseSurfaceContext(-7);
}

TEST_F(RasterTest, MakeSurfaceFillsAndRefusesImpossibleSizes) {
  auto s = MakeSurface(3, 2, 0x00ABCDEF);
  ASSERT_NE(s, nullptr);
  // Comparing the whole vector also fixes the layout: 3 x 2 gives exactly 6 pixels, with no
  // padding between rows.
  EXPECT_EQ(s->pixels, std::vector<Pixel>(6, 0x00ABCDEF));
  // An impossible size gives a null pointer, not an empty surface, so callers have to check the
  // result.
  EXPECT_EQ(MakeSurface(0, 2), nullptr);
  EXPECT_EQ(MakeSurface(2, -1), nullptr);
  EXPECT_EQ(MakeSurface(kMax, kMax), nullptr);
}

// --- A whole show, tick and clear, as the control makes them ---------------------------------

TEST_F(RasterTest, TheControlsShowTickAndClearLeaveTheFrameInTheControlAndNothingBehind) {
  // White at first, so that in the picture below '?' marks what the tick did not touch.
  auto control = MakeSurface(8, 6, 0x00FFFFFF);
  const Handle hdc = BindSurfaceContext(control);

  // Show
  const Handle mem = CreateCompatibleDC(hdc);
  const Handle bitmap = CreateCompatibleBitmap(hdc, 8, 6);
  const Handle old = SelectObject(mem, bitmap);
  ASSERT_NE(mem, 0);
  ASSERT_NE(bitmap, 0);
  ASSERT_NE(old, 0);

  // Tick: clear all but the last four columns and rows, draw a segment, copy inside the frame
  const Handle back = CreateSolidBrush(0x0000FF);
  RECT r;
  SetRect(r, 0, 0, 4, 2);
  FillRect(mem, r, back);
  // FillRect takes the brush as an argument and never selects it, so it can be deleted straight
  // after the fill.
  DeleteObject(back);
  const Handle black = CreateSolidBrush(0);
  // Right and bottom are exclusive: this covers columns 1 and 2 of row 0. With the pixel at (0, 0)
  // set to black as well, the first row of the frame becomes "...#" and the second stays "####".
  SetRect(r, 1, 0, 3, 1);
  FillRect(mem, r, black);
  DeleteObject(black);
  SetPixel(mem, 0, 0, 0);
  // Copies 4 x 2 pixels from the frame's top left corner to (2, 2) in the control. The rest of the
  // 8 x 6 frame, which was never painted, stays out of it.
  BitBlt(hdc, 2, 2, 8 - 4, 6 - 4, mem, 0, 0, SRCCOPY);
  // The brush colour 0x0000FF is red in 0x00BBGGRR order and is stored as the pixel 0x00FF0000.
  EXPECT_EQ(Ink(*control, 0x00FF0000),
            (std::vector<std::string>{"????????", "????????", "??...#??", "??####??", "????????",
                                      "????????"}));

  // Clear
  const Handle displaced = SelectObject(mem, old);
  EXPECT_EQ(displaced, bitmap);
  EXPECT_NE(DeleteObject(displaced), 0);
  EXPECT_NE(DeleteDC(mem), 0);
  ReleaseSurfaceContext(hdc);
}

// --- The failure seam --------------------------------------------------------------------

TEST_F(RasterTest, FailNextCreationsFailsJustThatManyOfJustThatKind) {
  const struct {
    Kind kind;
    const char* name;
    std::function<Handle()> create;
  } kinds[] = {
      {Kind::kContext, "context", [] { return CreateCompatibleDC(0); }},
      {Kind::kBitmap, "bitmap", [] { return CreateCompatibleBitmap(0, 1, 1); }},
      {Kind::kBrush, "brush", [] { return CreateSolidBrush(0); }},
  };
  // DeleteObject refuses contexts, so each kind has to be freed by its own call.
  const auto release = [](Kind k, Handle h) {
    return k == Kind::kContext ? DeleteDC(h) : DeleteObject(h);
  };
  for (const auto& failing : kinds) {
    raster::testing::FailNextCreations(failing.kind, 2);
    // The other kinds are created while both failures are still pending, which shows that they
    // neither fail nor use one up.
    for (const auto& other : kinds) {
      if (other.kind == failing.kind) continue;
      const Handle h = other.create();
      EXPECT_NE(h, 0) << "failing " << failing.name << "s also failed a " << other.name;
      release(other.kind, h);
    }
    EXPECT_EQ(failing.create(), 0) << "first " << failing.name;
    EXPECT_EQ(failing.create(), 0) << "second " << failing.name;
    // The two calls above used up both failures, so this one succeeds and nothing is pending when
    // the loop moves on to the next kind.
    const Handle third = failing.create();
    EXPECT_NE(third, 0) << "third " << failing.name;
    release(failing.kind, third);
  }
}

TEST_F(RasterTest, ResetFailuresDropsPendingFailures) {
  raster::testing::FailNextCreations(Kind::kBrush, 5);
  // Without this call the creation below would use the first of the five pending failures and
  // return 0.
  raster::testing::ResetFailures();
  const Handle brush = CreateSolidBrush(0);
  EXPECT_NE(brush, 0);
  DeleteObject(brush);
}

TEST_F(RasterTest, TheFailureSeamLeavesHostBoundContextsAlone) {
  raster::testing::FailNextCreations(Kind::kContext, 1);
  const Handle bound = BindSurfaceContext(MakeSurface(1, 1));
  EXPECT_NE(bound, 0);
  ReleaseSurfaceContext(bound);
  // This creation uses up the one pending failure. It returns 0, so there is nothing to free.
  EXPECT_EQ(CreateCompatibleDC(0), 0) << "the pending failure is still there";
}

// --- System colours ------------------------------------------------------------------------

TEST_F(RasterTest, SystemColoursStartAtTheDesktopDefaultsAndCanBeChanged) {
  EXPECT_EQ(SystemColor(15), 0x00F0F0F0);
  EXPECT_EQ(SystemColor(5), 0x00FFFFFF);
  EXPECT_EQ(SystemColor(8), 0x00000000);
  // An index outside the table gives -1, on either side of the range. The loop below shows that no
  // entry can be mistaken for it, since the top byte of each is clear.
  EXPECT_EQ(SystemColor(-1), -1);
  EXPECT_EQ(SystemColor(kSystemColorCount), -1);
  for (int i = 0; i < kSystemColorCount; ++i) {
    EXPECT_EQ(SystemColor(i) & static_cast<ColorRef>(0xFF000000u), 0) << "index " << i;
  }
  // Sets the top byte on purpose: 0xFF336699 must be read back as 0x00336699.
  SetSystemColor(15, static_cast<ColorRef>(0xFF336699u));
  EXPECT_EQ(SystemColor(15), 0x00336699) << "only the low 24 bits are kept";
  // The first index past the end. A write there must not reach any entry.
  SetSystemColor(kSystemColorCount, 0);  // ignored
  // TearDown resets the colours as well; calling it here lets the test see the default come back.
  ResetSystemColors();
  EXPECT_EQ(SystemColor(15), 0x00F0F0F0);
}

}  // namespace
}  // namespace orv::raster::test
