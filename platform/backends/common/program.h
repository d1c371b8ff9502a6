#pragma once
// Who the program is, as a window backend shows it: the program passes it, so every
// program built on the package names itself.

#include <string>

namespace orv::backends {

struct ProgramIdentity {
  std::string name;        // "orvanta": what messages begin with, WM_CLASS's instance
  std::string class_name;  // "Orvanta": WM_CLASS's class, the Win32 window class
};

}  // namespace orv::backends
