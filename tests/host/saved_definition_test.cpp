// A saved window read when the process has no descriptor left: a file there is kept as it is
// (one line, and nothing saved over it), never set aside as damaged; no file is no file.

#include "platform/host/saved_definition.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace orv::host {
namespace {

namespace fs = std::filesystem;

// Reads the saved window with no descriptor to spare, the limit given back after.
std::optional<std::string> ReadWithoutDescriptors(SavedDefinition& saved) {
  rlimit before{};
  getrlimit(RLIMIT_NOFILE, &before);
  const int lowest_free = ::dup(0);
  ::close(lowest_free);
  rlimit none = before;
  none.rlim_cur = static_cast<rlim_t>(lowest_free);
  setrlimit(RLIMIT_NOFILE, &none);
  std::optional<std::string> text = saved.Read();
  setrlimit(RLIMIT_NOFILE, &before);
  return text;
}

TEST(SavedDefinition, AFileThatCannotBeOpenedForWantOfDescriptorsIsKept) {
  for (const bool exists : {true, false}) {
    const fs::path config = fs::temp_directory_path() / ("saved-definition-" + std::to_string(::getpid()));
    fs::remove_all(config);
    fs::create_directories(config / "orvanta");
    const fs::path file = config / "orvanta" / "Orvanta.json";
    if (exists) std::ofstream(file) << "{}";
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    SavedDefinition saved = SavedDefinition::InUserConfig("orvanta", "orvanta", "Orvanta.json");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(ReadWithoutDescriptors(saved).has_value());
    const std::string said = ::testing::internal::GetCapturedStderr();
    if (exists) {
      EXPECT_EQ(said, "orvanta: " + file.string() + " cannot be read now (Too many open files); it is kept as it is\n");
      EXPECT_TRUE(fs::exists(file)) << "not set aside";
      EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
    } else {
      EXPECT_EQ(said, "") << "no file is no file";
    }
    fs::remove_all(config);
  }
}

}  // namespace
}  // namespace orv::host
