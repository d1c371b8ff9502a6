#pragma once
// Counts presses into clicks: a press is the second of a double click (2) when it is of the
// same button as the press before, within the double-click time and a few pixels of it;
// after a double click the next press starts afresh (1), so three quick presses are a
// double click and a click.

#include <cstdint>

#include "platform/host/backend.h"

namespace orv::backends::posix {

inline constexpr std::uint32_t kDoubleClickMs = 500;
inline constexpr std::int32_t kDoubleClickPixels = 4;  // either way, in x and in y

class ClickCounter {
 public:
  // `time` is the server's timestamp of the press, in milliseconds (it wraps).
  int Press(host::MouseButton button, std::int32_t x, std::int32_t y, std::uint32_t time);

 private:
  bool armed_ = false;  // the last press was a first click
  host::MouseButton button_ = host::MouseButton::kLeft;
  std::int32_t x_ = 0, y_ = 0;
  std::uint32_t time_ = 0;
};

}  // namespace orv::backends::posix
