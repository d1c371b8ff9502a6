// The properties: their accessors and checks, their stored entries, and the click events the
// control raises to its container.

#include <cstdio>
#include <string_view>

#include "lcd/LCD.h"
#include "lcd/time_format.h"
#include "platform/host/zone_time.h"
#include "platform/model/failure.h"
#include "platform/model/names.h"

namespace orv {
namespace {

using model::ErrorNumber;
using model::Failure;
using model::Value;

constexpr LCD::Long kMaxZoom = 16;
// The face's colour as the control's own definition (LCD.json) gives it.
constexpr LCD::Long kDefaultBackColor = 0x0000B880;

// Colours are stored as the host writes them in definitions, "0x00BBGGRR".
std::string ColourText(LCD::Long colour) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(colour));
  return text;
}

// A stored colour: that text, or a number.
LCD::Long ColourOf(const Value& v) {
  if (v.type() != model::ValueType::kText) return v.ToInt32();
  const std::string s = v.ToText();
  unsigned value = 0;
  char rest = 0;
  if (s.size() != 10 || (s[1] != 'x' && s[1] != 'X') ||
      std::sscanf(s.c_str() + 2, "%8x%c", &value, &rest) != 1) {
    throw Failure(ErrorNumber::kTypeMismatch, "not 0x and 8 hex digits");
  }
  return static_cast<LCD::Long>(value);
}

std::string ZoomProblem(LCD::Long zoom) {
  return zoom >= 1 && zoom <= kMaxZoom ? "" : "not 1 to " + std::to_string(kMaxZoom);
}

std::string ColourProblem(LCD::Long colour) {
  const auto high = static_cast<std::uint32_t>(colour) >> 24;
  return high == 0x00 || high == 0x80 ? "" : "not a colour (0x00BBGGRR, or 0x80 and a system colour)";
}

// A value as a message shows it.
// (Appended piece by piece: GCC 12 at -O3 takes a literal + string for overlapping copies.)
std::string Shown(const Value& v) {
  if (v.type() != model::ValueType::kText) return v.ToText();
  std::string shown(1, '"');
  shown += v.ToText();
  shown += '"';
  return shown;
}

std::string Refusal(std::string_view property, const Value& v, const std::string& problem) {
  std::string refusal(property);
  refusal += ' ';
  refusal += Shown(v);
  refusal += ": ";
  refusal += problem;
  return refusal;
}

// A written value the property cannot take is error 380, and nothing changes.
void Require(std::string_view property, const Value& v, const std::string& problem) {
  if (problem.empty()) return;
  throw Failure(ErrorNumber::kInvalidPropertyValue,
                std::string(model::StandardText(ErrorNumber::kInvalidPropertyValue)) + ": " +
                    Refusal(property, v, problem));
}

}  // namespace

// One stored entry: its key, its default (given with every read and write), the stored value
// of the control's member, and the member restored from a stored value. A checked entry's
// value must pass its check, in a definition as in a write.
struct LCD::PersistedProperty {
  std::string_view key;
  Value (*default_value)();
  Value (*of)(const LCD&);
  void (*restore)(LCD&, const Value&);
  // What keeps a stored value from being the property's, or "" (raising Failure when it
  // cannot even be converted); nullptr: taken unchecked, as the first three always were and
  // as any text is a Text.
  std::string (*problem)(const Value&);

  void Restore(LCD& c, const Value& v) const {
    if (problem != nullptr) Require(key, v, problem(v));
    restore(c, v);
  }
};

// In the order they are stored; the first three as they always were.
constexpr LCD::PersistedProperty LCD::kPersistedProperties[10] = {
    {"Alignment", [] { return Value::Int16(0); },
     [](const LCD& c) { return Value::Int32(c.m_Alignment); },
     [](LCD& c, const Value& v) { c.m_Alignment = v.ToInt32(); }, nullptr},
    {"BorderStyle", [] { return Value::Int16(1); },
     [](const LCD& c) { return Value::Int32(c.m_BorderStyle); },
     [](LCD& c, const Value& v) { c.m_BorderStyle = v.ToInt32(); }, nullptr},
    {"Enabled", [] { return Value::Bool(true); },
     [](const LCD& c) { return Value::Bool(c.m_Enabled != model::kFalse); },
     [](LCD& c, const Value& v) { c.m_Enabled = v.ToBoolean(); }, nullptr},
    {"Format", [] { return Value::Text(""); },
     [](const LCD& c) { return Value::Text(c.m_Format); },
     [](LCD& c, const Value& v) { c.m_Format = v.ToText(); },
     [](const Value& v) { return lcd_detail::FormatProblem(v.ToText()); }},
    {"TimeZone", [] { return Value::Text(""); },
     [](const LCD& c) { return Value::Text(c.m_TimeZone); },
     [](LCD& c, const Value& v) { c.m_TimeZone = v.ToText(); },
     [](const Value& v) { return host::ZoneProblem(v.ToText()); }},
    {"Text", [] { return Value::Text(""); }, [](const LCD& c) { return Value::Text(c.m_Text); },
     [](LCD& c, const Value& v) { c.m_Text = v.ToText(); }, nullptr},
    {"Zoom", [] { return Value::Int16(1); }, [](const LCD& c) { return Value::Int32(c.m_Zoom); },
     [](LCD& c, const Value& v) { c.m_Zoom = v.ToInt32(); },
     [](const Value& v) { return ZoomProblem(v.ToInt32()); }},
    {"ForeColor", [] { return Value::Text(ColourText(0)); },
     [](const LCD& c) { return Value::Text(ColourText(c.m_ForeColor)); },
     [](LCD& c, const Value& v) { c.m_ForeColor = ColourOf(v); },
     [](const Value& v) { return ColourProblem(ColourOf(v)); }},
    {"BackColor", [] { return Value::Text(ColourText(kDefaultBackColor)); },
     [](const LCD& c) { return Value::Text(ColourText(c.BackColor())); },
     [](LCD& c, const Value& v) { c.UserControl::SetBackColor(ColourOf(v)); },
     [](const Value& v) { return ColourProblem(ColourOf(v)); }},
    {"BlinkColon", [] { return Value::Bool(false); },
     [](const LCD& c) { return Value::Bool(c.m_BlinkColon != model::kFalse); },
     [](LCD& c, const Value& v) { c.m_BlinkColon = v.ToBoolean(); },
     [](const Value& v) {
       v.ToBoolean();  // a text that is no Boolean fails here
       return std::string();
     }},
};

std::optional<std::string> LCD::CheckStoredProperty(std::string_view key, const Value& value) {
  for (const PersistedProperty& p : kPersistedProperties) {
    if (p.problem == nullptr || !model::SameName(p.key, key)) continue;
    std::string problem;
    try {
      problem = p.problem(value);
    } catch (const Failure& f) {
      problem = f.what();
    }
    if (problem.empty()) return std::nullopt;
    return Refusal(p.key, value, problem);
  }
  return std::nullopt;
}

LCD::Long LCD::Alignment() const { return m_Alignment; }

void LCD::SetAlignment(Long newValue) {
  m_Alignment = newValue;
  PropertyChanged("Alignment");
  ApplyProperties();
}

LCD::Long LCD::BorderStyle() const { return m_BorderStyle; }

void LCD::SetBorderStyle(Long newValue) {
  if (newValue < 0 || newValue > 1) return;
  m_BorderStyle = newValue;
  PropertyChanged("BorderStyle");
  ApplyProperties();
}

LCD::Boolean LCD::Enabled() const { return m_Enabled; }

void LCD::SetEnabled(Boolean newValue) {
  m_Enabled = newValue;
  PropertyChanged("Enabled");
  ApplyProperties();
}

const std::string& LCD::Format() const { return m_Format; }

void LCD::SetFormat(const std::string& newValue) {
  Require("Format", Value::Text(newValue), lcd_detail::FormatProblem(newValue));
  m_Format = newValue;
  Written("Format");
}

const std::string& LCD::TimeZone() const { return m_TimeZone; }

void LCD::SetTimeZone(const std::string& newValue) {
  Require("TimeZone", Value::Text(newValue), host::ZoneProblem(newValue));
  m_TimeZone = newValue;
  Written("TimeZone");
}

const std::string& LCD::Text() const { return m_Text; }

void LCD::SetText(const std::string& newValue) {
  m_Text = newValue;
  Written("Text");
}

LCD::Long LCD::Zoom() const { return m_Zoom; }

// The control takes its new height, and a running clock a surface of its new size.
void LCD::SetZoom(Long newValue) {
  Require("Zoom", Value::Int32(newValue), ZoomProblem(newValue));
  m_Zoom = newValue;
  Written("Zoom");
  ApplyZoom();
}

LCD::Long LCD::ForeColor() const { return m_ForeColor; }

void LCD::SetForeColor(Long newValue) {
  Require("ForeColor", Value::Text(ColourText(newValue)), ColourProblem(newValue));
  m_ForeColor = newValue;
  Written("ForeColor");
}

void LCD::SetBackColor(Long newValue) {
  Require("BackColor", Value::Text(ColourText(newValue)), ColourProblem(newValue));
  UserControl::SetBackColor(newValue);
  Written("BackColor");
}

LCD::Boolean LCD::BlinkColon() const { return m_BlinkColon; }

void LCD::SetBlinkColon(Boolean newValue) {
  m_BlinkColon = newValue != model::kFalse ? model::kTrue : model::kFalse;
  Written("BlinkColon");
}

// A write's last steps, as the first three's: the host told, the properties applied.
void LCD::Written(std::string_view property) {
  PropertyChanged(property);
  ApplyProperties();
}

void LCD::ApplyProperties() {
  UserControl::SetEnabled(m_Enabled);
  ShapeBorder(0).SetBorderStyle(model::To16(m_BorderStyle));
  ShapeBorder(1).SetBorderStyle(model::To16(m_BorderStyle));
}

// A new instance takes the stored set's defaults.
void LCD::UserControl_InitProperties() {
  for (const PersistedProperty& p : kPersistedProperties) p.Restore(*this, p.default_value());
  ApplyProperties();
  InitAccessibleProperties();
}

// Goes on past every failure: an entry that cannot be read, or a value its property refuses,
// leaves its member as it was.
void LCD::UserControl_ReadProperties(host::PropertyBag& PropBag) {
  for (const PersistedProperty& p : kPersistedProperties) {
    model::RunStep([&] { p.Restore(*this, PropBag.ReadProperty(p.key, p.default_value())); });
  }
  model::RunStep([&] { ApplyProperties(); });
  ReadAccessibleProperties(PropBag);
}

// The first failure ends the save: the entries after it stay unwritten.
void LCD::UserControl_WriteProperties(host::PropertyBag& PropBag) {
  for (const PersistedProperty& p : kPersistedProperties) {
    PropBag.WriteProperty(p.key, p.of(*this), p.default_value());
  }
  WriteAccessibleProperties(PropBag);
}

void LCD::UserControl_Click() { RaiseEvent(kClickEvent); }

void LCD::UserControl_DblClick() { RaiseEvent(kDblClickEvent); }

}  // namespace orv
