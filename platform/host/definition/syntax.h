#pragma once
// The text of a definition as JSON, or a DefinitionError for its first syntax error (by line
// and column) or repeated key (by pointer).

#include <string_view>

#include "platform/host/definition/pointer.h"

namespace orv::host::definition_detail {

Json Parse(std::string_view text, std::string_view source);

}  // namespace orv::host::definition_detail
