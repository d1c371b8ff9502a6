#pragma once
// What a library writes straight to stderr while one call runs (libxcb's refusing server's
// reason, without a line end; libdecor's lines about its plugins), caught so that it becomes
// part of our one line: stderr is a memfd for that moment. It costs one descriptor for the
// moment: held() says whether it had one.

#include <string>

namespace orv::backends::posix {

class CaughtStderr {
 public:
  CaughtStderr();
  ~CaughtStderr() { Release(); }
  CaughtStderr(const CaughtStderr&) = delete;
  CaughtStderr& operator=(const CaughtStderr&) = delete;

  // Puts stderr back; what was written meanwhile, its lines joined into one.
  std::string Release();
  bool held() const { return saved_ >= 0; }
  // The real stderr while one is caught, else stderr; safe in a signal handler.
  static int Uncaught();

 private:
  int saved_ = -1;
};

}  // namespace orv::backends::posix
