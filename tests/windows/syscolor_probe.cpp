// A window (the click probe's) that, once shown, sets the system's button-face colour to
// 16, 32, 48 as the display settings do (SetSysColors, which sends every top-level window
// WM_SYSCOLORCHANGE), prints "set" and runs until closed; the colour is put back at exit.
// Wine keeps a process's system colours to itself, so the change is made from inside.

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>

#include "embedded/FormClicks_json.h"
#include "lcd/LCD.h"
#include "platform/backends/win32/win32_backend.h"
#include "platform/host/host.h"

namespace {

class FormClicks : public orv::host::Form {
 public:
  void Form_Load() override { orv::host::CallByName(Controls("LCD1"), "Show"); }
  void Form_Unload(orv::model::Int16&) override { orv::host::CallByName(Controls("LCD1"), "Clear"); }
};

bool SetButtonFace(COLORREF colour) {
  const INT element = COLOR_BTNFACE;
  return SetSysColors(1, &element, &colour) != 0;
}

}  // namespace

int main() {
  const COLORREF original = GetSysColor(COLOR_BTNFACE);
  try {
    orv::backends::Win32Backend backend({"syscolor_probe", "Orvanta"});
    orv::host::Project project;
    project.name = "SysColorProbe";
    project.startup_form = "FormClicks";
    project.forms.push_back({"FormClicks", orv::embedded::FormClicks_json,
                             [] { return std::make_unique<FormClicks>(); }});
    project.controls.push_back(orv::LCD::Class());
    orv::host::Application app(backend, std::move(project));
    app.LoadStartup();
    app.RunFor(std::chrono::milliseconds(300));
    if (!SetButtonFace(16 | 32 << 8 | 48 << 16)) {
      std::fprintf(stderr, "SetSysColors failed (error %lu)\n", GetLastError());
      return 1;
    }
    std::printf("set\n");
    std::fflush(stdout);
    const int status = app.Run();
    SetButtonFace(original);
    return status;
  } catch (const std::exception& e) {
    SetButtonFace(original);
    std::fprintf(stderr, "syscolor_probe: %s\n", e.what());
    return 1;
  }
}
