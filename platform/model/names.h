#pragma once
// Names as the component model compares them: ASCII letters without regard to case, every
// other byte as it is.

#include <string>
#include <string_view>

namespace orv::model {

char LowerAscii(char c);
std::string LowerAscii(std::string_view text);

// ASCII case-insensitive equality, as the component model matches names and keys.
bool SameName(std::string_view a, std::string_view b);

}  // namespace orv::model
