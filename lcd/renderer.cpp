// The glyph tables and the tick that draws one frame of the clock.

#include <algorithm>
#include <cctype>
#include <chrono>
#include <clocale>
#include <cwchar>
#include <locale.h>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define ORVANTA_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTA_LSAN 1
#endif
#endif
#if defined(ORVANTA_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

#include "lcd/LCD.h"
#include "lcd/time_format.h"
#include "platform/host/firing_skip.h"
#include "platform/host/zone_time.h"
#include "platform/model/failure.h"
#include "platform/raster/ModuleLCDComponent.h"

namespace orv {
namespace {

using namespace ModuleLCDComponent;
using host::WallClock;
using model::RunStep;

// Which segments each digit lights, flags 1 to 7: top, upper left, upper right, middle,
// lower left, lower right, bottom.
struct GlyphRecord {
  const char* character;
  LCD::Integer flags[7];
};
constexpr GlyphRecord kGlyphRecords[] = {
    {"0", {1, 1, 1, 0, 1, 1, 1}},  // all but middle
    {"1", {0, 0, 1, 0, 0, 1, 0}},  // both right bars
    {"2", {1, 0, 1, 1, 1, 0, 1}},
    {"3", {1, 0, 1, 1, 0, 1, 1}},
    {"4", {0, 1, 1, 1, 0, 1, 0}},
    {"5", {1, 1, 0, 1, 0, 1, 1}},
    {"6", {1, 1, 0, 1, 1, 1, 1}},  // all but upper right
    {"7", {1, 0, 1, 0, 0, 1, 0}},
    {"8", {1, 1, 1, 1, 1, 1, 1}},
    {"9", {1, 1, 1, 1, 0, 1, 1}},  // all but lower left
};
constexpr int kRecordSize = 8;

// What a seven-segment cell can show besides digits, drawn only where the text comes from
// Format or Text: the regional time text keeps to the digits.
constexpr GlyphRecord kLetterRecords[] = {
    {"A", {1, 1, 1, 1, 1, 1, 0}},      {"b", {0, 1, 0, 1, 1, 1, 1}},
    {"C", {1, 1, 0, 0, 1, 0, 1}},      {"d", {0, 0, 1, 1, 1, 1, 1}},
    {"E", {1, 1, 0, 1, 1, 0, 1}},      {"F", {1, 1, 0, 1, 1, 0, 0}},
    {"H", {0, 1, 1, 1, 1, 1, 0}},      {"J", {0, 0, 1, 0, 1, 1, 1}},
    {"L", {0, 1, 0, 0, 1, 0, 1}},      {"n", {0, 0, 0, 1, 1, 1, 0}},
    {"o", {0, 0, 0, 1, 1, 1, 1}},      {"P", {1, 1, 1, 1, 1, 0, 0}},
    {"r", {0, 0, 0, 1, 1, 0, 0}},      {"t", {0, 1, 0, 1, 1, 0, 1}},
    {"U", {0, 1, 1, 0, 1, 1, 1}},      {"y", {0, 1, 1, 1, 0, 1, 1}},
    {"-", {0, 0, 0, 1, 0, 0, 0}},      {"_", {0, 0, 0, 0, 0, 0, 1}},
    {"\xC2\xB0", {1, 1, 1, 1, 0, 0, 0}},  // the degree sign
};

// A letter the table has in the other case only is drawn as that one ("a" as "A").
const GlyphRecord* LetterRecord(std::string_view c) {
  const auto find = [](std::string_view s) -> const GlyphRecord* {
    for (const GlyphRecord& r : kLetterRecords) {
      if (s == r.character) return &r;
    }
    return nullptr;
  };
  if (const GlyphRecord* r = find(c)) return r;
  if (c.size() != 1 || !std::isalpha(static_cast<unsigned char>(c[0]))) return nullptr;
  const char other = std::islower(static_cast<unsigned char>(c[0]))
                         ? static_cast<char>(std::toupper(static_cast<unsigned char>(c[0])))
                         : static_cast<char>(std::tolower(static_cast<unsigned char>(c[0])));
  return find(std::string_view(&other, 1));
}

// Where each flag's segment stands from the character's reference point.
enum class Bar { kHorizontal, kVertical };
struct Segment {
  Bar bar;
  LCD::Integer dx, dy;
};
constexpr Segment kSegments[7] = {
    {Bar::kHorizontal, 0, 0},   // 1 top
    {Bar::kVertical, -2, 2},    // 2 upper left
    {Bar::kVertical, 10, 2},    // 3 upper right
    {Bar::kHorizontal, 0, 10},  // 4 middle
    {Bar::kVertical, -2, 12},   // 5 lower left
    {Bar::kVertical, 10, 12},   // 6 lower right
    {Bar::kHorizontal, 0, 20},  // 7 bottom
};

constexpr LCD::Integer kColonAdvance = 6;
constexpr LCD::Integer kCharAdvance = 18;
constexpr LCD::Integer kLeftStart = 7;
constexpr LCD::Integer kCentreOffset = 8;
constexpr LCD::Integer kTop = 3;
constexpr LCD::Integer kBorder = 2;  // the frame is copied inside two pixels of border
constexpr float kInset = 4;          // two pixels of border on each side

// With Text set and nothing else changing, the frame never changes; a firing this far on is
// as good as none.
constexpr auto kNoChange = std::chrono::hours(24 * 365);

// Format's and Text's characters are UTF-8, as the platform's time text on Windows is (the
// host converts it): a lead byte says how many bytes follow, and a byte that starts no valid
// character stands alone.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char c = byte(i);
  const std::size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 1;
  if (n == 1 || i + n > text.size()) return 1;
  for (std::size_t k = i + 1; k < i + n; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return 1;
  }
  return n;
}

std::vector<std::string_view> Utf8Characters(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = CharacterLength(text, i);
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}

#ifdef _WIN32
std::vector<std::string_view> Characters(std::string_view text) { return Utf8Characters(text); }
#else
locale_t MakeCtypeLocale(const char* name) {
#if defined(ORVANTA_LSAN)
  // glibc's newlocale keeps its copy of LOCPATH; not ours to free.
  const __lsan::ScopedDisabler glibc_keeps_the_path;
#endif
  return ::newlocale(LC_CTYPE_MASK, name, nullptr);
}

// The time text is written under LC_TIME, so its characters are those of LC_TIME's
// encoding, whatever LC_CTYPE says: the character functions run under a locale made of
// LC_TIME's name for as long as the text is split.
class TimeEncoding {
 public:
  TimeEncoding() {
    const char* name = std::setlocale(LC_TIME, nullptr);
    if (name == nullptr) return;
    static std::string cached_name;
    static locale_t cached = nullptr;
    if (cached == nullptr || cached_name != name) {
      locale_t made = MakeCtypeLocale(name);
      if (made == nullptr) return;  // LC_CTYPE's encoding, as before
      if (cached != nullptr) ::freelocale(cached);
      cached = made;
      cached_name = name;
    }
    previous_ = ::uselocale(cached);
  }
  ~TimeEncoding() {
    if (previous_ != nullptr) ::uselocale(previous_);
  }
  TimeEncoding(const TimeEncoding&) = delete;
  TimeEncoding& operator=(const TimeEncoding&) = delete;

 private:
  locale_t previous_ = nullptr;
};

// The characters of a text as a person reads them, in the time locale's encoding; a byte that
// starts no valid character stands alone.
std::vector<std::string_view> Characters(std::string_view text) {
  const TimeEncoding encoding;
  std::vector<std::string_view> out;
  out.reserve(text.size());
  std::mbstate_t state{};
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n = 1;
    if (c >= 0x80) {
      wchar_t wc;
      const std::size_t r = std::mbrtowc(&wc, text.data() + i, text.size() - i, &state);
      if (r == static_cast<std::size_t>(-1) || r == static_cast<std::size_t>(-2) || r == 0) {
        state = std::mbstate_t{};
      } else {
        n = r;
      }
    }
    out.push_back(text.substr(i, n));
    i += n;
  }
  return out;
}
#endif

bool IsText(const model::Value& v, std::string_view s) {
  const auto* text = std::get_if<std::string>(&v.rep());
  return text != nullptr && *text == s;
}

bool IsSet(const model::Value& v) {
  const auto* flag = std::get_if<model::Int16>(&v.rep());
  return flag != nullptr && *flag == 1;
}

}  // namespace

void LCD::UserControl_Initialize() {
  std::vector<model::Value> glyphs;
  glyphs.reserve(std::size(kGlyphRecords) * kRecordSize);
  for (const GlyphRecord& record : kGlyphRecords) {
    glyphs.push_back(model::Value::Text(record.character));
    for (Integer flag : record.flags) glyphs.push_back(model::Value::Int16(flag));
  }
  m_Glyphs = std::move(glyphs);
}

LCD::Long LCD::TranslateColor(ColorRef color, Long palette) {
  ColorRef rgb = 0;
  if (OleTranslateColor(color, palette, rgb) == 0) return rgb;
  return -1;
}

// What the tick read of the clock, when it read it itself.
struct LCD::FrameClock {
  std::optional<WallClock::time_point> instant;  // none for the regional text alone
  host::LocalTime local;                          // Format's fields, in TimeZone
};

// Every step is abandoned on its own failure and the tick goes on with the next; the tick
// never passes a failure back.
void LCD::TimerLCD_Timer() {
  Handle brush = 0;
  RECT fill;
  std::string text;
  Integer x = 0;
  Integer y = 0;
  Integer advance = 0;
  FrameClock clock;
  const float inset = kInset * static_cast<float>(m_Zoom);

  // 1. A brush of the background colour, and the ink the painters use (black needs no
  // translation).
  RunStep([&] { brush = CreateSolidBrush(TranslateColor(BackColor(), 0)); });
  m_InkColor = 0;
  if (m_ForeColor != 0) RunStep([&] { m_InkColor = TranslateColor(m_ForeColor, 0); });

  // 2. Clear the surface but for the border's inset; without a brush the last frame stays.
  if (brush != 0) {
    RunStep([&] {
      const Long right = model::Round32(ScaleWidth() - inset);
      const Long bottom = model::Round32(ScaleHeight() - inset);
      SetRect(fill, 0, 0, right, bottom);
    });
    RunStep([&] { FillRect(m_hMemDC, fill, brush); });
    RunStep([&] { DeleteObject(brush); });
  }

  // 3. The time of day, or what Format or Text make instead.
  RunStep([&] { text = FrameText(clock); });
  ShowsText(text);  // what a screen reader reads
  const bool letters = !m_Text.empty() || !m_Format.empty();
  const std::vector<std::string_view> characters =
      letters ? Utf8Characters(text) : Characters(text);

  // 4. Measure.
  x = 0;
  for (std::string_view c : characters) {
    RunStep([&] { x = model::Add16(x, Scaled(c == ":" ? kColonAdvance : kCharAdvance)); });
  }

  // 5. Place.
  RunStep([&] { x = PlacedStart(x); });

  // 6.
  y = Scaled(kTop);

  // 7. Draw, character by character; a blinking colon is lit in the first half second.
  for (std::string_view c : characters) {
    if (c == ":") {
      advance = Scaled(kColonAdvance);
      if (ColonLit(clock)) RunStep([&] { DrawColon(x, y); });
    } else {
      advance = Scaled(kCharAdvance);
      DrawCharacter(c, letters, x, y);
    }
    RunStep([&] { x = model::Add16(x, advance); });
  }

  // 8. Copy the frame inside the control's border: the only change to its visible pixels.
  RunStep([&] {
    const Handle target = hDC();
    const float width = ScaleWidth();
    const float height = ScaleHeight();
    BitBlt(target, Scaled(kBorder), Scaled(kBorder), model::Round32(width - inset),
           model::Round32(height - inset), m_hMemDC, 0, 0, SRCCOPY);
  });

  // 9. Until the frame can change, the next ticks would draw this frame again; the host leaves
  // them out unless something else the frame depends on changes first.
  RunStep([&] { TimerLCD().SkipFiringsBefore(NextFrameChange(clock)); });
}

// Where a text `width` wide starts, by m_Alignment; at a zoom, where the zoom-1 picture would
// place it, zoom times as far.
LCD::Integer LCD::PlacedStart(Integer width) {
  switch (m_Alignment) {
    case 0:
      return Scaled(kLeftStart);
    case 1:
      return model::Round16(static_cast<double>(ScaleWidth()) - width);
    case 2:
      return model::To16(
          model::DivTrunc(model::Round32(static_cast<double>(ScaleWidth()) - width +
                                         Scaled(kCentreOffset)),
                          2 * m_Zoom) *
          m_Zoom);
    default:  // no placement: the text starts at its own width
      return width;
  }
}

// The regional text in the user's zone reads the clock as it always did; anything else reads
// it here first. In a zone of its own the regional text is the zone's time in the user's
// format.
std::string LCD::FrameText(FrameClock& clock) {
  const bool regional = m_Text.empty() && m_Format.empty() && m_TimeZone.empty();
  if (regional && m_BlinkColon == model::kFalse) return TimeText();
  clock.instant = ReadTimeOfDay();
  if (!m_Text.empty()) return m_Text;
  if (regional) return TimeText();
  clock.local = host::LocalTimeIn(m_TimeZone, *clock.instant);
  if (m_Format.empty()) return host::RegionalTimeText(clock.local);
  return lcd_detail::FormatTime(m_Format, clock.local);
}

// Each record that matches lights its segments, each painter call one step; with letters, a
// character no digit matched may be one of the letters.
void LCD::DrawCharacter(std::string_view c, bool letters, Integer x, Integer y) {
  const auto draw = [&](std::size_t flag) {
    const Segment& s = kSegments[flag - 1];
    RunStep([&] {
      const Integer sx = model::Add16(x, Scaled(s.dx));
      const Integer sy = model::Add16(y, Scaled(s.dy));
      if (s.bar == Bar::kHorizontal) {
        DrawHorizontalSegment(sx, sy);
      } else {
        DrawVerticalSegment(sx, sy);
      }
    });
  };
  bool matched = false;
  for (std::size_t r = 0; r < m_Glyphs.size(); r += kRecordSize) {
    if (!IsText(m_Glyphs[r], c)) continue;
    matched = true;
    for (std::size_t flag = 1; flag <= 7; ++flag) {
      if (IsSet(m_Glyphs[r + flag])) draw(flag);
    }
  }
  if (matched || !letters) return;
  if (const GlyphRecord* record = LetterRecord(c)) {
    for (std::size_t flag = 1; flag <= 7; ++flag) {
      if (record->flags[flag - 1] == 1) draw(flag);
    }
  }
}

bool LCD::ColonLit(const FrameClock& clock) const {
  if (m_BlinkColon == model::kFalse || !clock.instant) return true;
  const auto into_second =
      *clock.instant - std::chrono::floor<std::chrono::seconds>(*clock.instant);
  return into_second < std::chrono::milliseconds(500);
}

// The regional text changes at the next whole second; a format at the next whole second or,
// without seconds, minute of its zone; Text not at all; a blinking colon every half second.
WallClock::time_point LCD::NextFrameChange(const FrameClock& clock) {
  if (!clock.instant) return NextTimeTextChange();
  const WallClock::time_point t = *clock.instant;
  WallClock::time_point next = t + kNoChange;
  if (m_Text.empty() && m_Format.empty() && m_TimeZone.empty()) {
    next = NextTimeTextChange();
  } else if (m_Text.empty() && (m_Format.empty() || lcd_detail::ShowsSeconds(m_Format))) {
    next = host::NextWholeSecond(t);
  } else if (m_Text.empty()) {
    next = std::chrono::floor<std::chrono::seconds>(t) + std::chrono::seconds(60 - clock.local.second);
  }
  if (m_BlinkColon != model::kFalse) {
    const auto second = std::chrono::floor<std::chrono::seconds>(t);
    const WallClock::duration half = std::chrono::milliseconds(500);
    const WallClock::time_point blink =
        t - second < half ? second + half : second + std::chrono::seconds(1);
    next = std::min(next, blink);
  }
  return next;
}

LCD::Integer LCD::Scaled(Integer pixels) const { return model::To16(pixels * m_Zoom); }

}  // namespace orv
