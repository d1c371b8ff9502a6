/*
 * Looks properties up by a linear, case-blind search over the entries, and drops an entry once its
 * value returns to the default, so a reader must pass the same default as the writer to get that
 * value back.
 */
#include "platform/host/definition/property_bag.h"

#include <algorithm>

#include "platform/model/names.h"

namespace orv::host {

model::Value PropertyBag::ReadProperty(std::string_view key,
                                       const model::Value& default_value) const {
  for (const PropertyEntry& e : entries_) {
    if (model::SameName(e.key, key)) return e.value;
  }
  return default_value;
}

void PropertyBag::WriteProperty(std::string_view key, const model::Value& value,
                                const model::Value& default_value) {
  const auto stored = std::find_if(entries_.begin(), entries_.end(),
                                   [&](const PropertyEntry& e) { return model::SameName(e.key, key); });
  // Writing a default over nothing stored changes nothing.
  if (value == default_value) {
    if (stored != entries_.end()) entries_.erase(stored);
  } else if (stored != entries_.end()) {
    stored->value = value;
  } else {
    entries_.push_back({std::string(key), value});
  }
}

}  // namespace orv::host
