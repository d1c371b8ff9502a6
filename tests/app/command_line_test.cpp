// The command line as GNU programs read it: the first of --help and --version wins, a unique
// abbreviation is the option, and every other word is a usage error naming it.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/version.h"

namespace orv::app {
namespace {

using Action = CommandLine::Action;

// The error is empty for every action but kUsageError.
struct Case {
  std::vector<std::string_view> args;
  Action action;
  std::string error;
};

void ExpectEach(std::span<const Case> cases) {
  for (const Case& c : cases) {
    std::string joined;
    for (std::string_view a : c.args) joined += std::string(a) + " ";
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << joined;
    EXPECT_EQ(line.error, c.error) << joined;
  }
}

TEST(CommandLine, ReadsOptionsInOrderAndNamesWhatItRejects) {
  const Case cases[] = {
      {{}, Action::kRun, ""},
      {{"--help"}, Action::kHelp, ""},
      {{"-h"}, Action::kHelp, ""},
      {{"--version"}, Action::kVersion, ""},
      {{"--vers"}, Action::kVersion, ""},
      {{"--h"}, Action::kHelp, ""},
      {{"--version", "--help"}, Action::kVersion, ""},
      {{"--help", "--version"}, Action::kHelp, ""},
      {{"--help", "--frobnicate"}, Action::kHelp, ""},
      {{"clock", "--help"}, Action::kHelp, ""},
      {{"--frobnicate", "--help"}, Action::kUsageError, "unrecognized option '--frobnicate'"},
      {{"--"}, Action::kRun, ""},
      {{"--", "--help"}, Action::kUsageError, "extra operand '--help'"},
      {{"clock"}, Action::kUsageError, "extra operand 'clock'"},
      {{"-"}, Action::kUsageError, "extra operand '-'"},
      {{"-x"}, Action::kUsageError, "invalid option -- 'x'"},
      {{"--version=2"}, Action::kUsageError, "option '--version' doesn't allow an argument"},
      {{"--versions"}, Action::kUsageError, "unrecognized option '--versions'"},
  };
  ExpectEach(cases);
}

TEST(CommandLine, ReadsEveryChoice) {
  struct ChoiceCase {
    std::vector<std::string_view> args;
    Choices choices;
  };
  const auto with = [](auto set) {
    Choices c;
    set(c);
    return c;
  };
  const ChoiceCase cases[] = {
      {{"--format=%H:%M"}, with([](Choices& c) { c.format = "%H:%M"; })},
      {{"--format", "%d.%m."}, with([](Choices& c) { c.format = "%d.%m."; })},
      {{"--format="}, with([](Choices& c) { c.format = ""; })},
      {{"--12-hour", "--no-seconds"}, with([](Choices& c) { c.hours = 12; c.no_seconds = true; })},
      {{"--12-hour", "--24-hour"}, with([](Choices& c) { c.hours = 24; })},
      {{"--zone=Asia/Tokyo"}, with([](Choices& c) { c.zone = "Asia/Tokyo"; })},
      {{"--zoom=16"}, with([](Choices& c) { c.zoom = 16; })},
      {{"--zoom", "1"}, with([](Choices& c) { c.zoom = 1; })},
      {{"--foreground=#ff8000"}, with([](Choices& c) { c.foreground = 0x000080FFu; })},
      {{"--background=#0000FF"}, with([](Choices& c) { c.background = 0x00FF0000u; })},
      {{"--blink-colon", "--on-top"}, with([](Choices& c) { c.blink_colon = true; c.on_top = true; })},
      {{"--blink-colon=no", "--on-top=yes"}, with([](Choices& c) { c.blink_colon = false; c.on_top = true; })},
      {{"--position=-10,+20"}, with([](Choices& c) { c.position = ScreenPoint{-10, 20}; })},
      {{"--pos=16384,-16384"}, with([](Choices& c) { c.position = ScreenPoint{16384, -16384}; })},
      {{"--defaults", "--zoom=2"}, with([](Choices& c) { c.defaults = true; c.zoom = 2; })},
  };
  for (const ChoiceCase& c : cases) {
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, Action::kRun) << c.args[0] << ": " << line.error;
    EXPECT_TRUE(line.choices == c.choices) << c.args[0];
  }
}

TEST(CommandLine, ABadValueNamesTheOptionAndTheValue) {
  const Case cases[] = {
      {{"--zoom=0"}, Action::kUsageError, "invalid argument '0' for '--zoom': not a whole number from 1 to 16"},
      {{"--zoom=17"}, Action::kUsageError, "invalid argument '17' for '--zoom': not a whole number from 1 to 16"},
      {{"--zoom=2x"}, Action::kUsageError, "invalid argument '2x' for '--zoom': not a whole number from 1 to 16"},
      {{"--zoom="}, Action::kUsageError, "invalid argument '' for '--zoom': not a whole number from 1 to 16"},
      {{"--zoom"}, Action::kUsageError, "option '--zoom' requires an argument"},
      {{"--foreground=red"}, Action::kUsageError, "invalid argument 'red' for '--foreground': not a colour #rrggbb"},
      {{"--background=#12345"}, Action::kUsageError, "invalid argument '#12345' for '--background': not a colour #rrggbb"},
      {{"--background=#12345g"}, Action::kUsageError, "invalid argument '#12345g' for '--background': not a colour #rrggbb"},
      {{"--position=10"}, Action::kUsageError, "invalid argument '10' for '--position': not X,Y in pixels from -16384 to 16384"},
      {{"--position=1,2,3"}, Action::kUsageError, "invalid argument '1,2,3' for '--position': not X,Y in pixels from -16384 to 16384"},
      {{"--position=16385,0"}, Action::kUsageError, "invalid argument '16385,0' for '--position': not X,Y in pixels from -16384 to 16384"},
      {{"--on-top=maybe"}, Action::kUsageError, "invalid argument 'maybe' for '--on-top': not yes or no"},
      {{"--blink-colon=1"}, Action::kUsageError, "invalid argument '1' for '--blink-colon': not yes or no"},
      {{"--12-hour=yes"}, Action::kUsageError, "option '--12-hour' doesn't allow an argument"},
      {{"--format=%H", "--no-seconds"}, Action::kUsageError, "--format cannot be given with --no-seconds"},
      {{"--z=1"}, Action::kUsageError, "option '--z' is ambiguous; possibilities: '--zone' '--zoom'"},
      {{"--zoom=0", "--help"}, Action::kUsageError, "invalid argument '0' for '--zoom': not a whole number from 1 to 16"},
  };
  ExpectEach(cases);
}

TEST(CommandLine, VersionIsTheBuildsVersionWithCopyrightAndLicense) {
  const std::string text = VersionText();
  // Compares the first line only. The expected version is a macro not defined in this file, and
  // the next check holds kProductVersion to the same value, so changing just one of them fails.
  EXPECT_EQ(text.substr(0, text.find('\n')), std::string("Orvanta ") + ORVANTA_EXPECTED_VERSION);
  EXPECT_EQ(std::string(version::kProductVersion), ORVANTA_EXPECTED_VERSION);
  EXPECT_NE(text.find("\nCopyright (C) the Orvanta authors.\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\nLicense MIT: "), std::string::npos) << text;
}

TEST(CommandLine, HelpNamesOptionsEnvironmentStatusesAndWhereToReportBugs) {
  const std::string text = HelpText();
  EXPECT_TRUE(text.starts_with("Usage: orvanta [OPTION]\n")) << text;
  // Looks for each word anywhere in the text, so the help can be reordered or reworded around
  // them.
  for (const char* word : {"--help", "--version", "DISPLAY", "WAYLAND_DISPLAY", "TZ", "LC_ALL",
                           "LC_TIME", "LANG", "Exit status:", "Report bugs to "}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

}  // namespace
}  // namespace orv::app
