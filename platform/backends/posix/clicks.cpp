/*
 * Tells a second click from a first by comparing a press with the one before.
 */
#include "platform/backends/posix/clicks.h"

#include <cstdlib>

namespace orv::backends::posix {

int ClickCounter::Press(host::MouseButton button, std::int32_t x, std::int32_t y,
                        std::uint32_t time) {
  // Unsigned subtraction survives the wrap: 0xFFFFFF00 to 0x00000050 is 336 ms.
  const bool second = armed_ && button == button_ && time - time_ <= kDoubleClickMs &&
                      std::abs(x - x_) <= kDoubleClickPixels &&
                      std::abs(y - y_) <= kDoubleClickPixels;
  armed_ = !second;
  button_ = button;
  x_ = x;
  y_ = y;
  time_ = time;
  return second ? 2 : 1;
}

}  // namespace orv::backends::posix
