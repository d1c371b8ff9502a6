// Clocks: a world clock, three clocks in three zones in one window, built on the installed
// Orvanta package. The window comes back as the user left it; a saved copy that cannot be
// read or used (no window it can open, a clock missing) is set aside and the window starts
// from its built-in definition.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

// [readme: includes]
#include "FormClocks.h"              // the window's code (the example's own)
#include "embedded/Clocks_json.h"    // made by orvanta_embed_text: orv::embedded::Clocks_json
#include "lcd/LCD.h"                 // the control
#include "platform/backends/desktop/desktop.h"  // OpenDesktopBackend
#include "platform/host/host.h"      // Application, Form, Project, SavedDefinition and the rest
// [readme: end]

namespace {

constexpr char kUsage[] =
    "usage: clocks [--members | --help]\n"
    "Three clocks in a window; a click changes a clock's alignment, a double click its frame.\n"
    "  --members  the clock's published members, as a designer lists them\n";

// Loads the window from `definition` and runs it until it closes. A definition that cannot
// be read raises DefinitionError before any window opens.
int RunClocks(orv::host::Backend& backend, std::string_view definition,
              orv::host::SavedDefinition& saved) {
  // [readme: main]
  orv::host::Project project;
  project.name = "Clocks";
  project.startup_form = "FormClocks";
  project.forms.push_back(clocks::FormClocks::Class(definition));
  project.controls.push_back(orv::LCD::Class("Clocks.LCD"));
  orv::host::Application app(backend, std::move(project));
  auto& form = static_cast<clocks::FormClocks&>(app.LoadStartup());
  form.SaveOnClose(app, saved);
  return app.Run();
  // [readme: end]
}

// A write that fails (a full disk, a closed stdout) is the command's failure.
int Print(const std::string& text, const char* what) {
  if (std::fputs(text.c_str(), stdout) < 0 || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "clocks: cannot write %s: %s\n", what, std::strerror(errno));
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "clocks: too many arguments\n%s", kUsage);
    return 2;
  }
  if (argc == 2) {
    if (std::strcmp(argv[1], "--members") == 0) {
      const orv::LCD clock;
      return Print(orv::host::DescribeMembers(clock), "--members");
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      return Print(kUsage, argv[1]);
    }
    std::fprintf(stderr, "clocks: unknown argument '%s'\n%s", argv[1], kUsage);
    return 2;
  }

  // [readme: saved]
  orv::host::SavedDefinition saved =
      orv::host::SavedDefinition::InUserConfig("clocks", "orvanta-clocks", "Clocks.json");
  // [readme: end]
  try {
    // The one place that picks the window system: X11 where a server is reachable, else
    // Wayland.
    // [readme: backend]
    const std::unique_ptr<orv::host::Backend> backend =
        orv::backends::OpenDesktopBackend({"clocks", "Clocks"});
    // [readme: end]
    if (const std::optional<std::string> text = saved.Read()) {
      try {
        clocks::FormClocks::CheckClocks(*text);
        return RunClocks(*backend, *text, saved);
      } catch (const orv::host::DefinitionError& e) {
        saved.SetAside(e.what());
      }
    }
    try {
      return RunClocks(*backend, orv::embedded::Clocks_json, saved);
    } catch (const orv::host::DefinitionError& e) {
      std::fprintf(stderr, "clocks: %s\n", e.what());
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "clocks: cannot open a window: %s\n", e.what());
    return 1;
  }
}
