// Orvanta: hands the project to the host with FormOrvanta as the start-up window.

#include <cstdio>
#include <exception>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/FormOrvanta.h"
#include "app/command_line.h"
#include "app/print.h"
#ifdef _WIN32
#include "platform/backends/win32/win32_backend.h"
#else
#include "platform/backends/desktop/desktop.h"
#include "platform/backends/posix/standard_fds.h"
#endif
#include "platform/host/definition/definition.h"
#include "platform/model/failure.h"

namespace {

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
    std::fprintf(stderr, "orvanta: out of memory while %s\n", when);
  } else if (step == Step::kRunning) {
    std::fprintf(stderr, "orvanta: %s\n", e.what());
  } else {
    std::fprintf(stderr, "orvanta: cannot open a window: %s\n", e.what());
  }
  return 1;
}

int Run() {
  Step step = Step::kDisplay;
  try {
    const auto backend = OpenBackend();
    step = Step::kWindow;
    orv::host::Application app(*backend, orv::ProjectOrvanta());
    try {
      app.LoadStartup();
    } catch (const orv::host::DefinitionError& e) {
      std::fprintf(stderr, "orvanta: %s\n", e.what());
      return 1;
    }
    step = Step::kRunning;
    return app.Run();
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
      std::fprintf(stderr, "orvanta: %s\n%s", line.error.c_str(), orv::app::kTryHelp);
      return 2;
    case orv::app::CommandLine::Action::kRun:
      break;
  }
  return Run();
}
