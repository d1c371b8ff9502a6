// A window whose container handles the clock's Click and DblClick and prints each, for the
// end-to-end click test. With --disabled the clock's Enabled is False from the start. On
// Windows, with --button-face the window, once shown, sets the system's button face to 16,
// 32, 48 as the display settings do (SetSysColors, which sends every top-level window
// WM_SYSCOLORCHANGE), prints "set" and runs on; the colour is put back at exit. Wine keeps a
// process's system colours to itself, so the change is made from inside.

#ifdef _WIN32
#include <windows.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>

#include "embedded/FormClicks_json.h"
#include "lcd/LCD.h"
#ifdef _WIN32
#include "platform/backends/win32/win32_backend.h"
#else
#include "platform/backends/desktop/desktop.h"
#endif
#include "platform/host/host.h"

namespace {

// Set in main before the form is loaded and read in Form_Load.
bool g_disabled = false;

class FormClicks : public orv::host::Form {
 public:
  // Handlers are bound by name, the control's name and the event's joined by an underscore.
  FormClicks() {
    Bind("LCD1_Click", [] { Say("Click"); });
    Bind("LCD1_DblClick", [] { Say("DblClick"); });
  }
  void Form_Load() override {
    auto& lcd = static_cast<orv::LCD&>(Controls("LCD1"));
    // Disabled before Show, so the clock is never shown enabled in a --disabled run.
    if (g_disabled) lcd.SetEnabled(orv::model::kFalse);
    orv::host::CallByName(lcd, "Show");
    Say("loaded");
  }
  // The argument is left untouched, so this handler never cancels the unload.
  void Form_Unload(orv::model::Int16&) override { orv::host::CallByName(Controls("LCD1"), "Clear"); }

 private:
  static void Say(const char* what) {
    std::printf("%s\n", what);
    // Piped stdout is buffered in blocks; without the flush a reader would not see a click until
    // much later.
    std::fflush(stdout);
  }
};

const orv::backends::ProgramIdentity kProgram{"click_probe", "Orvanta"};

#ifdef _WIN32
bool SetButtonFace(COLORREF colour) {
  const INT element = COLOR_BTNFACE;
  return SetSysColors(1, &element, &colour) != 0;
}

// Sets the button face once the window shows, runs it, and puts the colour back.
int RunWithAnotherButtonFace(orv::host::Application& app) {
  const COLORREF original = GetSysColor(COLOR_BTNFACE);
  app.RunFor(std::chrono::milliseconds(300));
  if (!SetButtonFace(16 | 32 << 8 | 48 << 16)) {
    std::fprintf(stderr, "click_probe: SetSysColors failed (error %lu)\n", GetLastError());
    return 1;
  }
  std::printf("set\n");
  std::fflush(stdout);
  const int status = app.Run();
  SetButtonFace(original);
  return status;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  g_disabled = argc > 1 && std::strcmp(argv[1], "--disabled") == 0;
  [[maybe_unused]] const bool button_face = argc > 1 && std::strcmp(argv[1], "--button-face") == 0;
  try {
#ifdef _WIN32
    const auto backend = std::make_unique<orv::backends::Win32Backend>(kProgram);
#else
    const auto backend = orv::backends::OpenDesktopBackend(kProgram);
#endif
    orv::host::Project project;
    project.name = "ClickProbe";
    project.startup_form = "FormClicks";
    project.forms.push_back({"FormClicks", orv::embedded::FormClicks_json,
                             [] { return std::make_unique<FormClicks>(); }});
    project.controls.push_back(orv::LCD::Class());
    orv::host::Application app(*backend, std::move(project));
    app.LoadStartup();
#ifdef _WIN32
    if (button_face) return RunWithAnotherButtonFace(app);
#endif
    return app.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "click_probe: %s\n", e.what());
    return 1;
  }
}
