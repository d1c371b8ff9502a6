// The time text is split into characters in the encoding it was written in, LC_TIME's, even
// where LC_CTYPE names another: with LANG=C and LC_TIME=ko_KR.UTF-8 "10시 30분 59초" is
// eleven cells, not seventeen, and stays whole in the centred clock.

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/lcd/lcd_fixture.h"

namespace orv::lcd_test {
namespace {

// Sets (or with nullptr unsets) an environment variable for the scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* v = std::getenv(name)) saved_ = v;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (saved_) {
      ::setenv(name_, saved_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  std::optional<std::string> saved_;
};

class TimeLocaleTest : public LcdTest {
 protected:
  static void SetUpTestSuite() {
    char dir_template[] = "/tmp/orvanta-ko-XXXXXX";
    const char* dir = ::mkdtemp(dir_template);
    ASSERT_NE(dir, nullptr);
    dir_ = dir;
    const std::string command =
        "localedef -i ko_KR -f UTF-8 " + dir_ + "/ko_KR.UTF-8 >/dev/null 2>&1";
    made_ = std::system(command.c_str()) == 0 && std::filesystem::exists(dir_ + "/ko_KR.UTF-8");
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  static inline std::string dir_;
  static inline bool made_ = false;
};

TEST_F(TimeLocaleTest, TheTimeTextIsCountedInTheEncodingOfLcTimeNotLcCtype) {
  if (!made_) GTEST_SKIP() << "localedef cannot generate ko_KR.UTF-8 here";
  struct Case {
    const char* lang;
    const char* lc_ctype;
  };
  // LC_CTYPE of a single-byte locale, and of another multi-byte one: neither counts.
  for (const Case c : {Case{"C", nullptr}, Case{"C", "C.UTF-8"}, Case{"ko_KR.UTF-8", "C"}}) {
    SCOPED_TRACE(std::string("LANG=") + c.lang +
                 " LC_CTYPE=" + (c.lc_ctype ? c.lc_ctype : "unset"));
    const ScopedEnv lang("LANG", c.lang);
    const ScopedEnv ctype("LC_CTYPE", c.lc_ctype);
    const ScopedEnv time("LC_TIME", "ko_KR.UTF-8");
    locale_ = std::make_unique<ScopedLocale>("", dir_);  // an empty LC_ALL counts as unset
    Placement p;
    Load(p);
    lcd().SetAlignment(2);
    lcd().Show();
    ASSERT_EQ(lcd().TimeText(), "10\uC2DC 30\uBD84 59\uCD08");
    Access::Tick(lcd());
    // 11 cells of 18: 198 wide; (249 - 198 + 8) / 2 = 29. Each syllable is one empty cell.
    const Surface expected =
        Frame(245, 29, Cells("10? 30? 59?", {29, 47, 65, 83, 101, 119, 137, 155, 173, 191, 209}));
    EXPECT_TRUE(SameImage(Crop(*Offscreen(), 0, 0, 245, 29), expected));
    lcd().Clear();
    Close();
  }
}

}  // namespace
}  // namespace orv::lcd_test
