#pragma once
// orvanta's command line, in the GNU form, read by the C library's getopt_long: --help and
// --version (the first of them wins), and the choices of the clock and its window. A wrong
// word or a bad value is a usage error naming it.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orv::app {

struct ScreenPoint {
  std::int32_t x = 0, y = 0;  // pixels
  bool operator==(const ScreenPoint&) const = default;
};

// What the command line chose; unset is "as saved, else the built-in window".
struct Choices {
  std::optional<std::string> format;  // strftime's conversions; "" the regional time
  std::optional<int> hours;           // 12 or 24
  bool no_seconds = false;
  std::optional<std::string> zone;    // an IANA zone name; "" the user's
  std::optional<int> zoom;            // 1 to 16
  std::optional<std::uint32_t> foreground, background;  // 0x00BBGGRR
  std::optional<bool> blink_colon;
  std::optional<bool> on_top;
  std::optional<ScreenPoint> position;  // the window frame's top left corner
  bool defaults = false;                // the built-in window, and nothing saved
  bool operator==(const Choices&) const = default;
};

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::string error;  // for kUsageError: "unrecognized option '--x'" and the like
  Choices choices;
};

// `args` are the words after the program's name.
CommandLine ParseCommandLine(std::span<const std::string_view> args);

// The texts --help and --version print, and the line after a usage error.
std::string HelpText();
std::string VersionText();
inline constexpr char kTryHelp[] = "Try 'orvanta --help' for more information.\n";

inline constexpr int kMaxZoom = 16;
// How far from the screen's origin a window may be placed, either way.
inline constexpr std::int32_t kMaxPosition = 16384;

}  // namespace orv::app
