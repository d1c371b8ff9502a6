/*
 * Scans a resource database string line by line and returns the number in its last Xft.dpi entry,
 * with names and values trimmed of blanks.
 */
#include "platform/backends/x11/dpi.h"

#include <charconv>
#include <cmath>

#include "platform/host/backend.h"

namespace orv::backends::x11 {
namespace {

std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

}  // namespace

std::optional<float> XftDpi(std::string_view resources) {
  std::optional<float> found;
  while (!resources.empty()) {
    const auto end = resources.find('\n');
    std::string_view line = resources.substr(0, end);
    // When no newline is left, the final line is still read and resources becomes empty, which
    // ends the loop.
    resources = end == std::string_view::npos ? std::string_view{} : resources.substr(end + 1);
    const auto colon = line.find(':');
    if (colon == std::string_view::npos || Trim(line.substr(0, colon)) != "Xft.dpi") continue;
    const std::string_view value = Trim(line.substr(colon + 1));
    double dpi = 0.0;
    const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
    // The number must fill the whole value: "120dpi" parses as 120 but stops at the d, so it is
    // refused.
    if (error != std::errc{} || rest != value.data() + value.size() || !std::isfinite(dpi) ||
        dpi < host::kLowestDpi || dpi > 1e6) {
      found.reset();  // the last entry wins, even a bad one
      continue;
    }
    found = static_cast<float>(dpi);
  }
  return found;
}

}  // namespace orv::backends::x11
