#pragma once
// A control's stored property set: entries in order, keys matched regardless of letter case,
// and a value equal to its default (by value) never stored.

#include <string>
#include <string_view>
#include <vector>

#include "platform/model/value.h"

namespace orv::host {

struct PropertyEntry {
  std::string key;
  model::Value value;
  bool operator==(const PropertyEntry&) const = default;
};

class PropertyBag {
 public:
  PropertyBag() = default;
  explicit PropertyBag(std::vector<PropertyEntry> entries) : entries_(std::move(entries)) {}

  // The stored value for key, or default_value when none is stored.
  model::Value ReadProperty(std::string_view key, const model::Value& default_value) const;

  // Stores value under key unless it equals default_value by value, in which case any stored
  // entry for key is removed. A stored key keeps its place and its spelling.
  void WriteProperty(std::string_view key, const model::Value& value,
                     const model::Value& default_value);

  const std::vector<PropertyEntry>& entries() const { return entries_; }

 private:
  std::vector<PropertyEntry> entries_;
};

}  // namespace orv::host
