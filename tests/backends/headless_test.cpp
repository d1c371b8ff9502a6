// The headless backend: virtual time, the settable and steppable time of day, and PNG
// snapshots.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/backends/headless/headless_backend.h"
#include "platform/backends/headless/png.h"

namespace orv::backends {
namespace {

using namespace std::chrono_literals;

// Wait moves the clock only when it comes back empty, here from start to start + 50 ms. A queued
// close is handed over instead and the clock stays where it was.
TEST(HeadlessBackend, AWaitJumpsToItsDeadlineUnlessAnEventIsQueued) {
  HeadlessBackend b;
  const auto start = b.Now();
  EXPECT_FALSE(b.Wait(start + 50ms).has_value());
  EXPECT_EQ(b.Now() - start, 50ms);
  b.RequestClose(7);
  const host::WaitResult r = b.Wait(start + 100ms);
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(std::get<host::CloseRequest>(*r).window, 7);
  EXPECT_EQ(b.Now() - start, 50ms) << "an event arrives without time passing";
  EXPECT_FALSE(b.Wait(start).has_value()) << "a deadline already passed returns at once";
  EXPECT_EQ(b.Now() - start, 50ms);
  // With nothing queued and no deadline there is no moment to jump to, so Wait throws instead of
  // blocking.
  EXPECT_THROW(b.Wait(std::nullopt), std::logic_error);
}

// The 1500 ms step crosses midnight from 23:59:59, and the difference stays 1500 ms because the
// time of day carries on into the next day.
TEST(HeadlessBackend, TheTimeOfDayMovesWithVirtualTime) {
  HeadlessBackend b;
  b.SetLocalTime(23, 59, 59);
  const auto t0 = b.TimeOfDay();
  b.Advance(1500ms);
  EXPECT_EQ(b.TimeOfDay() - t0, 1500ms);
}

TEST(HeadlessBackend, AStepOfTheWallClockIsReportedAndTheMonotonicClockIgnoresIt) {
  HeadlessBackend b;
  const auto mono = b.Now();
  const auto wall = b.TimeOfDay();
  b.StepTimeOfDay(-1h);
  EXPECT_EQ(b.TimeOfDay() - wall, -1h);
  EXPECT_EQ(b.Now(), mono);
  // The step is queued like any other event, so this Wait returns it before the deadline and
  // leaves Now at mono.
  const host::WaitResult r = b.Wait(mono + 50ms);
  ASSERT_TRUE(r.has_value());
  EXPECT_TRUE(std::holds_alternative<host::ClockStep>(*r));
  b.SetTimeOfDay(wall);  // set quietly, as before a test starts
  EXPECT_FALSE(b.Wait(mono + 50ms).has_value()) << "no step reported";
  // The second Wait started at mono, so it moved both clocks by the full 50 ms.
  EXPECT_EQ(b.TimeOfDay() - wall, 50ms);
}

TEST(HeadlessBackend, OpeningCanBeMadeToFailAsWithoutADisplay) {
  HeadlessBackend b;
  b.FailOpen("cannot connect to display :99");
  EXPECT_THROW(b.OpenWindow({}), std::runtime_error);
}

class PngTest : public ::testing::Test {
 protected:
  // One file per case: CTest runs the cases of this file side by side.
  std::string path_ = ::testing::TempDir() + "orvanta-png-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                      std::to_string(::getpid()) + ".png";
  void TearDown() override { std::remove(path_.c_str()); }
};

TEST_F(PngTest, ASurfaceWrittenAndReadBackIsTheSame) {
  raster::Surface s;
  s.width = 5;
  s.height = 3;
  // Neighbouring channels differ, as in 0x224466 for i = 2, so a swapped channel shows; the
  // unequal sides do the same for swapped dimensions.
  for (std::uint32_t i = 0; i < 15; ++i) s.pixels.push_back(i * 0x112233u & 0xFFFFFFu);
  WritePng(s, path_);
  const raster::Surface back = ReadPng(path_);
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.pixels, s.pixels);
}

TEST_F(PngTest, FilesThatCannotBeWrittenOrReadNameTheirPath) {
  raster::Surface s;
  s.width = s.height = 1;
  s.pixels = {0};
  const std::string bad = "/nonexistent-folder/x.png";
  try {
    WritePng(s, bad);
    // Reached only if nothing was thrown, so a silent success fails the case.
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(bad), std::string::npos) << e.what();
  }
  { std::ofstream(path_) << "not a png"; }
  // The stream above is closed by the end of its block, so the text is on disk and ReadPng fails
  // on the content, not on a missing file.
  try {
    ReadPng(path_);
    FAIL();
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find(path_), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace orv::backends
