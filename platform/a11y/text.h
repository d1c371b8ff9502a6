#pragma once
// AT-SPI counts text in characters (code points), the host keeps it in UTF-8.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::a11y {

std::int32_t CharacterCount(std::string_view utf8);
// The characters from start to end; an end of -1, or past the last, is the end of the text.
std::string Characters(std::string_view utf8, std::int32_t start, std::int32_t end);
// The code point at the offset, 0 outside the text.
std::int32_t CharacterAt(std::string_view utf8, std::int32_t offset);

}  // namespace orv::a11y
