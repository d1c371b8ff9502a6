// Saves the demo window's definition to the path given, twice (the second save replaces the
// first), through the Windows host; prints the failure and exits 1 when a save fails.
//
//   save_probe.exe PATH

#include <cstdio>
#include <exception>

#include "app/FormOrvanta.h"
#include "platform/backends/win32/win32_backend.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: save_probe PATH\n");
    return 2;
  }
  try {
    orv::backends::Win32Backend backend({"save_probe", "Orvanta"});
    orv::host::Application app(backend, orv::ProjectOrvanta());
    orv::host::Form& form = app.LoadStartup();
    app.SaveToFile(form, argv[1]);
    app.SaveToFile(form, argv[1]);
    app.Unload(form);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 1;
  }
  return 0;
}
