#include "app/choices.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string_view>

#include "lcd/time_format.h"
#include "platform/host/definition/property_bag.h"
#include "platform/host/time_text.h"
#include "platform/model/names.h"
#include "platform/model/numeric.h"

namespace orv::app {
namespace {

using host::DefinitionError;
using host::FormDefinition;
using host::PropertyBag;
using model::Value;

constexpr char kClock[] = "LCD1";
// The clock's colours as it stores them, and its defaults, which a property bag leaves out.
Value Colour(std::uint32_t colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(colour));
  return Value::Text(text);
}
constexpr std::uint32_t kBlack = 0;
constexpr std::uint32_t kFace = 0x0000B880;

// A character's width in the clock's digits at zoom 1, and the margins beside the text: the
// left start, and the border's four pixels.
constexpr int kColonWidth = 6;
constexpr int kCharWidth = 18;
constexpr int kMargins = 2 * 7 + 4;

bool Has(std::string_view format, std::initializer_list<std::string_view> conversions) {
  return std::any_of(conversions.begin(), conversions.end(),
                     [&](std::string_view c) { return format.find(c) != std::string_view::npos; });
}

std::tm LocalTime(int hour) {
  std::tm t{};
  t.tm_year = 126;
  t.tm_mon = 11;
  t.tm_mday = 31;
  t.tm_hour = hour;
  t.tm_min = 30;
  t.tm_sec = 59;
  t.tm_isdst = -1;
  return t;
}

// Whether the user's locale writes the time of day with hours 1 to 12.
bool LocaleTwelveHour() {
  std::tm evening = LocalTime(22);
  const std::time_t when = std::mktime(&evening);
  return host::FormatTimeOfDay(host::WallClock::from_time_t(when)).find("22") == std::string::npos;
}

// The widest text the clock shows for `format`, in pixels at zoom 1: its conversions are of
// fixed width but for AM and PM, so a morning and an evening are measured.
int TextWidth(const std::string& format) {
  int widest = 0;
  for (int hour : {10, 22}) {
    const std::string text = lcd_detail::FormatTime(format, {2026, 12, 31, hour, 30, 59});
    int width = 0;
    for (const char c : text) {
      // A UTF-8 character is counted at its first byte.
      if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
      width += c == ':' ? kColonWidth : kCharWidth;
    }
    widest = std::max(widest, width);
  }
  return widest;
}

template <typename Definition>
auto& ClockOf(Definition& def) {
  for (auto& p : def.controls) {
    if (model::SameName(p.name, kClock)) return p;
  }
  throw DefinitionError(def.name + ": /Controls: no clock \"" + kClock + "\"");
}

std::int32_t Twips(double pixels, float twips_per_pixel) {
  return model::Round32(pixels * static_cast<double>(twips_per_pixel));
}

}  // namespace

std::string TimeFormat(const Choices& choices, const std::string& in_effect) {
  bool twelve = false;
  if (choices.hours) {
    twelve = *choices.hours == 12;
  } else if (Has(in_effect, {"%I", "%l", "%r", "%p"})) {
    twelve = true;
  } else if (!Has(in_effect, {"%H", "%k", "%T", "%R"})) {
    twelve = LocaleTwelveHour();
  }
  const char* seconds = choices.no_seconds ? "" : ":%S";
  return twelve ? std::string("%l:%M") + seconds + " %p" : std::string("%H:%M") + seconds;
}

FormDefinition ApplyChoices(FormDefinition def, const Choices& choices,
                            const FormDefinition& built_in, const host::Screen& screen) {
  host::ControlPlacement& clock = ClockOf(def);
  PropertyBag bag(clock.properties);
  const auto text = [&](const char* key) { return bag.ReadProperty(key, Value::Text("")).ToText(); };

  if (choices.format) {
    bag.WriteProperty("Format", Value::Text(*choices.format), Value::Text(""));
  } else if (choices.hours || choices.no_seconds) {
    bag.WriteProperty("Format", Value::Text(TimeFormat(choices, text("Format"))), Value::Text(""));
  }
  if (choices.zone) bag.WriteProperty("TimeZone", Value::Text(*choices.zone), Value::Text(""));
  if (choices.zoom) bag.WriteProperty("Zoom", Value::Int32(*choices.zoom), Value::Int32(1));
  if (choices.foreground) bag.WriteProperty("ForeColor", Colour(*choices.foreground), Colour(kBlack));
  if (choices.background) bag.WriteProperty("BackColor", Colour(*choices.background), Colour(kFace));
  if (choices.blink_colon) {
    bag.WriteProperty("BlinkColon", Value::Bool(*choices.blink_colon), Value::Bool(false));
  }
  clock.properties = bag.entries();

  // The layout: the built-in one, the clock widened to hold a longer text, all times the zoom.
  const host::ControlPlacement& layout = ClockOf(built_in);
  const float tpp_x = screen.TwipsPerPixelX();
  const int zoom = std::clamp(bag.ReadProperty("Zoom", Value::Int32(1)).ToInt32(), 1, kMaxZoom);
  std::int32_t width = layout.width;
  if (const std::string format = text("Format"); !format.empty()) {
    width = std::max(width, Twips(TextWidth(format) + kMargins, tpp_x));
  }
  const std::int32_t beside = built_in.client_width - layout.width;  // the margins around it
  def.client_width = (beside + width) * zoom;
  def.client_height = built_in.client_height * zoom;
  clock.left = layout.left * zoom;
  clock.top = layout.top * zoom;
  clock.width = width * zoom;
  clock.height = layout.height * zoom;

  if (choices.position) {
    def.startup_position = 0;
    def.left = Twips(choices.position->x, tpp_x);
    def.top = Twips(choices.position->y, screen.TwipsPerPixelY());
  }
  if (choices.on_top) def.on_top = *choices.on_top;
  return def;
}

}  // namespace orv::app
