// The X11 backend's pure parts: pixels in the server's formats, the DPI it reads, the click
// count, and the clock-step timer's handling of a cancelled read.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/backends/posix/clock_step.h"
#include "platform/backends/posix/clicks.h"
#include "platform/backends/x11/dpi.h"
#include "platform/backends/x11/format.h"

namespace orv::backends::x11 {
namespace {

// Builds a visual from just its class and channel masks, leaving the other fields zero. The id is
// fixed at 0x21 because the failure test looks for that number in the error text.
xcb_visualtype_t Visual(std::uint8_t visual_class, std::uint32_t r, std::uint32_t g,
                        std::uint32_t b) {
  xcb_visualtype_t v{};
  v.visual_id = 0x21;
  v._class = visual_class;
  v.red_mask = r;
  v.green_mask = g;
  v.blue_mask = b;
  return v;
}

// One pixel, as 0xRRGGBB, and the bytes it must become, in memory order.
struct ConvertCase {
  const char* name;
  std::uint8_t depth, bpp;
  bool msb_first;
  raster::Pixel pixel;
  std::vector<std::uint8_t> bytes;
};

// In 5-6-5, 0x80B8FF keeps the top bits of each channel: 0x10 << 11, 0x2E << 5 and 0x1F make
// 0x85DF, stored as DF 85 when the low byte goes first. In 10-10-10 a channel gains two low bits
// equal to its top two, so 0x80 becomes 0x202, and the word is 0x202B8BFF.
TEST(X11Format, ConvertsToEachSupportedLayout) {
  const ConvertCase cases[] = {
      {"24-bit, LSB first", 24, 32, false, 0x80B8FF, {0xFF, 0xB8, 0x80, 0x00}},
      {"24-bit, MSB first", 24, 32, true, 0x80B8FF, {0x00, 0x80, 0xB8, 0xFF}},
      {"32-bit: opaque", 32, 32, false, 0x123456, {0x56, 0x34, 0x12, 0xFF}},
      // 0x80B8FF -> r 10000 g 101110 b 11111
      {"16-bit 5-6-5, LSB first", 16, 16, false, 0x80B8FF, {0xDF, 0x85}},
      {"16-bit 5-6-5, MSB first", 16, 16, true, 0x80B8FF, {0x85, 0xDF}},
      // Deep colour, 10-10-10: 80 B8 FF -> 202 2E2 3FF, 0xFF full scale.
      {"30-bit 10-10-10, LSB first", 30, 32, false, 0x80B8FF, {0xFF, 0x8B, 0x2B, 0x20}},
      {"30-bit 10-10-10, MSB first", 30, 32, true, 0x80B8FF, {0x20, 0x2B, 0x8B, 0xFF}},
      {"30-bit 10-10-10, full scale and none", 30, 32, false, 0xFF00FF, {0xFF, 0x03, 0xF0, 0x3F}},
  };
  for (const auto& c : cases) {
    // The masks follow from the size: 16 bits a pixel takes 5-6-5, depth 30 takes ten bits a
    // channel, and the rest take eight. Depth 32 shares the eight-bit masks, so its top byte
    // belongs to no channel, yet it must come out as 0xFF.
    const auto v = c.bpp == 16     ? Visual(XCB_VISUAL_CLASS_TRUE_COLOR, 0xF800, 0x07E0, 0x001F)
                   : c.depth == 30 ? Visual(XCB_VISUAL_CLASS_TRUE_COLOR, 0x3FF00000, 0xFFC00, 0x3FF)
                                   : Visual(XCB_VISUAL_CLASS_TRUE_COLOR, 0xFF0000, 0xFF00, 0xFF);
    const PixelFormat f = FormatOf(v, c.depth, c.bpp, 32, c.msb_first);
    // One byte more than the pixel needs, filled with a marker, so that a write past the end
    // shows.
    std::vector<std::uint8_t> out(c.bytes.size() + 1, 0xAA);
    f.Convert(&c.pixel, 1, out.data());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end() - 1), c.bytes) << c.name;
    EXPECT_EQ(out.back(), 0xAA) << c.name << ": wrote past the pixel";
  }
}

TEST(X11Format, RowsArePaddedToTheScanlineUnit) {
  const auto v = Visual(XCB_VISUAL_CLASS_TRUE_COLOR, 0xF800, 0x07E0, 0x001F);
  EXPECT_EQ(FormatOf(v, 16, 16, 32, false).RowBytes(265), 532u);  // 530 bytes, padded to 4
  const auto v24 = Visual(XCB_VISUAL_CLASS_TRUE_COLOR, 0xFF0000, 0xFF00, 0xFF);
  // 265 pixels of four bytes are 1060, already a multiple of four, so no padding is added.
  EXPECT_EQ(FormatOf(v24, 24, 32, 32, false).RowBytes(265), 1060u);
}

// The cases cover a wrong class, depth, pixel size and channel order. DirectColor is refused even
// with the masks that TrueColor is accepted with.
TEST(X11Format, OtherVisualsFailNamingThemselves) {
  struct Case {
    xcb_visualtype_t visual;
    std::uint8_t depth, bpp;
    const char* says;
  } const cases[] = {
      {Visual(XCB_VISUAL_CLASS_PSEUDO_COLOR, 0, 0, 0), 8, 8, "PseudoColor, depth 8"},
      {Visual(XCB_VISUAL_CLASS_TRUE_COLOR, 0x7C00, 0x03E0, 0x001F), 15, 16, "TrueColor, depth 15"},
      {Visual(XCB_VISUAL_CLASS_TRUE_COLOR, 0xFF0000, 0xFF00, 0xFF), 24, 24, "24 bits a pixel"},
      {Visual(XCB_VISUAL_CLASS_TRUE_COLOR, 0xFF, 0xFF00, 0xFF0000), 24, 32, "masks 0000ff"},
      {Visual(XCB_VISUAL_CLASS_DIRECT_COLOR, 0xFF0000, 0xFF00, 0xFF), 24, 32, "DirectColor"},
  };
  for (const auto& c : cases) {
    try {
      FormatOf(c.visual, c.depth, c.bpp, 32, false);
      // Reached only when FormatOf returns instead of throwing.
      ADD_FAILURE() << c.says << ": accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::strstr(e.what(), c.says), nullptr) << e.what();
      EXPECT_NE(std::strstr(e.what(), "visual 0x21"), nullptr) << e.what();
    }
  }
}

// A value that is not wholly a number, or is below 24, counts as no setting at all: 23.5 gives
// nothing and 24 is taken. Between two matching entries, the one that names Xft beats the bare
// wildcard.
TEST(X11Dpi, XftDpiIsReadFromTheResourceString) {
  struct Case {
    const char* resources;
    std::optional<float> dpi;
  } const cases[] = {
      {"Xft.dpi:\t120\n", 120.0f},
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144.0f},
      {"Xft.dpi: 96.5", 96.5f},  // no final newline
      {"Xft.dpi:\t120\r\n", 120.0f},
      {"", std::nullopt},
      {"Xft.dpix:\t120\n", std::nullopt},
      {"! a comment\nXft.dpi:\t132\n", 132.0f},
      // X's matching rules: wildcards, and the tighter entry wins whatever the order.
      {"*dpi:\t120\n", 120.0f},
      {"Xft*dpi:\t144\n", 144.0f},
      {"?.dpi:\t168\n", 168.0f},
      {"*dpi:\t96\nXft.dpi:\t144\n", 144.0f},
      {"Xft.dpi:\t144\n*dpi:\t96\n", 144.0f},
      {"Xft*dpi:\t120\n*dpi:\t96\n", 120.0f},
      {"Xterm*dpi:\t120\n", std::nullopt},
      {"Xft.dpi:\n", std::nullopt},
      {"Xft.dpi:\t120abc\n", std::nullopt},
      {"Xft.dpi:\t-120\n", std::nullopt},
      {"Xft.dpi:\t0\n", std::nullopt},
      {"Xft.dpi:\t1\n", std::nullopt},  // below any display's: a line cut short, say
      {"Xft.dpi:\t23.5\n", std::nullopt},
      {"Xft.dpi:\t24\n", 24.0f},
      {"Xft.dpi:\tnan\n", std::nullopt},
      {"Xft.dpi:\t120\nXft.dpi:\t144\n", 144.0f},  // the last one wins, as xrdb merges
  };
  for (const auto& c : cases) EXPECT_EQ(XftDpi(c.resources), c.dpi) << c.resources;
}

TEST(X11Dpi, MillimetresAndTwips) {
  // 1024 pixels over 271 mm is 1024 * 25.4 / 271, about 95.98 dots an inch.
  EXPECT_NEAR(*DpiFromMillimetres(1024, 271), 95.97f, 0.01f);
  EXPECT_EQ(DpiFromMillimetres(1024, 0), std::nullopt);
  // An inch is 1440 twips, and the quotient is rounded to a whole number: 1440 / 95.97 gives 15
  // and 1440 / 120.2 gives 12. Below 24 DPI the answer falls back to 15, while 24 itself gives
  // 1440 / 24 = 60.
  EXPECT_EQ(host::TwipsPerPixelAt(95.97f), 15.0f);
  EXPECT_EQ(host::TwipsPerPixelAt(120.2f), 12.0f);
  EXPECT_EQ(host::TwipsPerPixelAt(0.0f), 15.0f);
  EXPECT_EQ(host::TwipsPerPixelAt(1.0f), 15.0f);
  EXPECT_EQ(host::TwipsPerPixelAt(23.0f), 15.0f);
  EXPECT_EQ(host::TwipsPerPixelAt(24.0f), 60.0f);
}

// A second press counts as a double click up to and including 500 ms and 4 pixels, measured on
// each axis separately: (14, 6) after (10, 10) passes, (15, 10) does not. A double click ends the
// run, so a third press starts again at 1.
TEST(X11Clicks, DoubleClicksFollowTimeDistanceAndButton) {
  using B = host::MouseButton;
  struct Press {
    B button;
    std::int32_t x, y;
    // Unsigned, so the difference survives the wrap: 0x10 - 0xFFFFFF00 is 0x110, or 272 ms, well
    // inside the limit.
    std::uint32_t time;
    int clicks;
  };
  struct Case {
    const char* name;
    std::vector<Press> presses;
  } const cases[] = {
      {"two quick presses", {{B::kLeft, 10, 10, 1000, 1}, {B::kLeft, 10, 10, 1200, 2}}},
      {"at the limits", {{B::kLeft, 10, 10, 1000, 1}, {B::kLeft, 14, 6, 1500, 2}}},
      {"too slow", {{B::kLeft, 10, 10, 1000, 1}, {B::kLeft, 10, 10, 1501, 1}}},
      {"too far", {{B::kLeft, 10, 10, 1000, 1}, {B::kLeft, 15, 10, 1100, 1}}},
      {"another button", {{B::kLeft, 10, 10, 1000, 1}, {B::kRight, 10, 10, 1100, 1}}},
      {"three presses: a double click, then a click",
       {{B::kLeft, 10, 10, 1000, 1}, {B::kLeft, 10, 10, 1100, 2}, {B::kLeft, 10, 10, 1200, 1},
        {B::kLeft, 10, 10, 1300, 2}}},
      {"across the server clock's wrap",
       {{B::kLeft, 1, 1, 0xFFFFFF00u, 1}, {B::kLeft, 1, 1, 0x00000010u, 2}}},
  };
  for (const auto& c : cases) {
    // A fresh counter for each case, since it remembers the previous press.
    posix::ClickCounter counter;
    for (std::size_t i = 0; i < c.presses.size(); ++i) {
      const Press& p = c.presses[i];
      EXPECT_EQ(counter.Press(p.button, p.x, p.y, p.time), p.clicks) << c.name << ", press " << i;
    }
  }
}

// The timer's fd as the kernel would report it, and how often the watch re-arms it.
int g_settimes = 0;
// The error the next reads fail with; a test sets it before calling Stepped.
int g_read_errno = 0;
ssize_t FakeRead(int, void*, size_t) {
  errno = g_read_errno;
  return -1;
}
// Runs on each arming, the constructor's included. Without the cancel-on-set flag the kernel would
// not fail the read when the wall clock is set, and no step would be seen.
int FakeSettime(int, int flags, const itimerspec* value, itimerspec*) {
  EXPECT_EQ(flags, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET);
  EXPECT_GT(value->it_value.tv_sec, 4'000'000'000);  // far beyond any clock here
  ++g_settimes;
  return 0;
}

// An empty read (EAGAIN) is no step and leaves the timer alone; each cancelled one is a step and
// arms it once more.
TEST(ClockStep, ACancelledReadIsAStepAndRearms) {
  g_settimes = 0;
  // A duplicate, so that the watch has a descriptor of its own and standard input is left as it
  // was.
  posix::ClockStepWatch watch(dup(0), {FakeRead, FakeSettime});
  EXPECT_EQ(g_settimes, 1);
  g_read_errno = EAGAIN;
  EXPECT_FALSE(watch.Stepped());
  EXPECT_EQ(g_settimes, 1);
  g_read_errno = ECANCELED;
  EXPECT_TRUE(watch.Stepped());
  EXPECT_EQ(g_settimes, 2);
  EXPECT_TRUE(watch.Stepped());
  EXPECT_EQ(g_settimes, 3);
}

TEST(ClockStep, TheRealTimerIsArmedAndQuiet) {
  posix::ClockStepWatch watch;
  ASSERT_GE(watch.fd(), 0);
  itimerspec now{};
  // Reports the time left until expiry, which is zero for a disarmed timer.
  ASSERT_EQ(timerfd_gettime(watch.fd(), &now), 0);
  EXPECT_GT(now.it_value.tv_sec, 0);  // armed
  EXPECT_FALSE(watch.Stepped());      // nothing set the clock
}

}  // namespace
}  // namespace orv::backends::x11
