/*
 * Prints the line ClockFace returns from the shared library.
 */
#include <cstdio>
#include <string>

std::string ClockFace();

int main() {
  std::puts(ClockFace().c_str());
  return 0;
}
