// The message loop: fire what is due, compose, wait for the next event or deadline, and turn
// what the backend reports into handlers.

#include <cstdio>

#include "platform/host/application.h"
#include "platform/host/control_site.h"
#include "platform/host/form_site.h"
#include "platform/host/screen_units.h"
#include "platform/model/failure.h"
#include "platform/raster/raster.h"

namespace orv::host {

int Application::Run() {
  Loop(std::nullopt);
  return exit_status_;
}

void Application::RunUntil(Clock::time_point until) { Loop(until); }

void Application::Loop(std::optional<Clock::time_point> until) {
  while (!forms_.empty()) {
    ++dispatching_;
    FireDueTimers();
    --dispatching_;
    ServeAccessibility();
    DestroyClosed();
    ComposeAndPresent();
    if (forms_.empty()) break;
    if (until && backend_.Now() >= *until) break;
    std::optional<Clock::time_point> deadline = NextDeadline();
    if (until && (!deadline || *deadline > *until)) deadline = until;
    AccessibilityJoinsWait(deadline);
    WaitResult event = backend_.Wait(deadline);
    if (event) {
      ++dispatching_;
      DispatchBackendEvent(*event);
      --dispatching_;
    }
  }
}

std::optional<Clock::time_point> Application::NextDeadline() const {
  std::optional<Clock::time_point> next;
  for (const auto& f : forms_) {
    if (f->site()->closed) continue;
    for (const auto& c : f->site()->controls) {
      for (const auto& t : c->site()->timers) {
        const std::optional<Clock::time_point> due = t->Deadline();
        if (due && (!next || *due < *next)) next = due;
      }
    }
  }
  return next;
}

void Application::SetFirings(Firings firings) {
  firings_ = firings;
  CancelSkips();
}

void Application::CancelSkips() {
  for (auto& f : forms_) {
    for (auto& c : f->site()->controls) c->site()->CancelSkips();
  }
}

void Application::FireDueTimers() {
  const Clock::time_point now = backend_.Now();
  for (std::size_t fi = 0; fi < forms_.size(); ++fi) {
    FormSite& form = *forms_[fi]->site();
    for (auto& c : form.controls) {
      for (auto& t : c->site()->timers) {
        if (form.closed || !t->TakeIfDue(now)) continue;
        const std::uint64_t failures = model::AbsorbedFailures();
        const std::uint64_t failed_creations = raster::FailedCreations();
        bool passed_back = true;
        RunHandler(*c, t->Handler(), [&] {
          c->CallHandler(t->Handler());
          passed_back = false;
        });
        // What a failing firing drew may not be drawn again by the next: it keeps no skip.
        if (passed_back || model::AbsorbedFailures() != failures ||
            raster::FailedCreations() != failed_creations) {
          t->DropSkip();
        }
      }
    }
  }
}

void Application::DispatchBackendEvent(const Event& event) {
  if (const auto* close = std::get_if<CloseRequest>(&event)) {
    if (Form* f = FormOfWindow(close->window)) Unload(*f);
  } else if (const auto* gone = std::get_if<WindowDestroyed>(&event)) {
    if (Form* f = FormOfWindow(gone->window)) Unload(*f, /*cancellable=*/false);
  } else if (std::holds_alternative<ClockStep>(event)) {
    // Every skip was worked out from the time of day before the step.
    CancelSkips();
    clock_reading_.reset();
  } else if (std::holds_alternative<SystemColorsChange>(event)) {
    // The windows' background is a system colour, and so may be what a control draws.
    for (auto& f : forms_) f->site()->composition.SetBackground(ScreenPixel(kWindowBackground));
    CancelSkips();
  } else if (const auto* lost = std::get_if<DisplayLost>(&event)) {
    std::fprintf(stderr, "%s: lost the display: %s\n", ProgramName().c_str(),
                 lost->reason.c_str());
    exit_status_ = 1;
    for (auto& f : forms_) Unload(*f);
  } else if (const auto* down = std::get_if<MouseDown>(&event)) {
    Form* f = FormOfWindow(down->window);
    if (f == nullptr || down->button != MouseButton::kLeft) return;
    UserControl* c = ControlAt(*f, down->x, down->y);
    f->site()->pressed = c;
    // A double click is a pair: the press after one starts a new count, so the third of
    // three quick presses is a click again and the fourth a double click.
    const bool second = down->clicks >= 2 && down->clicks % 2 == 0;
    f->site()->suppress_click = second;
    if (c != nullptr && second) {
      RunHandler(*c, "UserControl_DblClick", [&] { c->UserControl_DblClick(); });
    }
  } else if (const auto* up = std::get_if<MouseUp>(&event)) {
    Form* f = FormOfWindow(up->window);
    if (f == nullptr || up->button != MouseButton::kLeft) return;
    UserControl* c = ControlAt(*f, up->x, up->y);
    FormSite& w = *f->site();
    const bool click = c != nullptr && c == w.pressed && !w.suppress_click;
    w.pressed = nullptr;
    w.suppress_click = false;
    if (click) RunHandler(*c, "UserControl_Click", [&] { c->UserControl_Click(); });
  }
}

Form* Application::FormOfWindow(WindowId id) const {
  for (const auto& f : forms_) {
    if (f->site()->window == id && !f->site()->closed) return f.get();
  }
  return nullptr;
}

UserControl* Application::ControlAt(Form& form, std::int32_t x, std::int32_t y) const {
  const auto& controls = form.site()->controls;
  for (auto it = controls.rbegin(); it != controls.rend(); ++it) {
    const ControlSite& s = *(*it)->site();
    if (x >= s.left && x < s.left + s.width && y >= s.top && y < s.top + s.height) {
      // A disabled control takes no clicks, and neither does what lies below it.
      return s.enabled != model::kFalse ? it->get() : nullptr;
    }
  }
  return nullptr;
}

}  // namespace orv::host
