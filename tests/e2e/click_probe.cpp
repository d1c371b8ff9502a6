// A window whose container handles the clock's Click and DblClick and prints each, for the
// end-to-end click test. With --disabled the clock's Enabled is False from the start.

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

}  // namespace

int main(int argc, char** argv) {
  // Only the first argument is looked at, and anything but --disabled is ignored.
  g_disabled = argc > 1 && std::strcmp(argv[1], "--disabled") == 0;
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
    // Declared after the backend it uses, so it is destroyed first.
    orv::host::Application app(*backend, std::move(project));
    app.LoadStartup();
    return app.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "click_probe: %s\n", e.what());
    return 1;
  }
}
