// The bridge's own rules: whose listening asks for which event, how often a change is told,
// and text counted in characters as AT-SPI counts it, whatever the locale's time text holds.

#include <gtest/gtest.h>

#include <string>

#include "platform/a11y/listeners.h"
#include "platform/a11y/pacing.h"
#include "platform/a11y/text.h"

namespace orv::a11y {
namespace {

TEST(ListenersTest, AnEventIsWantedWhenAListenersClassKindAndDetailCoverIt) {
  struct Case {
    const char* listened;
    const char* event;
    bool wanted;
  };
  const Case cases[] = {
      {"object:text-changed:insert", "object:text-changed:insert", true},
      {"object:text-changed", "object:text-changed:insert", true},
      {"object:", "object:text-changed:insert", true},
      {"object", "object:property-change:accessible-name", true},
      {"Object:TextChanged:insert", "object:text-changed:insert", true},
      {"object:text_changed", "object:text-changed:delete", true},
      {"object:text-changed:delete", "object:text-changed:insert", false},
      {"object:state-changed", "object:text-changed:insert", false},
      {"window:", "object:text-changed:insert", false},
      {"object:property-change:accessible-description", "object:property-change:accessible-name",
       false},
  };
  for (const Case& c : cases) {
    Listeners listeners;
    listeners.Add(":1.7", c.listened);
    EXPECT_EQ(listeners.Wanted(c.event), c.wanted) << c.listened << " / " << c.event;
  }
}

TEST(ListenersTest, NoneIsWantedOnceItsListenerIsGone) {
  Listeners listeners;
  EXPECT_FALSE(listeners.Wanted("object:text-changed:insert"));
  listeners.Add(":1.7", "object:text-changed");
  listeners.Add(":1.8", "object:text-changed");
  listeners.Remove(":1.7", "object:text-changed");
  EXPECT_TRUE(listeners.Wanted("object:text-changed:insert"));
  listeners.Remove(":1.8", "object:text-changed");
  EXPECT_FALSE(listeners.Wanted("object:text-changed:insert"));
}

TEST(PacingTest, AChangeIsToldAtMostOnceASecondAndOneHeldBackWhenTheSecondIsUp) {
  using std::chrono::milliseconds;
  const Pacing::Clock::time_point t0{std::chrono::hours(1)};
  struct Step {
    int at_ms;
    const char* text;
    bool heard;
    const char* told_before;  // nullptr: nothing told
    int next_ms;              // when to look again, -1 for no need
  };
  const Step steps[] = {
      {0, "10:30:59", true, nullptr, -1},        // first seen: what it showed, no change
      {0, "10:30:59", true, nullptr, -1},        // unchanged
      {1000, "10:31:00", true, "10:30:59", -1},  // told at once
      {1200, "10:31:00+", true, nullptr, 1900},  // too soon: held back
      {1500, "10:31:00++", true, nullptr, 1900},
      {1900, "10:31:00++", true, "10:31:00", -1},  // when it is up, the text it has then
      {2850, "10:31:02", true, "10:31:00++", -1},  // a tick 50 ms early is the next second
      {3000, "10:31:03", false, nullptr, -1},      // nobody listening: only noted
      {3100, "10:31:04", true, nullptr, 3750},     // a listener comes: still a second apart
      {3750, "10:31:04", true, "10:31:03", -1},    // told from what was noted
  };
  Pacing pacing;
  for (const Step& s : steps) {
    pacing.StartRound();
    const auto told = pacing.Change("LCD1", s.text, t0 + milliseconds(s.at_ms), s.heard);
    SCOPED_TRACE(std::string("at ") + std::to_string(s.at_ms) + " ms: " + s.text);
    if (s.told_before == nullptr) {
      EXPECT_FALSE(told.has_value());
    } else {
      ASSERT_TRUE(told.has_value());
      EXPECT_EQ(*told, s.told_before);
    }
    if (s.next_ms < 0) {
      EXPECT_FALSE(pacing.Next().has_value());
    } else {
      EXPECT_EQ(pacing.Next(), t0 + milliseconds(s.next_ms));
    }
  }
}

TEST(TextTest, OffsetsCountCharactersNotBytes) {
  const std::string pm = "午後3:04:05";  // a Japanese locale's %X
  EXPECT_EQ(CharacterCount(pm), 9);
  EXPECT_EQ(Characters(pm, 0, -1), pm);
  EXPECT_EQ(Characters(pm, 0, 2), "午後");
  EXPECT_EQ(Characters(pm, 2, 3), "3");
  EXPECT_EQ(Characters(pm, 4, 100), "04:05");
  EXPECT_EQ(Characters(pm, 7, 3), "");
  EXPECT_EQ(Characters(pm, -4, 1), "午");
  EXPECT_EQ(CharacterAt(pm, 1), 0x5F8C);  // 後
  EXPECT_EQ(CharacterAt(pm, 3), ':');
  EXPECT_EQ(CharacterAt(pm, 9), 0);
  EXPECT_EQ(CharacterCount(""), 0);
}

}  // namespace
}  // namespace orv::a11y
