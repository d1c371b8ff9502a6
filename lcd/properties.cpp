// Alignment, BorderStyle and Enabled: their members, their stored entries, and the click
// events the control raises to its container.

#include <string_view>

#include "lcd/LCD.h"
#include "platform/model/failure.h"

namespace orv {
namespace {

using model::Value;

constexpr LCD::Long kClickEvent = 1;
constexpr LCD::Long kDblClickEvent = 2;

enum class Stored { kLong, kBoolean };

}  // namespace

// One stored entry: its key, the member it fills, and the default given with every read and
// write (a 16-bit integer for a Long, True or False for a Boolean).
struct LCD::PersistedProperty {
  std::string_view key;
  Stored type;
  Integer default_value;
  Long LCD::*long_member;
  Boolean LCD::*boolean_member;

  Value Default() const {
    return type == Stored::kLong ? Value::Int16(default_value)
                                 : Value::Bool(default_value != model::kFalse);
  }
  Value Of(const LCD& c) const {
    return type == Stored::kLong ? Value::Int32(c.*long_member)
                                 : Value::Bool(c.*boolean_member != model::kFalse);
  }
  void Restore(LCD& c, const Value& v) const {
    if (type == Stored::kLong) {
      c.*long_member = v.ToInt32();
    } else {
      c.*boolean_member = v.ToBoolean();
    }
  }
  void Reset(LCD& c) const {
    if (type == Stored::kLong) {
      c.*long_member = default_value;
    } else {
      c.*boolean_member = default_value;
    }
  }
};

// In the order they are stored.
constexpr LCD::PersistedProperty LCD::kPersistedProperties[3] = {
    {"Alignment", Stored::kLong, 0, &LCD::m_Alignment, nullptr},
    {"BorderStyle", Stored::kLong, 1, &LCD::m_BorderStyle, nullptr},
    {"Enabled", Stored::kBoolean, model::kTrue, nullptr, &LCD::m_Enabled},
};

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

void LCD::ApplyProperties() {
  UserControl::SetEnabled(m_Enabled);
  ShapeBorder(0).SetBorderStyle(model::To16(m_BorderStyle));
  ShapeBorder(1).SetBorderStyle(model::To16(m_BorderStyle));
}

// A new instance takes the stored set's defaults.
void LCD::UserControl_InitProperties() {
  for (const PersistedProperty& p : kPersistedProperties) p.Reset(*this);
  ApplyProperties();
  InitAccessibleProperties();
}

// Goes on past every failure: an entry that cannot be read leaves its member as it was.
void LCD::UserControl_ReadProperties(host::PropertyBag& PropBag) {
  for (const PersistedProperty& p : kPersistedProperties) {
    model::RunStep([&] { p.Restore(*this, PropBag.ReadProperty(p.key, p.Default())); });
  }
  model::RunStep([&] { ApplyProperties(); });
  ReadAccessibleProperties(PropBag);
}

// The first failure ends the save: the entries after it stay unwritten.
void LCD::UserControl_WriteProperties(host::PropertyBag& PropBag) {
  for (const PersistedProperty& p : kPersistedProperties) {
    PropBag.WriteProperty(p.key, p.Of(*this), p.Default());
  }
  WriteAccessibleProperties(PropBag);
}

void LCD::UserControl_Click() { RaiseEvent(kClickEvent); }

void LCD::UserControl_DblClick() { RaiseEvent(kDblClickEvent); }

}  // namespace orv
