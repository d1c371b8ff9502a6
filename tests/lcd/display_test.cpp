// What the control shows beyond the regional time text: Format in TimeZone, Text with the
// letters a seven-segment cell can show, Zoom against the zoom-1 picture, the colours, the
// blinking colon, and when the host next wakes the clock.

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "tests/lcd/lcd_fixture.h"

namespace orv::lcd_test {
namespace {

using host::WallClock;

// The instant in seconds since 1970, UTC, and milliseconds into its second.
WallClock::time_point At(long long epoch_seconds, int milliseconds = 0) {
  // The sum is in milliseconds and converts implicitly to the clock's own duration, so At(k190746,
  // 200) is 19:07:46.200 UTC.
  return WallClock::time_point(std::chrono::seconds(epoch_seconds) +
                               std::chrono::milliseconds(milliseconds));
}
constexpr long long k190746 = 1772910466;  // 2026-03-07 19:07:46 UTC, a Saturday
// With the July instant below, the same UTC hour in both halves of the year, so a zone with summer
// time must give two different local times.
constexpr long long kJanuaryNoon = 1768478400;  // 2026-01-15 12:00:00 UTC
constexpr long long kJulyNoon = 1784116800;     // 2026-07-15 12:00:00 UTC

// The segments of every character the control draws, as the display shows them (a top,
// b upper right, c lower right, d bottom, e lower left, f upper left, g middle).
std::string_view SegmentsOf(std::string_view c) {
  // Static because the returned views point into its strings. The transparent comparison lets a
  // string_view be looked up without making a string.
  static const std::map<std::string, std::string, std::less<>> kLetters = {
      {"A", "abcefg"}, {"b", "cdefg"}, {"C", "adef"}, {"d", "bcdeg"}, {"E", "adefg"},
      {"F", "aefg"},   {"H", "bcefg"}, {"J", "bcde"}, {"L", "def"},   {"n", "ceg"},
      {"o", "cdeg"},   {"P", "abefg"}, {"r", "eg"},   {"t", "defg"},  {"U", "bcdef"},
      {"y", "bcdfg"},  {"-", "g"},     {"_", "d"},    {"\xC2\xB0", "abfg"}};
  if (c.size() == 1 && c[0] >= '0' && c[0] <= '9') return SegmentsOfDigit(c[0]);
  const auto it = kLetters.find(c);
  // An unknown character gives no segments, which the callers draw as an empty cell.
  return it == kLetters.end() ? std::string_view() : std::string_view(it->second);
}

// The cells of a UTF-8 text, left-aligned from x = 7 at zoom 1.
std::vector<Cell> TextCells(std::string_view text) {
  std::vector<Cell> cells;
  int x = 7;
  for (std::size_t i = 0; i < text.size();) {
    // The degree sign is the one character beyond ASCII in these tests, and it takes two bytes in
    // UTF-8.
    const std::size_t n = static_cast<unsigned char>(text[i]) >= 0xC0 ? 2 : 1;
    const std::string_view c = text.substr(i, n);
    cells.push_back({x, c == ":" ? std::string(":") : std::string(SegmentsOf(c))});
    // A colon takes 6 pixels and any other character 18, drawn or empty. "19:07" therefore puts
    // its cells at 7, 25, 43, 49 and 67.
    x += c == ":" ? 6 : 18;
    i += n;
  }
  return cells;
}

// 245 x 29 is the 249 x 33 control less 2 pixels of border on each side. Ink drops pixels that
// fall outside.
Surface FrameInk(const std::vector<Cell>& cells, Pixel ink, Pixel back = kBack) {
  Surface s = Blank(245, 29, back);
  for (const Cell& c : cells) Ink(s, CellPixels(c), ink);
  return s;
}

// Sets TZ for the test, and puts it back.
class ScopedZone {
 public:
  // The old value is copied before setenv, which may invalidate the pointer from getenv. TZ
  // belongs to the whole process, so nested scopes must end in reverse order, as block scope
  // ensures.
  explicit ScopedZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~ScopedZone() {
    if (saved_) {
      ::setenv("TZ", saved_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  // Empty when TZ was not set at all, which the destructor must tell apart from TZ set to an empty
  // string.
  std::optional<std::string> saved_;
};

// ShowAt ticks the clock directly instead of waiting for its timer, so the frame belongs to
// exactly the given instant. Shown then reads the off-screen picture, which must exist, so it is
// called between ShowAt and Clear.
class DisplayTest : public LcdTest {
 protected:
  // LCD1 with these stored entries, started, one tick at `when`.
  void ShowAt(const std::string& entries, WallClock::time_point when) {
    Placement p;
    // Without entries the default stored extents stay in place; with entries they are replaced.
    if (!entries.empty()) p.properties = "[" + entries + "]";
    Load(p);
    lcd().Show();
    backend().SetTimeOfDay(when);
    Access::Tick(lcd());
  }
  Surface Shown() { return Crop(*Offscreen(), 0, 0, 245, 29); }
};

// The value goes into the JSON unescaped, so it must hold no quote or backslash.
std::string TextEntry(const char* key, const std::string& value) {
  return Entry(key, "text", "\"" + value + "\"");
}

// --- formats and zones -------------------------------------------------------------------------

struct FormatCase {
  const char* name;
  // An empty zone stores no TimeZone entry, and the process zone then applies.
  std::string format, zone;
  long long epoch;
  std::string shows;
};
void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

class AFormat : public DisplayTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AFormat, ShowsTheTimeInItsZoneAsTheDisplayDrawsIt) {
  const FormatCase& c = GetParam();
  // Set before the window is loaded, so that cases without a zone read as UTC whatever the
  // machine's own zone is.
  const ScopedZone utc("UTC");
  std::string entries = TextEntry("Format", c.format);
  if (!c.zone.empty()) entries += "," + TextEntry("TimeZone", c.zone);
  ShowAt(entries, At(c.epoch));
  EXPECT_TRUE(SameImage(Shown(), FrameInk(TextCells(c.shows), kBlack))) << "expected " << c.shows;
  lcd().Clear();
}

// Taking 19 hours and 6 minutes from 19:07:46 gives 00:01:46, shown as 12:01 AM. M and the full
// stop have no pattern and become empty cells, so PM shows as P and a gap. At noon UTC St John's
// is 3:30 behind in January and 2:30 behind in July, hence 08:30 and 09:30, and Kiritimati, 14
// hours ahead, is already at 02 on the 16th.
INSTANTIATE_TEST_SUITE_P(
    Formats, AFormat,
    ::testing::Values(
        FormatCase{"TwentyFourHours", "%H:%M:%S", "", k190746, "19:07:46"},
        FormatCase{"TwelveHoursWithAmPm", "%I:%M:%S %p", "", k190746, "07:07:46 PM"},
        FormatCase{"TwelveHoursSpacePadded", "%l:%M %p", "", k190746, " 7:07 PM"},
        FormatCase{"NoSeconds", "%H:%M", "", k190746, "19:07"},
        FormatCase{"SpacePaddedHour", "%k:%M", "", k190746 - 12 * 3600, " 7:07"},
        FormatCase{"Shorthands", "%R %T", "", k190746, "19:07 19:07:46"},
        FormatCase{"Date", "%d-%m-%y", "", k190746, "07-03-26"},
        FormatCase{"LongDate", "%e.%m.%Y", "", k190746, " 7.03.2026"},
        FormatCase{"APercentSign", "%H%%", "", k190746, "19%"},
        FormatCase{"MidnightIsTwelveOnATwelveHourClock", "%I:%M %p", "", k190746 - 19 * 3600 - 6 * 60, "12:01 AM"},
        // Whole, half-hour, quarter-hour and negative offsets, with and without summer time.
        FormatCase{"Tokyo", "%H:%M", "Asia/Tokyo", kJanuaryNoon, "21:00"},
        FormatCase{"Kolkata", "%H:%M", "Asia/Kolkata", kJanuaryNoon, "17:30"},
        FormatCase{"Kathmandu", "%H:%M", "Asia/Kathmandu", kJanuaryNoon, "17:45"},
        FormatCase{"StJohnsInWinter", "%H:%M", "America/St_Johns", kJanuaryNoon, "08:30"},
        FormatCase{"StJohnsInSummer", "%H:%M", "America/St_Johns", kJulyNoon, "09:30"},
        FormatCase{"NewYorkInWinter", "%H:%M", "America/New_York", kJanuaryNoon, "07:00"},
        FormatCase{"NewYorkInSummer", "%H:%M", "America/New_York", kJulyNoon, "08:00"},
        FormatCase{"LordHoweSummerIsHalfAnHour", "%H:%M", "Australia/Lord_Howe", kJanuaryNoon,
                   "23:00"},
        FormatCase{"ADateAcrossMidnight", "%d %H", "Pacific/Kiritimati", kJanuaryNoon, "16 02"},
        // No format: the user's regional time text (here the C locale's), in the zone.
        FormatCase{"TheRegionalTextInAZone", "", "Asia/Kolkata", kJanuaryNoon, "17:30:00"}),
    [](const auto& test) { return std::string(test.param.name); });

// The user's zone as it is at each tick: TZ changed under the running clock shows at once.
TEST_F(DisplayTest, WithoutAZoneTheFormatFollowsTheUsersZone) {
  const ScopedZone tokyo("Asia/Tokyo");
  ShowAt(TextEntry("Format", "%H:%M"), At(kJanuaryNoon));
  EXPECT_TRUE(SameImage(Shown(), FrameInk(TextCells("21:00"), kBlack)));
  {
    // The inner scope changes TZ while the clock is shown and puts Tokyo back at its end, so the
    // tick and the comparison must stay inside the block.
    const ScopedZone new_york("America/New_York");
    Access::Tick(lcd());
    EXPECT_TRUE(SameImage(Shown(), FrameInk(TextCells("07:00"), kBlack)));
  }
  lcd().Clear();
}

TEST_F(DisplayTest, AZoneWrittenAtRunTimeShowsAtTheNextTick) {
  const ScopedZone utc("UTC");
  ShowAt(TextEntry("Format", "%H:%M") + "," + TextEntry("TimeZone", "Asia/Tokyo"),
         At(kJanuaryNoon));
  // The stored Tokyo zone gives way to New York at the next tick, 07:00 at noon UTC. An empty zone
  // then returns to the process zone, here UTC, and shows 12:00.
  lcd().SetTimeZone("America/New_York");
  Access::Tick(lcd());
  EXPECT_TRUE(SameImage(Shown(), FrameInk(TextCells("07:00"), kBlack)));
  lcd().SetTimeZone("");
  Access::Tick(lcd());
  EXPECT_TRUE(SameImage(Shown(), FrameInk(TextCells("12:00"), kBlack)));
  lcd().Clear();
}

// --- Text and the letters ------------------------------------------------------------------

struct TextCase {
  const char* name;
  // The second string is spelt in glyphs that SegmentsOf knows, with a space for each cell
  // expected to stay empty.
  std::string text, shows;
};
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class AText : public DisplayTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(AText, IsShownInPlaceOfTheTimeWithEveryLetterTheDisplayHas) {
  const TextCase& c = GetParam();
  Placement p;
  // 600 pixels at 15 twips each, which leaves 596 inside the border. The longest text has 30 cells
  // of 18 pixels and a colon of 6, and ends at 7 + 540 + 6 = 553.
  p.width = 600 * 15;  // room for the longest
  p.client_width = 650 * 15;
  p.properties = "[" + TextEntry("Text", c.text) + "]";
  Load(p);
  lcd().Show();
  // Gives the clock a time it could show, so the test fails if the time wins over Text.
  host::testing::SetTimeText(lcd(), "10:30:59");  // not shown
  Access::Tick(lcd());
  Surface expected = Blank(596, 29, kBack);
  for (const Cell& cell : TextCells(c.shows)) Ink(expected, CellPixels(cell));
  EXPECT_TRUE(SameImage(Crop(*Offscreen(), 0, 0, 596, 29), expected));
  lcd().Clear();
}

// EveryGlyph runs through the letter table, the digits and the colon. TheOtherCase feeds the same
// letters in the opposite case and expects the identical picture.
INSTANTIATE_TEST_SUITE_P(
    Texts, AText,
    ::testing::Values(TextCase{"EveryGlyph", "AbCdEFHJLnoPrtUy-_\xC2\xB0 0123456789:",
                               "AbCdEFHJLnoPrtUy-_\xC2\xB0 0123456789:"},
                      // A letter the display has in the other case only is drawn as that one.
                      TextCase{"TheOtherCase", "aBcDeFhjlNOprTuY", "AbCdEFHJLnoPrtUy"},
                      // What no segments show stays an empty cell, as in the time text.
                      TextCase{"NoPatternIsAnEmptyCell", "M1W2", " 1 2"},
                      TextCase{"ACountdown", "-05:00", "-05:00"}),
    [](const auto& test) { return std::string(test.param.name); });

// --- zoom ------------------------------------------------------------------------------------

// Every pixel of `s` as a zoom x zoom block.
Surface Upscaled(const Surface& s, int zoom) {
  Surface out = Blank(s.width * zoom, s.height * zoom, 0);
  for (int y = 0; y < out.height; ++y) {
    // Integer division maps each block back to one source pixel: at zoom 3, columns 3 to 5 all
    // read column 1.
    for (int x = 0; x < out.width; ++x) Put(out, x, y, s.at(x / zoom, y / zoom));
  }
  return out;
}

struct ZoomCase {
  const char* name;
  int zoom;
  LCD::Long alignment;
  // Added after the Zoom and Alignment entries, so it must not repeat either of them.
  std::string entries;  // besides Zoom and Alignment
};
void PrintTo(const ZoomCase& c, std::ostream* os) { *os << c.name; }

class AZoom : public DisplayTest, public ::testing::WithParamInterface<ZoomCase> {
 protected:
  // The composed control `zoom` times as large as a 249-pixel one.
  Surface Composed(const ZoomCase& c, int zoom) {
    Placement p;
    // The width grows with the zoom while the stored height stays at 495 twips, so the control
    // itself must force 33 * zoom pixels. The 20 spare pixels of the window cover the 8 before the
    // control and leave 12 after it.
    p.width = 249 * 15 * zoom;
    p.client_width = (249 * zoom + 20) * 15;
    p.client_height = (33 * zoom + 20) * 15;
    std::string entries = Entry("Zoom", "int32", std::to_string(zoom)) + "," +
                          Entry("Alignment", "int32", std::to_string(c.alignment));
    if (!c.entries.empty()) entries += "," + c.entries;
    p.properties = "[" + entries + "]";
    Load(p);
    EXPECT_EQ(site().height, 33 * zoom) << "the forced height";
    lcd().Show();
    host::testing::SetTimeText(lcd(), "10:30:59");
    backend().SetTimeOfDay(At(k190746, 200));
    Access::Tick(lcd());
    // Taken from the composed window before Clear, so the border is compared along with the
    // digits.
    Surface s = ControlOnWindow();
    lcd().Clear();
    // A test calls Composed twice, and the first window must be gone before the next Load builds
    // another.
    Close();
    return s;
  }
};

TEST_P(AZoom, ShowsTheZoomOnePictureWithEachPixelAZoomByZoomBlock) {
  const ZoomCase& c = GetParam();
  // The reference is the control's own zoom 1 picture and not a drawn frame, so alignment, border
  // and colours are all held to the same scaling.
  const Surface one = Composed(c, 1);
  EXPECT_TRUE(SameImage(Composed(c, c.zoom), Upscaled(one, c.zoom)));
}

INSTANTIATE_TEST_SUITE_P(
    Zooms, AZoom,
    ::testing::Values(ZoomCase{"OneIsTheSameRendering", 1, 2, ""},
                      ZoomCase{"TwoCentred", 2, 2, ""},
                      ZoomCase{"ThreeCentred", 3, 2, ""},
                      ZoomCase{"TwoLeft", 2, 0, ""}, ZoomCase{"ThreeRight", 3, 1, ""},
                      ZoomCase{"TwoWithLettersAndColours", 2, 2,
                               TextEntry("Text", "Hi-12:34") + "," +
                                   TextEntry("ForeColor", "0x000000FF")},
                      ZoomCase{"ThreeWithoutTheBorder", 3, 2,
                               Entry("BorderStyle", "int32", "0")}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(DisplayTest, ZoomChangedWhileRunningResizesTheControlAndItsSurface) {
  Placement p;
  // Already wide enough for zoom 2, as the test expects the zoom to change the height.
  p.width = 249 * 15 * 2;
  p.client_width = 600 * 15;
  Load(p);
  lcd().Show();
  lcd().SetZoom(2);
  EXPECT_EQ(site().height, 66);
  // Fatal, because the next line dereferences the surface.
  ASSERT_NE(Offscreen(), nullptr);
  EXPECT_EQ(Offscreen()->height, 66);
  EXPECT_EQ(Access::Shape(lcd(), 1).Left(), 2.0f);
  EXPECT_EQ(Access::Shape(lcd(), 1).BorderWidth(), 2);
  // Going back must restore the exact first sizes, which shows that they follow from the zoom and
  // do not build up from one change to the next.
  lcd().SetZoom(1);
  EXPECT_EQ(site().height, 33);
  EXPECT_EQ(Access::Shape(lcd(), 1).Left(), 1.0f);
  EXPECT_EQ(Access::Shape(lcd(), 1).BorderWidth(), 1);
  lcd().Clear();
}

// --- colours --------------------------------------------------------------------------------

struct ColourCase {
  const char* name;
  std::string entries;
  // Pixels are 0xRRGGBB while the properties are 0x00BBGGRR, so a stored 0x000000FF is expected as
  // 0xFF0000.
  Pixel ink, face;
};
void PrintTo(const ColourCase& c, std::ostream* os) { *os << c.name; }

class AColour : public DisplayTest, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(AColour, PaintsTheSegmentsAndTheFace) {
  const ColourCase& c = GetParam();
  // Blue 0x10, green 0x20 and red 0x30, so the ink of ASystemColour is 0x302010. TearDown puts the
  // system colours back.
  raster::SetSystemColor(8, 0x00102030);  // window text
  Placement p;
  p.properties = "[" + c.entries + "]";
  Load(p);
  lcd().Show();
  host::testing::SetTimeText(lcd(), "10:30:59");
  Access::Tick(lcd());
  // The positions are written out and not computed by TextCells, 18 pixels after a digit and 6
  // after a colon.
  const auto cells = Cells("10:30:59", {7, 25, 43, 49, 67, 85, 91, 109});
  EXPECT_TRUE(SameImage(Shown(), FrameInk(cells, c.ink, c.face)));
  lcd().Clear();
}

// BothAsNumbers stores plain integers: 65280 is 0x00FF00, green in either byte order, and 0 is a
// black face.
INSTANTIATE_TEST_SUITE_P(
    Colours, AColour,
    ::testing::Values(
        ColourCase{"RedSegments", TextEntry("ForeColor", "0x000000FF"), 0xFF0000, kBack},
        ColourCase{"ABlueFaceFromTheDefinition", TextEntry("BackColor", "0x00FF0000"), kBlack,
                   0x0000FF},
        ColourCase{"BothAsNumbers",
                   Entry("ForeColor", "int32", "65280") + "," + Entry("BackColor", "int32", "0"),
                   0x00FF00, kBlack},
        ColourCase{"ASystemColour", TextEntry("ForeColor", "0x80000008"), 0x302010, kBack}),
    [](const auto& test) { return std::string(test.param.name); });

// --- the blinking colon ------------------------------------------------------------------------

struct BlinkCase {
  const char* name;
  std::string entries;
  // Milliseconds into the second of 19:07:46.
  int milliseconds;
  bool lit;
};
void PrintTo(const BlinkCase& c, std::ostream* os) { *os << c.name; }

class ABlinkingColon : public DisplayTest, public ::testing::WithParamInterface<BlinkCase> {};

TEST_P(ABlinkingColon, IsLitOnlyInTheFirstHalfOfEachSecond) {
  const BlinkCase& c = GetParam();
  const ScopedZone utc("UTC");
  ShowAt(c.entries + "," + TextEntry("Format", "%H:%M"), At(k190746, c.milliseconds));
  std::vector<Cell> cells = TextCells("19:07");
  // The colon's cell is removed after the positions were worked out, so the digits after it must
  // not move when it goes dark.
  if (!c.lit) std::erase_if(cells, [](const Cell& cell) { return cell.shows == ":"; });
  EXPECT_TRUE(SameImage(Shown(), FrameInk(cells, kBlack)))
      << (c.lit ? "expected the colon" : "expected no colon, and the digits where they were");
  lcd().Clear();
}

// The value is a bare JSON boolean and so goes through Entry, since TextEntry would put it in
// quotes.
const std::string kBlink = Entry("BlinkColon", "boolean", "true");
// 499 and 500 are the two sides of the switch. The last case has blinking off and is still lit at
// 700, in the dark half.
INSTANTIATE_TEST_SUITE_P(
    Halves, ABlinkingColon,
    ::testing::Values(BlinkCase{"AtTheSecond", kBlink, 0, true},
                      BlinkCase{"JustBeforeTheHalf", kBlink, 499, true},
                      BlinkCase{"AtTheHalf", kBlink, 500, false},
                      BlinkCase{"LateInTheSecond", kBlink, 999, false},
                      BlinkCase{"NotBlinkingStaysLit", Entry("BlinkColon", "boolean", "false"),
                                700, true}),
    [](const auto& test) { return std::string(test.param.name); });

// --- when the host wakes the clock -----------------------------------------------------------

struct WakeCase {
  const char* name;
  std::string entries;
  int milliseconds;                       // into the second of 19:07:46 UTC when shown
  // Counted from the start of the second and not from the moment of showing: shown at 300, a
  // change at 1000 is 700 ms away.
  std::chrono::milliseconds next_change;  // the same way
};
void PrintTo(const WakeCase& c, std::ostream* os) { *os << c.name; }

class AWakeUp : public DisplayTest, public ::testing::WithParamInterface<WakeCase> {};

TEST_P(AWakeUp, ComesWhenTheFrameCanNextChange) {
  const WakeCase& c = GetParam();
  const ScopedZone utc("UTC");
  Placement p;
  if (!c.entries.empty()) p.properties = "[" + c.entries + "]";
  Load(p);
  // Set before Show, so the timer starts at a known place in the second.
  backend().SetTimeOfDay(At(k190746, c.milliseconds));
  lcd().Show();
  app().RunFor(std::chrono::milliseconds(50));  // the first firing, never skipped
  const auto fired = backend().Now();
  const auto deadline = Access::Timer(lcd()).Deadline();
  // Fatal, because the deadline is dereferenced below.
  ASSERT_TRUE(deadline.has_value());
  // The first firing after the change, on the timer's 50 ms grid from Show.
  const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - fired);
  // The first firing is 50 ms after Show, so that much of the wait has passed. Shown at 300 with a
  // change at 1000, the clock must wait at least 1000 - 350 = 650 ms and less than 700, never
  // waking early and less than one grid step late.
  const auto expected = c.next_change - std::chrono::milliseconds(c.milliseconds + 50);
  EXPECT_GE(wait, expected) << wait.count() << " ms";
  EXPECT_LT(wait, expected + std::chrono::milliseconds(50)) << wait.count() << " ms";
  lcd().Clear();
}

using std::chrono::milliseconds;
// A format without seconds wakes at the turn of the minute, 14 s after 19:07:46, even when it
// shows just the date. Blinking adds the half second: shown at 300 the next change is at 500,
// shown at 700 it is at 1000. With Text the wait is a full 365 days, and the extra 350 ms cancel
// the 300 + 50 that the test subtracts.
INSTANTIATE_TEST_SUITE_P(
    Formats, AWakeUp,
    ::testing::Values(
        WakeCase{"TheRegionalTextEachSecond", "", 300, milliseconds(1000)},
        WakeCase{"SecondsEachSecond", TextEntry("Format", "%H:%M:%S"), 300, milliseconds(1000)},
        // 19:07:46.3: the minute turns 13.7 s later.
        WakeCase{"NoSecondsEachMinute", TextEntry("Format", "%H:%M"), 300, milliseconds(14000)},
        WakeCase{"ADateEachMinute", TextEntry("Format", "%d.%m"), 300, milliseconds(14000)},
        WakeCase{"BlinkingEachHalfSecond",
                 TextEntry("Format", "%H:%M") + "," + kBlink, 300, milliseconds(500)},
        WakeCase{"BlinkingInTheSecondHalf",
                 TextEntry("Format", "%H:%M") + "," + kBlink, 700, milliseconds(1000)},
        WakeCase{"TextNeverWithinADay", TextEntry("Text", "88"), 300,
                 std::chrono::hours(24 * 365) + milliseconds(350)}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace orv::lcd_test
