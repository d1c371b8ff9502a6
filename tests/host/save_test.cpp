// Saving a window: each control's properties as it writes them, and SaveToFile, which
// replaces the old file whole or leaves everything as it was: through links, never over a
// read-only file, and without temporary files left for good.

#include <fcntl.h>
#include <signal.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/host/probe.h"

namespace orv::host {
namespace {

using namespace probe;
namespace fs = std::filesystem;

// Everything under dir: relative path -> content, "<dir>" for a directory.
std::map<std::string, std::string> Contents(const fs::path& dir) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    const std::string rel = fs::relative(e.path(), dir).string();
    if (e.is_directory()) {
      out[rel] = "<dir>";
    } else {
      std::ifstream in(e.path());
      std::ostringstream text;
      text << in.rdbuf();
      out[rel] = text.str();
    }
  }
  return out;
}

// The tests run as root, whom permissions do not stop; the places that fail here fail for
// root too.
class SaveTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    char tmpl[] = "/tmp/orvanta-save-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
    HostTest::TearDown();
  }

  static std::string Slurp(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void Write(const fs::path& p, const std::string& text) { std::ofstream(p) << text; }

  // SaveToFile raises a file error and leaves the folder exactly as it was.
  void ExpectRefusedAndUntouched(Application& app, Form& form, const fs::path& path) {
    const auto before = Contents(dir_);
    try {
      app.SaveToFile(form, path.string());
      ADD_FAILURE() << "expected SaveToFile to fail for " << path;
    } catch (const model::Failure& f) {
      EXPECT_EQ(f.number(), ErrorNumber::kPathFileAccess) << f.what();
      EXPECT_NE(std::string(f.what()).find(path.string()), std::string::npos)
          << "the message names the path: " << f.what();
    }
    EXPECT_EQ(Contents(dir_), before) << "the old file changed or a temporary file was left";
  }

  fs::path dir_;
};

TEST_F(SaveTest, SavingWritesEachControlsPropertiesAsItWritesThem) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  static_cast<Probe&>(form.Controls("B")).colour = "red";
  const FormDefinition saved = app.Save(form);
  ASSERT_EQ(saved.controls.size(), 2u);
  const std::vector<PropertyEntry> a = {{"_extentx", Value::Int32(1058)},
                                        {"_extenty", Value::Int32(529)},
                                        {"Colour", Value::Text("green")}};
  EXPECT_EQ(saved.controls[0].properties, a);
  EXPECT_EQ(saved.controls[1].properties.back(), (PropertyEntry{"Colour", Value::Text("red")}));
}

TEST_F(SaveTest, SaveReadBackSaveAgainGivesTheSameText) {
  const std::string path = dir_ / "ProbeForm.json";
  std::string first;
  {
    Application app(backend, MakeProject());
    app.SaveToFile(app.LoadStartup(), path);
    first = Slurp(path);
  }
  HeadlessBackend again;
  Application app(again, MakeProject(first));
  app.SaveToFile(app.LoadStartup(), path);
  EXPECT_EQ(Slurp(path), first);
}

TEST_F(SaveTest, ReplacesAnOldFileWithTheSavedDefinition) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  Write(dir_ / "form.json", "old");
  app.SaveToFile(form, (dir_ / "form.json").string());
  EXPECT_EQ(Contents(dir_), (std::map<std::string, std::string>{
                                {"form.json", WriteFormDefinition(app.Save(form))}}));
}

TEST_F(SaveTest, AFailedSaveLeavesThePreviousFileIntact) {
  const std::string path = dir_ / "ProbeForm.json";
  { std::ofstream(path) << "previous"; }
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  // A directory standing where the file goes: the rename over it fails, even for root.
  const std::string blocked = dir_ / "blocked";
  ::mkdir(blocked.c_str(), 0700);
  ::mkdir((blocked + "/inner").c_str(), 0700);
  try {
    app.SaveToFile(form, blocked);
    FAIL() << "expected the save to fail";
  } catch (const Failure& e) {
    EXPECT_EQ(e.number(), ErrorNumber::kPathFileAccess);
    EXPECT_NE(std::string(e.what()).find(blocked), std::string::npos) << e.what();
  }
  // A folder that does not exist.
  EXPECT_THROW(app.SaveToFile(form, dir_ / "missing/ProbeForm.json"), Failure);
  EXPECT_EQ(Slurp(path), "previous");
  // No temporary file is left behind.
  EXPECT_EQ(Contents(dir_).size(), 3u) << "ProbeForm.json, blocked and blocked/inner";
}

TEST_F(SaveTest, IntoAFolderThatIsARegularFileFailsAndChangesNothing) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  Write(dir_ / "folder", "old");
  ExpectRefusedAndUntouched(app, form, dir_ / "folder" / "form.json");
}

// The temporary file is written beside it; renaming it over a directory fails.
TEST_F(SaveTest, OverADirectoryFailsAndLeavesNoTemporaryFile) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  fs::create_directory(dir_ / "form.json");
  Write(dir_ / "form.json" / "inside", "old");
  ExpectRefusedAndUntouched(app, form, dir_ / "form.json");
}

// An immutable file cannot be replaced, even by root.
TEST_F(SaveTest, OverAnImmutableOldFileFailsAndLeavesItAsItWas) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  const fs::path old = dir_ / "form.json";
  Write(old, "old");
  const int fd = ::open(old.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  int flags = 0;
  bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  flags |= FS_IMMUTABLE_FL;
  immutable = immutable && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  if (!immutable) {
    ::close(fd);
    GTEST_SKIP() << "this file system or process cannot mark a file immutable";
  }
  ExpectRefusedAndUntouched(app, form, old);
  flags &= ~FS_IMMUTABLE_FL;
  EXPECT_EQ(::ioctl(fd, FS_IOC_SETFLAGS, &flags), 0);
  ::close(fd);
}

// Links are written through to where they end, the links kept: a dotfiles folder stays one.
TEST_F(SaveTest, ThroughSymbolicLinksTheTargetIsReplacedAndTheLinksKept) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  const std::string text = WriteFormDefinition(app.Save(form));
  fs::create_directories(dir_ / "dotfiles" / "sub");
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link -> what it holds
    std::string target;                                        // where the text lands
    bool target_exists;
  } cases[] = {
      {"a relative link", {{"form.json", "dotfiles/form.json"}}, "dotfiles/form.json", true},
      {"an absolute link", {{"form.json", (dir_ / "dotfiles/form.json").string()}},
       "dotfiles/form.json", true},
      {"a chain of two",
       {{"form.json", "dotfiles/link.json"}, {"dotfiles/link.json", "sub/form.json"}},
       "dotfiles/sub/form.json", true},
      {"a link to nothing yet", {{"form.json", "dotfiles/new.json"}}, "dotfiles/new.json", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [link, _] : c.links) fs::remove(dir_ / link);
    fs::remove(dir_ / c.target);
    for (const auto& [link, to] : c.links) fs::create_symlink(to, dir_ / link);
    if (c.target_exists) Write(dir_ / c.target, "old");
    app.SaveToFile(form, (dir_ / "form.json").string());
    for (const auto& [link, to] : c.links) {
      ASSERT_TRUE(fs::is_symlink(dir_ / link)) << link << " was replaced";
      EXPECT_EQ(fs::read_symlink(dir_ / link), to);
    }
    EXPECT_EQ(Slurp(dir_ / c.target), text);
    for (const auto& e : fs::recursive_directory_iterator(dir_)) {
      EXPECT_EQ(e.path().filename().string().find(".save-"), std::string::npos)
          << "a temporary file was left: " << e.path();
    }
  }
}

// A file made read-only is not replaced (mkstemp's file would take its place, 0600), not even
// by root; one whose owner may write keeps its mode.
TEST_F(SaveTest, AReadOnlyFileIsRefusedAndAWritableOneKeepsItsMode) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  const fs::path old = dir_ / "form.json";
  for (const bool through_link : {false, true}) {
    SCOPED_TRACE(through_link ? "through a link" : "the file itself");
    fs::remove(old);
    fs::remove(dir_ / "link.json");
    Write(old, "old");
    ::chmod(old.c_str(), 0444);
    const fs::path path = through_link ? dir_ / "link.json" : old;
    if (through_link) fs::create_symlink("form.json", path);
    ExpectRefusedAndUntouched(app, form, path);
    try {
      app.SaveToFile(form, path.string());
    } catch (const model::Failure& f) {
      EXPECT_EQ(std::string(f.what()), "cannot save ProbeForm to " + path.string() +
                                           ": " + old.string() + " is read-only");
    }
    struct stat st {};
    ASSERT_EQ(::stat(old.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0444u);
  }
  ::chmod(old.c_str(), 0640);
  app.SaveToFile(form, old.string());
  struct stat st {};
  ASSERT_EQ(::stat(old.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the saved file keeps the old one's mode";
  EXPECT_EQ(Slurp(old), WriteFormDefinition(app.Save(form)));
}

// A process killed while saving leaves its temporary file; the next save clears what killed
// processes left, and nothing of a live one's.
TEST_F(SaveTest, TemporaryFilesOfKilledSavesAreClearedAtTheNextSave) {
  Application app(backend, MakeProject());
  Form& form = app.LoadStartup();
  const std::string path = dir_ / "form.json";
  for (int round = 0; round < 40; ++round) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      try {
        for (;;) app.SaveToFile(form, path);
      } catch (...) {
      }
      ::_exit(1);
    }
    ::usleep(static_cast<useconds_t>(200 + round * 97 % 3000));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child ended by itself";
  }
  // What a live saver has under way is its own: this process's parent stands for it.
  const std::string live = path + ".save-" + std::to_string(::getppid()) + "-abcdef";
  Write(live, "in progress");
  // Names that only look like ours are someone else's.
  const std::string odd = path + ".save-99999999999999999999-abcdef";
  Write(odd, "not ours");
  app.SaveToFile(form, path);
  EXPECT_EQ(Contents(dir_), (std::map<std::string, std::string>{
                                {"form.json", WriteFormDefinition(app.Save(form))},
                                {fs::path(live).filename().string(), "in progress"},
                                {fs::path(odd).filename().string(), "not ours"}}));
}

}  // namespace
}  // namespace orv::host
