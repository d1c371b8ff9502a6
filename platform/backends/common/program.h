#pragma once
// Who the program is, as a window backend shows it: the program passes it, so every
// program built on the package names itself.

#include <string>

namespace orv::backends {

struct ProgramIdentity {
  std::string name;        // "orvanta": what messages begin with, WM_CLASS's instance
  std::string class_name;  // "Orvanta": WM_CLASS's class, the Win32 window class
  // The Wayland app id, which desktops match to the desktop entry's file name
  // ("org.orvanta.Orvanta"); empty: the name.
  std::string app_id = {};

  const std::string& AppId() const { return app_id.empty() ? name : app_id; }
};

}  // namespace orv::backends
