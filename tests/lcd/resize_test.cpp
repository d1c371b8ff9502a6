// Composition and resize, checked on the composed window: the control is always 33 pixels
// high, its two outline rings follow its edges, and a fault stops the resize before any value
// is handed on.

#include <cmath>
#include <string>

#include "platform/model/failure.h"
#include "tests/lcd/lcd_fixture.h"

namespace orv::lcd_test {
namespace {

class ResizeTest : public LcdTest {
 protected:
  // The stopped control as the window shows it: rings around BackColor.
  void ExpectBorderedOnTheWindow(int width, bool outlines = true) {
    EXPECT_EQ(site().width, width);
    EXPECT_EQ(site().height, 33);
    EXPECT_TRUE(SameImage(ControlOnWindow(),
                          Bordered(width, 33, outlines, Blank(width - 4, 29, kBack))));
    // Beyond the control's right and bottom edges lies the window's own background.
    const Surface& w = Window();
    for (int y = site().top; y < site().top + 33; ++y) {
      EXPECT_EQ(w.at(site().left + width, y), kFormBack) << "right of the control, row " << y;
    }
    for (int x = site().left; x < site().left + width; ++x) {
      EXPECT_EQ(w.at(x, site().top + 33), kFormBack) << "below the control, column " << x;
    }
  }

  void ExpectShapes(float w0, float h0, float w1, float h1) {
    const host::Shape& outer = Access::Shape(lcd(), 0);
    const host::Shape& inner = Access::Shape(lcd(), 1);
    EXPECT_EQ(outer.Width(), w0);
    EXPECT_EQ(outer.Height(), h0);
    EXPECT_EQ(inner.Width(), w1);
    EXPECT_EQ(inner.Height(), h1);
    EXPECT_EQ(inner.Left(), 1.0f) << "the inner ring starts one pixel in";
    EXPECT_EQ(inner.Top(), 1.0f);
  }
};

TEST_F(ResizeTest, AnInstanceOfTheDesignSizeEndsThirtyThreePixelsHigh) {
  Placement p;
  p.width = 2400;
  p.height = 600;  // 160 x 40 pixels
  Load(p);
  EXPECT_EQ(lcd().ScaleHeight(), 33.0f);
  EXPECT_EQ(lcd().Height(), 495.0f) << "twips";
  ExpectShapes(160, 33, 158, 31);
  ExpectBorderedOnTheWindow(160);
}

// The grey ring, the white ring and the interior neither overlap nor leave a gap.
TEST_F(ResizeTest, TheDemoSizedInstanceShowsItsTwoRingsAroundTheClockInterior) {
  Load();
  ExpectShapes(249, 33, 247, 31);
  ExpectBorderedOnTheWindow(249);
  const Surface c = ControlOnWindow();
  EXPECT_EQ(c.at(0, 0), kGrey);
  EXPECT_EQ(c.at(248, 32), kGrey);
  EXPECT_EQ(c.at(1, 1), kWhite);
  EXPECT_EQ(c.at(247, 31), kWhite);
  EXPECT_EQ(c.at(2, 2), kBack);
  EXPECT_EQ(c.at(246, 30), kBack);

  // Running, the clock fills exactly the interior.
  lcd().Show();
  TickShowing("88:88:88");
  const Surface clock = Frame(245, 29, Cells("88:88:88", {7, 25, 43, 49, 67, 85, 91, 109}));
  EXPECT_TRUE(SameImage(ControlOnWindow(), Bordered(249, 33, true, clock)));
  lcd().Clear();
}

struct ResizeCase {
  const char* name;
  int width_twips, height_twips;
  int width;  // pixels afterwards; the height is always 33
};
// Cases print as their names, which keeps test names short and the same in every build.
void PrintTo(const ResizeCase& c, std::ostream* os) { *os << c.name; }

class AResize : public ResizeTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(AResize, KeepsTheHeightAtThirtyThreeAndMovesTheOutlinesWithTheRightEdge) {
  const ResizeCase& c = GetParam();
  Load();
  host::testing::Resize(lcd(), static_cast<float>(c.width_twips), static_cast<float>(c.height_twips));
  EXPECT_EQ(lcd().Height(), 495.0f);
  const float w = static_cast<float>(c.width);
  ExpectShapes(w, 33, w - 2, 31);
  ExpectBorderedOnTheWindow(c.width);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, AResize,
    ::testing::Values(ResizeCase{"Wider", 4500, 495, 300}, ResizeCase{"Narrower", 1500, 495, 100},
                      ResizeCase{"OnePixelWider", 3750, 495, 250},
                      ResizeCase{"Taller", 3735, 900, 249}, ResizeCase{"Lower", 3735, 300, 249},
                      ResizeCase{"WiderAndLower", 4500, 150, 300}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ResizeTest, AtTwelveTwipsPerPixelTheHeightIs396TwipsAndStill33Pixels) {
  metrics_.twips_per_pixel_x = metrics_.twips_per_pixel_y = 12.0f;
  Load();  // 3735 twips: 311 pixels wide
  EXPECT_EQ(lcd().Height(), 396.0f);
  EXPECT_EQ(lcd().ScaleHeight(), 33.0f);
  ExpectShapes(311, 33, 309, 31);
  ExpectBorderedOnTheWindow(311);
}

TEST_F(ResizeTest, WithBorderStyleZeroBothRingsShowTheBackColor) {
  Load();
  lcd().SetBorderStyle(0);
  ExpectBorderedOnTheWindow(249, /*outlines=*/false);
  const Surface c = ControlOnWindow();
  EXPECT_EQ(c.at(0, 0), kBack) << "red 128, green 184, blue 0";
  EXPECT_EQ(c.at(1, 1), kBack);
}

// --- faults --------------------------------------------------------------------------------

// A resize that fails keeps whatever the host set before it; nothing computed is handed on.
TEST_F(ResizeTest, AFloatingPointFaultStopsTheResizeBeforeTheHeightIsSetAndTheHostReportsIt) {
  metrics_.twips_per_pixel_y = 3e38f;  // 33 times that overflows a single
  Placement p;
  p.height = 600;
  ::testing::internal::CaptureStderr();
  Load(p);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "orvanta: LCD1.UserControl_Resize: error 6: Overflow\n");
  EXPECT_EQ(lcd().Height(), 600.0f) << "the height was handed on";
  ExpectShapes(160, 40, 158, 38);  // as defined
}

TEST_F(ResizeTest, AFailingScreenMetricStopsTheResizeAndTheHostReportsItOnce) {
  Load();
  // The host reads the metric once to size the control, then the handler reads it.
  host::testing::FailMember(lcd(), "TwipsPerPixelY", 1, model::ErrorNumber::kInvalidProcedureCall, 1);
  ::testing::internal::CaptureStderr();
  host::testing::Resize(lcd(), 4500, 900);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "orvanta: LCD1.UserControl_Resize: error 5: TwipsPerPixelY failed (injected)\n");
  EXPECT_EQ(lcd().Height(), 900.0f) << "the handler set a height";
  EXPECT_EQ(site().height, 60);
  ExpectShapes(249, 33, 247, 31);  // as the last good resize left them
}

}  // namespace
}  // namespace orv::lcd_test
