/*
 * Counts and cuts UTF-8 text by character rather than by byte. Starts lists the byte offset of
 * each character, and the other functions index that list.
 */
#include "platform/a11y/text.h"

#include <vector>

namespace orv::a11y {
namespace {

// Bytes after a character's first have 10 as their top bits.
bool Continues(unsigned char c) {
  return (c & 0xC0) == 0x80;
}

// Where each character begins, and the text's end last.
std::vector<std::size_t> Starts(std::string_view s) {
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!Continues(static_cast<unsigned char>(s[i]))) starts.push_back(i);
  }
  starts.push_back(s.size());
  return starts;
}

}  // namespace

std::int32_t CharacterCount(std::string_view utf8) {
  // The end entry is no character: "aé" gives 0, 1 and 3, so 2.
  return static_cast<std::int32_t>(Starts(utf8).size() - 1);
}

std::string Characters(std::string_view utf8, std::int32_t start, std::int32_t end) {
  const std::vector<std::size_t> starts = Starts(utf8);
  const auto count = static_cast<std::int32_t>(starts.size() - 1);
  // A negative end means the end of the text.
  if (end < 0 || end > count) end = count;
  if (start < 0) start = 0;
  if (start >= end) return {};
  return std::string(
      utf8.substr(starts[static_cast<std::size_t>(start)],
                  starts[static_cast<std::size_t>(end)] - starts[static_cast<std::size_t>(start)]));
}

std::int32_t CharacterAt(std::string_view utf8, std::int32_t offset) {
  const std::string c = Characters(utf8, offset, offset + 1);
  if (c.empty()) return 0;
  const auto lead = static_cast<unsigned char>(c[0]);
  const std::size_t length = c.size();
  // The lead byte's length bits are masked off: é is C3 A9, so C3 & 1F is 3, and 3 << 6 | 29 is
  // E9.
  std::int32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) cp = cp << 6 | (static_cast<unsigned char>(c[i]) & 0x3F);
  return cp;
}

}  // namespace orv::a11y
