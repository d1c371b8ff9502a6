#pragma once
// The host's application: loads windows from their definitions, runs the message loop until
// no window is left, composes what is on screen, saves definitions, and reports what handlers
// pass back. Loading is application_load.cpp, the loop application_loop.cpp, saving
// application_save.cpp; a window's pixels are its Composition's (composition.h).

#include <exception>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/accessibility.h"
#include "platform/host/backend.h"
#include "platform/host/definition/definition.h"
#include "platform/host/firing_skip.h"
#include "platform/host/form.h"
#include "platform/host/host_services.h"
#include "platform/host/project.h"
#include "platform/host/screen.h"
#include "platform/host/user_control.h"
#include "platform/raster/raster.h"

namespace orv::host {

class Application final : public HostServices, public AccessibleHost {
 public:
  // Calls setlocale(LC_ALL, "") once, so the time text follows the user's regional format.
  Application(Backend& backend, Project project);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Whether timers leave out the firings that would repeat the frame or fire at every
  // interval (host_services.h). What the windows show at every instant is the same either
  // way; tests and benchmarks compare the two.
  using Firings = host::Firings;
  void SetFirings(Firings firings);
  Firings firings() const override { return firings_; }

  // Creates a window from its definition with its controls, runs their lifecycle and
  // Form_Load, and shows it. Raises DefinitionError for a bad definition and
  // std::runtime_error when the backend cannot open a window.
  Form& Load(std::string_view form_name);
  Form& LoadStartup() { return Load(project_.startup_form); }

  // Runs the message loop until no window is left; returns the exit status.
  int Run();
  // Runs the message loop until the backend's clock reaches `until` (or no window is left).
  void RunUntil(Clock::time_point until);
  void RunFor(Clock::duration duration) { RunUntil(backend_.Now() + duration); }

  // Closes a window as its close button does: Form_Unload, then the controls' termination.
  // False when Form_Unload cancelled (a window destroyed from outside cannot be kept).
  bool Unload(Form& form, bool cancellable = true);

  // The window's definition with each control's properties as its UserControl_WriteProperties
  // writes them; with kWhereItIs, and where the window system tells it, placed where the
  // window is now (StartUpPosition 0, Left and Top).
  enum class Placement { kAsLoaded, kWhereItIs };
  FormDefinition Save(Form& form, Placement placement = Placement::kAsLoaded);
  // Writes Save(form) to path whole: a temporary file beside it renamed over the old one,
  // which keeps its mode; a path that is a symbolic link is written where the link leads, and
  // stays a link. A read-only file (no write bit) is refused. Temporary files that a killed
  // process left beside it are removed. Raises model::Failure with a one-line message when the
  // file cannot be written.
  void SaveToFile(Form& form, const std::string& path, Placement placement = Placement::kAsLoaded);

  std::span<Form* const> Forms() const { return open_forms_view_; }
  Backend& backend() { return backend_; }

  // HostServices.
  Clock::time_point Now() override { return backend_.Now(); }
  WallClock::time_point TimeOfDay() override { return backend_.TimeOfDay(); }
  std::string TimeText(WallClock::time_point when) override;
  const Screen& screen() const override { return screen_; }
  void ReportFailure(std::string_view object, std::string_view handler,
                     const std::exception& e) override;

  // The composed client area of a window (what was last presented).
  ClientPicture WindowPixels(const Form& form) const;

  // AccessibleHost (application_accessibility.cpp).
  std::vector<AccessibleWindow> AccessibleWindows() const override;
  void ClickControl(WindowId window, std::size_t control) override;

  void CancelSkips() override;
  void NoteClockReading(const ClockReading& reading) override { clock_reading_ = reading; }
  const std::optional<ClockReading>& LastClockReading() const override { return clock_reading_; }

 private:
  // Loading (application_load.cpp).
  const FormClass& FormClassNamed(std::string_view form_name) const;
  std::unique_ptr<UserControl> MakeControl(Form& form, const ControlPlacement& placement,
                                           const ControlClass& cls, UserControlDefinition definition);
  void StartControl(UserControl& control, const ControlPlacement& placement);

  // The loop (application_loop.cpp).
  void Loop(std::optional<Clock::time_point> until);
  void DispatchBackendEvent(const Event& event);
  void FireDueTimers();
  std::optional<Clock::time_point> NextDeadline() const;
  Form* FormOfWindow(WindowId id) const;
  UserControl* ControlAt(Form& form, std::int32_t x, std::int32_t y) const;

  // The accessibility bridge's turn: it answers what came and tells what changed; then its
  // descriptor and deadline join the next wait (application_accessibility.cpp).
  void ServeAccessibility();
  void AccessibilityJoinsWait(std::optional<Clock::time_point>& deadline);

  void ComposeAndPresent();  // each open window's Composition
  void DestroyClosed();
  std::string ProgramName() const;  // the project's name in lower case, as messages begin

  Backend& backend_;
  Project project_;
  Screen screen_;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<Form*> open_forms_view_;
  int exit_status_ = 0;
  int dispatching_ = 0;  // inside the loop's handlers, closed windows wait to be destroyed
  Firings firings_ = Firings::kSkipRepeats;
  std::optional<ClockReading> clock_reading_;
  std::unique_ptr<AccessibilityBridge> accessibility_;
  bool accessibility_asked_ = false;
};

}  // namespace orv::host
