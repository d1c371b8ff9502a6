// The demo window on the headless backend with virtual time, for as long as a clock runs in a
// month: a million ticks, then ten thousand Show/Clear cycles on a control resized between
// cycles. The live drawing objects must come back to their baseline and the heap must not grow.
// Both figures are printed.

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "app/FormOrvanta.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/host/host.h"
#include "platform/host/testing.h"
#include "platform/raster/raster.h"

namespace orv {
namespace {

using orv::raster::Kind;
using std::chrono::milliseconds;

// Bytes the allocator has handed out and not got back.
std::int64_t HeapInUse() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

// Resident set size, bytes.
std::int64_t Resident() {
  std::ifstream statm("/proc/self/statm");
  std::int64_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * 4096;
}

struct Figures {
  int contexts, bitmaps, brushes;
  std::int64_t heap, rss;
  static Figures Now() {
    return {raster::LiveObjects(Kind::kContext), raster::LiveObjects(Kind::kBitmap),
            raster::LiveObjects(Kind::kBrush), HeapInUse(), Resident()};
  }
};

void Print(const char* what, const Figures& before, const Figures& after) {
  std::printf(
      "%s\n  live drawing objects (contexts/bitmaps/brushes): %d/%d/%d before, %d/%d/%d after\n"
      "  heap in use: %lld bytes before, %lld after (%+lld)\n"
      "  resident: %lld KiB before, %lld KiB after (%+lld KiB)\n",
      what, before.contexts, before.bitmaps, before.brushes, after.contexts, after.bitmaps,
      after.brushes, static_cast<long long>(before.heap), static_cast<long long>(after.heap),
      static_cast<long long>(after.heap - before.heap), static_cast<long long>(before.rss / 1024),
      static_cast<long long>(after.rss / 1024),
      static_cast<long long>((after.rss - before.rss) / 1024));
}

// Room for the allocator's own bookkeeping to settle; a leak of one object a tick would be
// tens of megabytes.
constexpr std::int64_t kHeapSlack = 64 * 1024;
constexpr std::int64_t kResidentSlack = 2 * 1024 * 1024;

class Soak : public ::testing::Test {
 protected:
  backends::HeadlessBackend backend_;
  host::Application app_{backend_, ProjectOrvanta()};
  host::Form& form_ = [this]() -> host::Form& {
    app_.SetFirings(host::Application::Firings::kEvery);  // a million ticks, all of them run
    return app_.LoadStartup();
  }();
  host::UserControl& lcd_ = form_.Controls("LCD1");
};

TEST_F(Soak, AMillionTicksLeaveTheDrawingObjectsAndTheHeapAsTheyWere) {
  int ticks = 0;
  std::uint64_t version = raster::SurfaceOf(lcd_.hDC())->version;
  auto count_ticks = [&](int n) {
    for (int i = 0; i < n; ++i) {
      app_.RunFor(milliseconds(50));
      const std::uint64_t now = raster::SurfaceOf(lcd_.hDC())->version;
      if (now != version) ++ticks;
      version = now;
    }
  };
  count_ticks(1000);  // warm-up: every allocation the loop keeps is made by now
  const Figures before = Figures::Now();
  ticks = 0;
  count_ticks(1'000'000);
  const Figures after = Figures::Now();
  Print("after 1000000 ticks:", before, after);

  EXPECT_EQ(ticks, 1'000'000) << "expected every 50 ms of virtual time to tick";
  EXPECT_EQ(before.contexts, 1) << "expected the running clock's one context";
  EXPECT_EQ(before.bitmaps, 1) << "expected the running clock's one bitmap";
  EXPECT_EQ(after.contexts, before.contexts);
  EXPECT_EQ(after.bitmaps, before.bitmaps);
  EXPECT_EQ(after.brushes, 0);
  EXPECT_LE(after.heap - before.heap, kHeapSlack);
  EXPECT_LE(after.rss - before.rss, kResidentSlack);
}

TEST_F(Soak, TenThousandShowClearCyclesOnAResizedControlComeBackToTheBaseline) {
  host::CallByName(lcd_, "Clear");
  auto cycle = [&](int i) {
    // Widths from 40 to 1039 pixels, so each Show makes a surface of a new size.
    host::testing::Resize(lcd_, static_cast<float>(15 * (40 + (i * 37) % 1000)), 495.0f);
    host::CallByName(lcd_, "Show");
    app_.RunFor(milliseconds(120));  // two ticks on the new surface
    host::CallByName(lcd_, "Clear");
  };
  // A warm-up through every width once: what the host and the allocator keep for good is
  // made by then. The measured cycles end on the width the warm-up ended on.
  for (int i = 0; i < 1000; ++i) cycle(i);
  const Figures before = Figures::Now();
  int off_baseline = 0;
  for (int i = 1000; i < 11'000; ++i) {
    cycle(i);
    if (raster::LiveObjects() != 0) ++off_baseline;
  }
  const Figures after = Figures::Now();
  Print("after 10000 Show/Clear cycles:", before, after);

  EXPECT_EQ(off_baseline, 0) << "expected no drawing object left after any cycle's Clear";
  EXPECT_EQ(after.contexts + after.bitmaps + after.brushes, 0);
  EXPECT_LE(after.heap - before.heap, kHeapSlack);
  EXPECT_LE(after.rss - before.rss, kResidentSlack);
}

}  // namespace
}  // namespace orv
