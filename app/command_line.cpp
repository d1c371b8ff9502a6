/*
 * Turns the program's arguments into one action for main to carry out, and holds the texts that
 * the help and version actions print. ParseCommandLine walks the arguments once and passes those
 * with two leading dashes to LongOptionAction, which looks them up in a small table. Nothing is
 * printed or exited here: a mistake comes back as a usage error carrying its message, without
 * program name or newline, and main adds both.
 */
#include "app/command_line.h"

#include "app/version.h"

namespace orv::app {

namespace {

struct LongOption {
  std::string_view name;
  CommandLine::Action action;
};
constexpr LongOption kLongOptions[] = {
    {"help", CommandLine::Action::kHelp},
    {"version", CommandLine::Action::kVersion},
};

CommandLine UsageError(std::string text) {
  return {CommandLine::Action::kUsageError, std::move(text)};
}

// "--name", "--name=value" or an abbreviation that names one option.
CommandLine LongOptionAction(std::string_view arg) {
  std::string_view name = arg.substr(2);
  const auto equals = name.find('=');
  if (equals != std::string_view::npos) name = name.substr(0, equals);
  const LongOption* found = nullptr;
  for (const LongOption& option : kLongOptions) {
    // An exact name ends the search, so it wins even over an earlier entry that it merely
    // abbreviates.
    if (option.name == name) {
      found = &option;
      break;
    }
    // The empty name is a prefix of everything, so "--=x" is kept out here and ends up
    // unrecognized.
    if (!name.empty() && option.name.starts_with(name)) {
      if (found != nullptr) return UsageError("option '" + std::string(arg) + "' is ambiguous");
      found = &option;
    }
  }
  if (found == nullptr) return UsageError("unrecognized option '" + std::string(arg) + "'");
  // Checked after the lookup so the message can give the full name: "--he=1" reports '--help',
  // while "--foo=1" is already unrecognized.
  if (equals != std::string_view::npos) {
    return UsageError("option '--" + std::string(found->name) + "' doesn't allow an argument");
  }
  return {found->action, {}};
}

}  // namespace

// As getopt_long does: options in order, the first --help or --version acts at once; an
// operand anywhere (or after "--") is an error only once every option has been read.
CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  // A null data pointer means no operand yet; testing for emptiness instead would let an empty
  // argument "" pass unnoticed.
  std::string_view operand;
  bool options = true;
  for (std::string_view arg : args) {
    if (options && arg == "--") {
      options = false;
    } else if (options && arg.starts_with("--")) {
      CommandLine line = LongOptionAction(arg);
      if (line.action != CommandLine::Action::kRun) return line;
    } else if (options && arg.size() > 1 && arg[0] == '-') {
      // Only the first letter decides, so "-hx" also asks for help.
      if (arg[1] == 'h') return {CommandLine::Action::kHelp, {}};
      return UsageError(std::string("invalid option -- '") + arg[1] + "'");
    } else if (operand.data() == nullptr) {
      operand = arg;
    }
  }
  if (operand.data() != nullptr) return UsageError("extra operand '" + std::string(operand) + "'");
  return {};
}

// The options and exit statuses are written out by hand, so a change to kLongOptions or to main's
// return values needs one here too.
std::string HelpText() {
  return "Usage: orvanta [OPTION]\n"
         "Show the time of day as a liquid-crystal seven-segment clock in a small window.\n"
         "\n"
         "  -h, --help     display this help and exit\n"
         "      --version  output version information and exit\n"
         "\n"
         "Environment:\n"
         "  DISPLAY          the X server to open the window on; tried first\n"
         "  WAYLAND_DISPLAY  the Wayland compositor, when no X server can be reached\n"
         "  TZ               the time zone of the time shown\n"
         "  LC_ALL, LC_TIME, LANG\n"
         "                   the locale whose time format is shown\n"
         "\n"
         "Exit status:\n"
         "  0    the window was closed (its close button, SIGINT or SIGTERM)\n"
         "  1    no window could be opened, or the program failed while running\n"
         "  2    a wrong command line\n"
         "  130  SIGINT before the window existed (143: SIGTERM)\n"
         "\n"
         "Report bugs to the Orvanta authors through the project's issue tracker.\n";
}

std::string VersionText() {
  // The first operand must be a std::string, since two character arrays cannot be joined with +.
  return std::string(version::kProductName) + " " + version::kProductVersion +
         "\n"
         "Copyright (C) the Orvanta authors.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace orv::app
