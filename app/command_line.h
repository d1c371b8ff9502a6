#pragma once
// orvanta's command line, in the GNU form: --help and --version (or a unique abbreviation),
// the first of them wins; anything else is a usage error.

#include <span>
#include <string>
#include <string_view>

namespace orv::app {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion, kUsageError };
  Action action = Action::kRun;
  std::string error;  // for kUsageError: "unrecognized option '--x'" and the like
};

CommandLine ParseCommandLine(std::span<const std::string_view> args);

// The texts --help and --version print, and the line after a usage error.
std::string HelpText();
std::string VersionText();
inline constexpr char kTryHelp[] = "Try 'orvanta --help' for more information.\n";

}  // namespace orv::app
