// Alignment, BorderStyle and Enabled: their members, their stored entries, and the click
// events the control raises to its container.

#include "lcd/LCD.h"
#include "platform/model/failure.h"

namespace orv {
namespace {

using model::Value;

constexpr LCD::Long kClickEvent = 1;
constexpr LCD::Long kDblClickEvent = 2;

}  // namespace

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

void LCD::UserControl_InitProperties() {
  m_Alignment = 0;
  m_BorderStyle = 1;
  m_Enabled = model::kTrue;
  ApplyProperties();
}

// Goes on past every failure: an entry that cannot be read leaves its member as it was.
void LCD::UserControl_ReadProperties(host::PropertyBag& PropBag) {
  using model::RunStep;
  RunStep([&] { m_Alignment = PropBag.ReadProperty("Alignment", Value::Int16(0)).ToInt32(); });
  RunStep([&] { m_BorderStyle = PropBag.ReadProperty("BorderStyle", Value::Int16(1)).ToInt32(); });
  RunStep([&] { m_Enabled = PropBag.ReadProperty("Enabled", Value::Bool(true)).ToBoolean(); });
  RunStep([&] { ApplyProperties(); });
}

void LCD::UserControl_WriteProperties(host::PropertyBag& PropBag) {
  PropBag.WriteProperty("Alignment", Value::Int32(m_Alignment), Value::Int16(0));
  PropBag.WriteProperty("BorderStyle", Value::Int32(m_BorderStyle), Value::Int16(1));
  PropBag.WriteProperty("Enabled", Value::Bool(m_Enabled != model::kFalse), Value::Bool(true));
}

void LCD::UserControl_Click() { RaiseEvent(kClickEvent); }

void LCD::UserControl_DblClick() { RaiseEvent(kDblClickEvent); }

}  // namespace orv
