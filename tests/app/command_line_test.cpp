// The command line as GNU programs read it: the first of --help and --version wins, a unique
// abbreviation is the option, and every other word is a usage error naming it.
#include "app/command_line.h"

#include <gtest/gtest.h>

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

TEST(CommandLine, ReadsOptionsInOrderAndNamesWhatItRejects) {
  // Arguments are taken from left to right. An unknown option ends the reading at once, so
  // --frobnicate before --help is an error and after it goes unseen. An operand does not: clock
  // followed by --help still gives help, and clock alone is an error. After -- even --help is an
  // operand. --vers is a prefix of --version alone and so selects it, while --versions is longer
  // than the option and matches nothing.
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
  for (const Case& c : cases) {
    std::string joined;
    // Identifies the failing case in the message; it is empty for the case without arguments.
    for (std::string_view a : c.args) joined += std::string(a) + " ";
    const CommandLine line = ParseCommandLine(c.args);
    EXPECT_EQ(line.action, c.action) << joined;
    EXPECT_EQ(line.error, c.error) << joined;
  }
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
