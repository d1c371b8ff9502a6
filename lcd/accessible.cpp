// AccessibleName and AccessibleDescription: what assistive technology calls the clock and
// what it says of it, stored after the other properties, each left out while empty.

#include <string_view>
#include <utility>

#include "lcd/LCD.h"
#include "platform/model/failure.h"

namespace orv {
namespace {

using model::Value;

// Each key is both the stored entry's name and the name given to PropertyChanged. Reads and writes
// share it, so a respelled key would no longer find entries already saved.
constexpr std::string_view kNameKey = "AccessibleName";
constexpr std::string_view kDescriptionKey = "AccessibleDescription";

}  // namespace

std::string LCD::AccessibleName() const {
  return m_AccessibleName;
}

// The member is set first because ApplyAccessible takes its values from the members, not from an
// argument.
void LCD::SetAccessibleName(std::string newValue) {
  m_AccessibleName = std::move(newValue);
  PropertyChanged(kNameKey);
  ApplyAccessible();
}

std::string LCD::AccessibleDescription() const {
  return m_AccessibleDescription;
}

void LCD::SetAccessibleDescription(std::string newValue) {
  m_AccessibleDescription = std::move(newValue);
  PropertyChanged(kDescriptionKey);
  ApplyAccessible();
}

// The UserControl:: qualifier is essential: LCD's setters hide the host's, and calling them from
// here would re-enter this method without end.
void LCD::ApplyAccessible() {
  UserControl::SetAccessibleName(m_AccessibleName);
  UserControl::SetAccessibleDescription(m_AccessibleDescription);
}

void LCD::InitAccessibleProperties() {
  m_AccessibleName.clear();
  m_AccessibleDescription.clear();
  ApplyAccessible();
}

// Three separate steps, so a name that cannot be read keeps its old value while the description is
// still read and both are applied.
void LCD::ReadAccessibleProperties(host::PropertyBag& PropBag) {
  model::RunStep(
      [&] { m_AccessibleName = PropBag.ReadProperty(kNameKey, Value::Text("")).ToText(); });
  model::RunStep([&] {
    m_AccessibleDescription = PropBag.ReadProperty(kDescriptionKey, Value::Text("")).ToText();
  });
  model::RunStep([&] { ApplyAccessible(); });
}

void LCD::WriteAccessibleProperties(host::PropertyBag& PropBag) {
  PropBag.WriteProperty(kNameKey, Value::Text(m_AccessibleName), Value::Text(""));
  PropBag.WriteProperty(kDescriptionKey, Value::Text(m_AccessibleDescription), Value::Text(""));
}

}  // namespace orv
