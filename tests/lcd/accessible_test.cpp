// AccessibleName and AccessibleDescription: written, stored after the other properties and
// left out while empty, restored, and what the host tells assistive technology.

#include <string>
#include <vector>

#include "platform/host/accessibility.h"
#include "tests/lcd/lcd_fixture.h"

namespace orv::lcd_test {
namespace {

using model::Value;
using Keys = std::vector<std::string>;

// Writes the accessible name and description of LCD1, at run time or in its stored properties, and
// reads them back by two routes. Told gives what the host tells assistive technology, and
// SavedKeys gives the keys a save would store, in their stored order. Both ask the application
// afresh at each call, so a write is seen by the next one, and both need Load first.
class AccessibleTest : public LcdTest {
 protected:
  host::AccessibleControl Told() { return app().AccessibleWindows().at(0).controls.at(0); }
  Keys SavedKeys() {
    Keys keys;
    const host::FormDefinition saved = app().Save(*form_);
    for (const auto& e : saved.controls.at(0).properties) keys.push_back(e.key);
    return keys;
  }
};

TEST_F(AccessibleTest, WrittenTheyAreToldStoredAfterTheOthersAndLeftOutOnceEmpty) {
  Load();
  EXPECT_EQ(Told().accessible_name, "");
  lcd().SetAccessibleName("Kitchen clock");
  lcd().SetAccessibleDescription("The time in Tokyo");
  EXPECT_EQ(host::testing::ChangedProperties(lcd()),
            (Keys{"AccessibleName", "AccessibleDescription"}));
  EXPECT_EQ(Told().accessible_name, "Kitchen clock");
  EXPECT_EQ(Told().description, "The time in Tokyo");
  EXPECT_EQ(SavedKeys(), (Keys{"_extentx", "_extenty", "AccessibleName", "AccessibleDescription"}));
  // Copies the list, since the definition that Save returns is gone at the end of this statement
  // and a reference into it would dangle.
  const auto saved = app().Save(*form_).controls.at(0).properties;
  const host::PropertyBag bag(saved);
  EXPECT_EQ(bag.ReadProperty("AccessibleName", Value()).ToText(), "Kitchen clock");

  lcd().SetAccessibleName("");
  lcd().SetAccessibleDescription("");
  EXPECT_EQ(SavedKeys(), (Keys{"_extentx", "_extenty"}));
  EXPECT_EQ(Told().accessible_name, "");
}

TEST_F(AccessibleTest, StoredTheyAreRestoredAndTold) {
  Placement p;
  // These entries replace the default ones, and the raw strings carry the quotes that JSON text
  // needs.
  p.properties = "[" + Entry("AccessibleName", "text", R"("Kitchen clock")") + "," +
                 Entry("AccessibleDescription", "text", R"("The time in Tokyo")") + "]";
  Load(p);
  EXPECT_EQ(lcd().AccessibleName(), "Kitchen clock");
  EXPECT_EQ(lcd().AccessibleDescription(), "The time in Tokyo");
  EXPECT_EQ(Told().accessible_name, "Kitchen clock");
  EXPECT_EQ(Told().description, "The time in Tokyo");
}

}  // namespace
}  // namespace orv::lcd_test
