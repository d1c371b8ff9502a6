// Prints the host's time of day text, as the clock would draw it now, on one line: the
// window test renders the same text headless to compare with the real window.

#include <cstdio>
#include <exception>

#include "platform/host/host.h"

int main() {
  try {
    std::printf("%s\n", orv::host::FormatTimeOfDay(orv::host::WallClock::now()).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "time_text_probe: %s\n", e.what());
    return 1;
  }
  return 0;
}
