// What every window backend keeps: the window table's ids, the close queue a stop signal
// fills and the buttons' numbers.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/backends/common/buttons.h"
#include "platform/backends/common/close_queue.h"
#include "platform/backends/common/window_table.h"

namespace orv::backends {
namespace {

struct Window {
  int handle = 0;
};

TEST(WindowTable, IdsCountUpAndAClosedWindowsIdIsNeverGivenAgain) {
  WindowTable<Window> table;
  EXPECT_EQ(table.NextId(), 1);
  const host::WindowId first = table.Add({10});
  const host::WindowId second = table.Add({20});
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  table.Remove(first);
  EXPECT_EQ(table.Get(first), nullptr);
  EXPECT_EQ(table.NextId(), 3);
  EXPECT_EQ(table.Add({30}), 3) << "an id the host may still hold names another window";
  host::WindowId found = 0;
  ASSERT_NE(table.Find([](const Window& w) { return w.handle == 30; }, &found), nullptr);
  EXPECT_EQ(found, 3);
  EXPECT_EQ(table.Find([](const Window& w) { return w.handle == 10; }, &found), nullptr);
}

TEST(CloseQueue, EachWindowIsOwedOneCloseInOrderAndNoneOnceItClosed) {
  WindowTable<Window> table;
  const host::WindowId a = table.Add({1}), b = table.Add({2}), c = table.Add({3});
  CloseQueue queue;
  queue.Add(b);
  queue.AddAll(table);  // a second stop signal asks again
  queue.AddAll(table);
  queue.Forget(c);  // closed by the host meanwhile
  std::vector<host::WindowId> taken;
  while (const auto close = queue.Take()) taken.push_back(close->window);
  EXPECT_EQ(taken, (std::vector<host::WindowId>{b, a}));
}

TEST(ButtonOf, MapsEachNumberingsThreeButtonsAndNothingElse) {
  using host::MouseButton;
  // The kernel's order is left, right, middle: a numbering that is not X's in another order.
  constexpr ButtonNumbers kKernel{0x110, 0x112, 0x111};
  const struct {
    std::uint32_t number;
    const ButtonNumbers& numbers;
    std::optional<MouseButton> button;
  } cases[] = {
      {1, kXButtonNumbers, MouseButton::kLeft},
      {2, kXButtonNumbers, MouseButton::kMiddle},
      {3, kXButtonNumbers, MouseButton::kRight},
      {4, kXButtonNumbers, std::nullopt},
      {0, kXButtonNumbers, std::nullopt},
      {0x110, kKernel, MouseButton::kLeft},
      {0x111, kKernel, MouseButton::kRight},
      {0x112, kKernel, MouseButton::kMiddle},
      {1, kKernel, std::nullopt},
      {0x113, kKernel, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ButtonOf(c.number, c.numbers), c.button) << "number " << c.number;
  }
}

}  // namespace
}  // namespace orv::backends
