// The bridge's own rules: whose listening asks for which event, and text counted in
// characters as AT-SPI counts it, whatever the locale's time text holds.

#include <gtest/gtest.h>

#include <string>

#include "platform/a11y/listeners.h"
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
      {"object:property-change:accessible-description", "object:property-change:accessible-name", false},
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
