/*
 * Turns the program's words into a CommandLine and builds the texts for help and version. One
 * option table feeds the scanner, the error messages and the help, so they agree on names and
 * arguments. ParseCommandLine copies the words into a writable argv for getopt_long to walk; Take
 * checks each option's value and stores it in the choices, and the first error ends the scan.
 * Afterwards, leftover operands and options that exclude each other are refused. The scan runs on
 * getopt's globals (optind, optarg, optopt), so two parses must not overlap.
 */
#include "app/command_line.h"

#include <getopt.h>

#include <charconv>
#include <string_view>
#include <vector>

#include "app/version.h"
#include "lcd/time_format.h"
#include "platform/host/zone_time.h"

namespace orv::app {

namespace {

// getopt_long's codes: -h's own letter, then one past any byte for the long-only options.
enum Code : int {
  kHelp = 'h',
  kVersion = 256,
  kFormat,
  kTwelveHour,
  kTwentyFourHour,
  kNoSeconds,
  kZone,
  kZoom,
  kForeground,
  kBackground,
  kBlinkColon,
  kOnTop,
  kPosition,
  kDefaults,
};

// The options, in the order --help lists them. `help` may run on over lines split by '\n'.
struct Option {
  const char* name;
  const char* argument;  // nullptr: it takes none; "[=no]": it may be turned off
  int code;
  const char* help;
};
// A new row also needs its code in Code and a case in Take, whose default ignores unknown codes.
constexpr Option kOptions[] = {
    {"format", "FORMAT", kFormat,
     "the clock's text as strftime(3) writes it, from\n"
     "%H %I %k %l %M %S %p %d %e %m %y %Y %%; empty: the\n"
     "locale's time"},
    {"12-hour", nullptr, kTwelveHour, "hours 1 to 12, with AM or PM"},
    {"24-hour", nullptr, kTwentyFourHour, "hours 0 to 23"},
    {"no-seconds", nullptr, kNoSeconds, "hours and minutes only"},
    {"zone", "ZONE", kZone,
     "a zone of the time zone database (Asia/Tokyo); empty:\n"
     "the user's, as TZ says"},
    {"zoom", "N", kZoom, "the digits and the window N times the size, 1 to 16"},
    {"foreground", "COLOR", kForeground, "the segments' colour, #rrggbb"},
    {"background", "COLOR", kBackground, "the face's colour, #rrggbb"},
    {"blink-colon", "[=no]", kBlinkColon, "colons lit in the first half of each second"},
    {"on-top", "[=no]", kOnTop, "keep the window above the others (not on Wayland)"},
    {"position", "X,Y", kPosition,
     "the window's top left corner on the screen, in pixels\n"
     "(not on Wayland, where the compositor places windows)"},
    {"defaults", nullptr, kDefaults, "the built-in clock and window; nothing is saved"},
    {"help", nullptr, kHelp, "display this help and exit"},
    {"version", nullptr, kVersion, "output version information and exit"},
};

// Compared by content, as equal string literals need not share an address.
constexpr char kOptional[] = "[=no]";

const Option* OptionOf(int code) {
  for (const Option& o : kOptions) {
    if (o.code == code) return &o;
  }
  return nullptr;
}

CommandLine UsageError(std::string text) {
  return {CommandLine::Action::kUsageError, std::move(text), {}};
}

// `code` must be one from kOptions, because OptionOf's result is used unchecked. The message gives
// the option's full name even when the user abbreviated it.
std::string BadValue(int code, std::string_view value, std::string_view why) {
  return "invalid argument '" + std::string(value) + "' for '--" + OptionOf(code)->name +
         "': " + std::string(why);
}

// A whole decimal number, optionally signed, all of `text`.
std::optional<long> Whole(std::string_view text) {
  long n = 0;
  // from_chars accepts a minus but no plus, so the plus is dropped first.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // Stopping short of the end refuses "12px"; a number too large for long comes back as an error.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return n;
}

// "#rrggbb" as the host's 0x00BBGGRR.
std::optional<std::uint32_t> Colour(std::string_view text) {
  if (text.size() != 7 || text[0] != '#') return std::nullopt;
  std::uint32_t rgb = 0;
  const auto [end, error] = std::from_chars(text.data() + 1, text.data() + 7, rgb, 16);
  if (error != std::errc() || end != text.data() + 7) return std::nullopt;
  // Swaps red and blue and leaves green: "#ff8000" is read as 0xFF8000 and becomes 0x000080FF.
  return ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | (rgb >> 16);
}

// Takes the value of one option into `choices`; an error text when it is not one.
std::string Take(int code, std::string_view value, Choices& choices) {
  // Options arrive in command-line order and a later one overwrites an earlier one: --12-hour
  // --24-hour leaves 24.
  switch (code) {
    case kFormat: {
      if (const std::string why = lcd_detail::FormatProblem(value); !why.empty()) {
        return BadValue(code, value, why);
      }
      // A copy, since `value` points into words that ParseCommandLine destroys on return.
      choices.format = std::string(value);
      break;
    }
    case kTwelveHour: choices.hours = 12; break;
    case kTwentyFourHour: choices.hours = 24; break;
    case kNoSeconds: choices.no_seconds = true; break;
    case kZone: {
      if (const std::string why = host::ZoneProblem(value); !why.empty()) return BadValue(code, value, why);
      choices.zone = std::string(value);
      break;
    }
    case kZoom: {
      const std::optional<long> n = Whole(value);
      // The range is checked while the number is still a long, so the cast below cannot lose
      // digits. The message and the help spell out kMaxZoom's value and must change with it.
      if (!n || *n < 1 || *n > kMaxZoom) return BadValue(code, value, "not a whole number from 1 to 16");
      choices.zoom = static_cast<int>(*n);
      break;
    }
    case kForeground:
    case kBackground: {
      const std::optional<std::uint32_t> colour = Colour(value);
      if (!colour) return BadValue(code, value, "not a colour #rrggbb");
      (code == kForeground ? choices.foreground : choices.background) = colour;
      break;
    }
    case kBlinkColon:
    case kOnTop: {
      // A bare --on-top arrives as "" and means yes.
      if (value != "" && value != "yes" && value != "no") return BadValue(code, value, "not yes or no");
      (code == kBlinkColon ? choices.blink_colon : choices.on_top) = value != "no";
      break;
    }
    case kPosition: {
      const std::size_t comma = value.find(',');
      // Without a comma this takes the whole text, and the missing y then refuses it. For "1,2,3"
      // the second part is "2,3", which Whole refuses.
      const std::optional<long> x = Whole(value.substr(0, comma));
      const std::optional<long> y =
          comma == std::string_view::npos ? std::nullopt : Whole(value.substr(comma + 1));
      if (!x || !y || *x < -kMaxPosition || *x > kMaxPosition || *y < -kMaxPosition ||
          *y > kMaxPosition) {
        return BadValue(code, value, "not X,Y in pixels from -16384 to 16384");
      }
      choices.position = ScreenPoint{static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y)};
      break;
    }
    case kDefaults: choices.defaults = true; break;
    default: break;
  }
  return {};
}

// What getopt_long stopped at, in its own words; it is told to print nothing itself, so that
// the Windows program can show the line where its user sees it.
std::string Rejected(std::string_view word) {
  if (!word.starts_with("--")) {
    return std::string("invalid option -- '") + static_cast<char>(optopt) + "'";
  }
  // "--zo=3" gives "zo". Without '=', find returns npos and the oversized count is cut to the rest
  // of the word.
  const std::string_view name = word.substr(2, word.find('=') - 2);
  if (optopt != 0) {  // one of ours, given or missing its argument
    const std::string option = std::string("--") + OptionOf(optopt)->name;
    // An attached value can only be the complaint where none is allowed; otherwise the value is
    // missing.
    if (word.find('=') != std::string_view::npos) return "option '" + option + "' doesn't allow an argument";
    return "option '" + option + "' requires an argument";
  }
  // getopt_long accepts an abbreviation that fits one option. "--zo" fits two, so the message ends
  // in: '--zone' '--zoom'.
  std::string candidates;
  int matches = 0;
  for (const Option& o : kOptions) {
    if (std::string_view(o.name).starts_with(name)) {
      candidates += std::string(" '--") + o.name + "'";
      ++matches;
    }
  }
  // An empty name, as in "--=x", is a prefix of every option and would list them all, so it counts
  // as unrecognized.
  if (matches > 1 && !name.empty()) {
    return "option '--" + std::string(name) + "' is ambiguous; possibilities:" + candidates;
  }
  return "unrecognized option '" + std::string(word) + "'";
}

}  // namespace

CommandLine ParseCommandLine(std::span<const std::string_view> args) {
  std::vector<std::string> words{"orvanta"};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Pointers are taken only once `words` is complete; growing it later could move the strings and
  // leave argv dangling.
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  std::vector<option> table;
  for (const Option& o : kOptions) {
    const int argument = o.argument == nullptr          ? no_argument
                         : std::string_view(o.argument) == kOptional ? optional_argument
                                                                      : required_argument;
    // With a null flag pointer getopt_long returns the option's code itself.
    table.push_back({o.name, argument, nullptr, o.code});
  }
  // getopt_long finds the end of the table by this zeroed row.
  table.push_back({nullptr, 0, nullptr, 0});

  CommandLine line;
  opterr = 0;
  optind = 0;  // a fresh scan (glibc and mingw-w64 both start over at 0)
  const int argc = static_cast<int>(words.size());
  for (;;) {
    // The leading colon makes a missing argument come back as ':' instead of '?'.
    const int result = getopt_long(argc, argv.data(), ":h", table.data(), nullptr);
    if (result == -1) break;
    // Returns at once, so "--help --zoom=99" shows the help while "--zoom=99 --help" reports the
    // bad zoom.
    if (result == kHelp) return {CommandLine::Action::kHelp, {}, {}};
    if (result == kVersion) return {CommandLine::Action::kVersion, {}, {}};
    if (result == '?' || result == ':') return UsageError(Rejected(argv[static_cast<std::size_t>(optind - 1)]));
    // optarg is null for an option given no value, and a string_view must not be built from null.
    std::string error = Take(result, optarg != nullptr ? optarg : "", line.choices);
    if (!error.empty()) return UsageError(std::move(error));
  }
  if (optind < argc) return UsageError("extra operand '" + std::string(argv[static_cast<std::size_t>(optind)]) + "'");
  const Choices& c = line.choices;
  // Tested after the scan so that the order of the options does not matter. Even an empty --format
  // counts as given.
  if (c.format && (c.hours || c.no_seconds)) {
    return UsageError(std::string("--format cannot be given with --") +
                      (c.hours ? OptionOf(*c.hours == 12 ? kTwelveHour : kTwentyFourHour)->name
                               : "no-seconds"));
  }
  return line;
}

std::string HelpText() {
  std::string options;
  for (const Option& o : kOptions) {
    // Both prefixes are eight characters wide, which lines up the long names.
    std::string left = o.code == kHelp ? "  -h, --" : "      --";
    left += o.name;
    if (o.argument != nullptr) {
      // The optional form already carries its '=' inside the brackets.
      if (o.argument != std::string_view(kOptional)) left += '=';
      left += o.argument;
    }
    // The help starts at column 26, or two blanks after a longer name. "--foreground=COLOR" with
    // its indent takes 24, so it just fits.
    left.resize(std::max<std::size_t>(left.size() + 2, 26), ' ');
    std::string_view help = o.help;
    for (std::size_t end; (end = help.find('\n')) != std::string_view::npos; help.remove_prefix(end + 1)) {
      options += left + std::string(help.substr(0, end)) + "\n";
      // Continuation lines get blanks in place of the option's name.
      left.assign(26, ' ');
    }
    options += left + std::string(help) + "\n";
  }
  // Neighbouring literals are joined by the compiler, so the conditional parts below must stay
  // plain literals with no + between them.
  return "Usage: orvanta [OPTION]\n"
         "Show the time of day as a seven-segment clock: a liquid-crystal face in a small\n"
         "window.\n"
         "\n" +
         options +
         "\n"
         "When the window closes, where it is and the choices in effect are saved in\n"
#ifdef _WIN32
         "%APPDATA%\\orvanta\\Orvanta.json,\n"
#else
         "$XDG_CONFIG_HOME/orvanta/Orvanta.json (~/.config/orvanta/ when unset),\n"
#endif
         "and the next start restores them; options given override them and are saved\n"
         "too. On Wayland no position is saved.\n"
         "\n"
         "Environment:\n"
         "  DISPLAY          the X server to open the window on; tried first\n"
         "  WAYLAND_DISPLAY  the Wayland compositor, when no X server can be reached\n"
         "  TZ               the time zone of the time shown\n"
         "  LC_ALL, LC_TIME, LANG\n"
         "                   the locale whose time format is shown\n"
#ifndef _WIN32
         "  XDG_CONFIG_HOME  where the window is saved\n"
         "  AT_SPI_BUS_ADDRESS, DBUS_SESSION_BUS_ADDRESS\n"
         "                   where screen readers are asked for (the accessibility bus; else\n"
         "                   the session bus's org.a11y.Status says whether one runs)\n"
#endif
         "\n"
         "Exit status:\n"
         "  0    the window was closed (its close button, SIGINT or SIGTERM)\n"
         "  1    no window could be opened, or the program failed while running\n"
         "  2    a wrong command line\n"
         "  130  SIGINT before the window existed (143: SIGTERM)\n"
         "\n"
         "Report bugs to the Orvanta authors at <" +
         version::kBugUrl + ">;\nthe project's homepage is <" + version::kHomepage + ">.\n";
}

std::string VersionText() {
  return std::string(version::kProductName) + " " + version::kProductVersion +
         "\n"
         "Copyright (C) the Orvanta authors.\n"
         "License MIT: <https://opensource.org/licenses/MIT>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

}  // namespace orv::app
