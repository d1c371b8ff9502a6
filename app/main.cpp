// Orvanta: hands the project to the host with FormOrvanta as the start-up window, made from
// the saved window (or the built-in one) and the command line's choices.

#include <clocale>
#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/FormOrvanta.h"
#include "app/choices.h"
#include "app/command_line.h"
#include "app/print.h"
#include "app/say.h"
#ifdef _WIN32
#include "platform/backends/win32/win32_backend.h"
#else
#include "platform/backends/desktop/desktop.h"
#include "platform/backends/posix/standard_fds.h"
#endif
#include "platform/host/definition/definition.h"
#include "platform/host/saved_definition.h"
#include "platform/model/failure.h"

namespace {

using orv::app::Say;
using orv::app::Stream;

// The platform's own window on Windows; elsewhere X11 where it can be reached, else Wayland.
std::unique_ptr<orv::host::Backend> OpenBackend() {
  // The app id is the desktop entry's name, org.orvanta.Orvanta.desktop.
  const orv::backends::ProgramIdentity program{"orvanta", "Orvanta", "org.orvanta.Orvanta"};
#ifdef _WIN32
  return std::make_unique<orv::backends::Win32Backend>(program);
#else
  return orv::backends::OpenDesktopBackend(program);
#endif
}

void Complain(const std::string& line) { Say(Stream::kError, "orvanta: " + line + "\n"); }

bool OutOfMemory(const std::exception& e) {
  if (dynamic_cast<const std::bad_alloc*>(&e) != nullptr) return true;
  const auto* failure = dynamic_cast<const orv::model::Failure*>(&e);
  return failure != nullptr && failure->number() == orv::model::ErrorNumber::kOutOfMemory;
}

// Each step of the start says in one line what failed in it.
enum class Step { kDisplay, kWindow, kRunning };

int Fail(Step step, const std::exception& e) {
  if (OutOfMemory(e)) {
    const char* when = step == Step::kDisplay  ? "connecting to the display"
                       : step == Step::kWindow ? "opening the window"
                                               : "running";
    Complain(std::string("out of memory while ") + when);
  } else if (step == Step::kRunning) {
    Complain(e.what());
  } else {
    Complain(std::string("cannot open a window: ") + e.what());
  }
  return 1;
}

// What the window system will not do of what the command line asked, one line each; the
// window opens all the same.
void SayWhatCannotBe(const orv::host::Backend& backend, const orv::app::Choices& choices) {
  const orv::host::Backend::Abilities can = backend.WindowAbilities();
  if (choices.on_top.value_or(false) && !can.keep_on_top) {
    Complain("--on-top: this window system (Wayland) has no way to keep a window on top; it "
             "opens as any other");
  }
  if (choices.position && !can.place) {
    Complain("--position: this window system (Wayland) places windows itself");
  }
}

// The window the program opens: `saved` with the choices made.
std::string MakeWindow(std::string_view saved, const orv::app::Choices& choices,
                       const orv::host::Screen& screen) {
  const orv::host::FormDefinition built_in =
      orv::host::ReadFormDefinition(orv::FormOrvanta::BuiltIn(), "FormOrvanta");
  return orv::host::WriteFormDefinition(orv::app::ApplyChoices(
      orv::host::ReadFormDefinition(saved, "FormOrvanta"), choices, built_in, screen));
}

// The application, its window loaded from `definition`, which must outlive it. A definition
// it cannot use raises DefinitionError, and no window stays open.
std::unique_ptr<orv::host::Application> Load(orv::host::Backend& backend,
                                             const std::string& definition,
                                             orv::host::SavedDefinition* saved) {
  auto app = std::make_unique<orv::host::Application>(backend, orv::ProjectOrvanta(definition));
  auto& form = static_cast<orv::FormOrvanta&>(app->LoadStartup());
  if (saved != nullptr) form.SaveOnClose(*app, *saved);
  return app;
}

int Run(const orv::app::Choices& choices) {
  Step step = Step::kDisplay;
  try {
    const auto backend = OpenBackend();
    step = Step::kWindow;
    SayWhatCannotBe(*backend, choices);
    orv::app::Choices made = choices;
    if (!backend->WindowAbilities().place) made.position.reset();  // nor saved
    std::setlocale(LC_ALL, "");  // as the host does: the locale's hours, for --no-seconds
    const orv::host::Screen screen(backend->Metrics());
    // With --defaults, nothing is read or saved.
    orv::host::SavedDefinition saved =
        orv::host::SavedDefinition::InUserConfig("orvanta", "orvanta", "Orvanta.json");
    orv::host::SavedDefinition* keep = choices.defaults ? nullptr : &saved;
    std::unique_ptr<orv::host::Application> app;
    std::string definition;
    if (const std::optional<std::string> text = keep ? saved.Read() : std::nullopt) {
      try {
        definition = MakeWindow(*text, made, screen);
        app = Load(*backend, definition, keep);
      } catch (const orv::host::DefinitionError& e) {
        saved.SetAside(e.what());
      }
    }
    if (app == nullptr) {
      try {
        definition = MakeWindow(orv::FormOrvanta::BuiltIn(), made, screen);
        app = Load(*backend, definition, keep);
      } catch (const orv::host::DefinitionError& e) {
        Complain(e.what());
        return 1;
      }
    }
    step = Step::kRunning;
    return app->Run();
  } catch (const std::exception& e) {
    return Fail(step, e);
  }
}

}  // namespace

int main(int argc, char** argv) {
  bool stdout_closed = false;
#ifndef _WIN32
  stdout_closed = orv::backends::posix::OpenClosedStandardDescriptors().out;
#endif
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const orv::app::CommandLine line = orv::app::ParseCommandLine(args);
  switch (line.action) {
    case orv::app::CommandLine::Action::kHelp:
      return orv::app::PrintWhole("orvanta", orv::app::HelpText().c_str(), "--help", stdout_closed);
    case orv::app::CommandLine::Action::kVersion:
      return orv::app::PrintWhole("orvanta", orv::app::VersionText().c_str(), "--version",
                                  stdout_closed);
    case orv::app::CommandLine::Action::kUsageError:
      Say(Stream::kError, "orvanta: " + line.error + "\n" + orv::app::kTryHelp);
      return 2;
    case orv::app::CommandLine::Action::kRun:
      break;
  }
  return Run(line.choices);
}
