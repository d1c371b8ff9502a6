#pragma once
// The checks of single values that reading a definition makes, each failing with a
// DefinitionError that names the place in the source.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/definition/pointer.h"
#include "platform/host/definition/property_bag.h"
#include "platform/model/value.h"
#include "platform/raster/types.h"

namespace orv::host::definition_detail {

// A found value as a message shows it: scalars as written, containers by their kind.
std::string Shown(const Json& j);

// The checks for one source, which every failure names.
class ValueChecks {
 public:
  explicit ValueChecks(std::string_view source) : source_(source) {}

  [[noreturn]] void Fail(const std::string& pointer, const std::string& problem) const;

  // j must be an object holding no fields besides `fields`.
  void Object(const Json& j, const std::string& pointer,
              std::span<const std::string_view> fields) const;

  const Json* Optional(const Json& object, std::string_view key) const;
  const Json& Required(const Json& object, const std::string& pointer, std::string_view key) const;
  std::int64_t Integer(const Json& j, const std::string& pointer, std::int64_t lo,
                       std::int64_t hi) const;
  std::string String(const Json& j, const std::string& pointer) const;
  bool Bool(const Json& j, const std::string& pointer) const;
  const Json& Array(const Json& j, const std::string& pointer) const;
  ModuleLCDComponent::ColorRef Colour(const Json& j, const std::string& at) const;
  model::Value PropertyValue(model::ValueType type, const Json* j,
                             const std::string& pointer) const;
  std::vector<PropertyEntry> Properties(const Json& object, const std::string& pointer) const;

 private:
  std::string source_;
};

}  // namespace orv::host::definition_detail
