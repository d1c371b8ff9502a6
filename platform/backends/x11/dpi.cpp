#include "platform/backends/x11/dpi.h"

#include <xcb/xcb_xrm.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/host/backend.h"

namespace orv::backends::x11 {

std::optional<float> XftDpi(std::string_view resources) {
  // The X resource database with X's own matching: Xft.dpi, Xft*dpi, *dpi and their
  // precedence, as Xft itself asks (name Xft.dpi, class Program.Name).
  const std::unique_ptr<xcb_xrm_database_t, decltype(&xcb_xrm_database_free)> database(
      xcb_xrm_database_from_string(std::string(resources).c_str()), &xcb_xrm_database_free);
  char* found = nullptr;
  if (database == nullptr ||
      xcb_xrm_resource_get_string(database.get(), "Xft.dpi", "Program.Name", &found) < 0) {
    return std::nullopt;
  }
  const std::unique_ptr<char, decltype(&std::free)> owned(found, &std::free);
  std::string_view value(found);
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) {
    value.remove_suffix(1);
  }
  double dpi = 0.0;
  const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), dpi);
  if (error != std::errc{} || rest != value.data() + value.size() || !std::isfinite(dpi) ||
      dpi < host::kLowestDpi || dpi > 1e6) {
    return std::nullopt;  // the entry that wins decides, even a bad one
  }
  return static_cast<float>(dpi);
}

}  // namespace orv::backends::x11
