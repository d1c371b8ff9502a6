// The application's life: construction, closing windows, presenting what each window composed,
// and reporting what handlers pass back.

#include "platform/host/application.h"

#include <algorithm>
#include <clocale>
#include <cstdio>

#include "platform/host/form_site.h"
#include "platform/host/time_text.h"
#include "platform/model/failure.h"
#include "platform/model/names.h"

namespace orv::host {

// Asks the backend for its metrics once, here, and builds screen_ from them; Load later converts
// twips to pixels with that same screen_.
Application::Application(Backend& backend, Project project)
    : backend_(backend), project_(std::move(project)), screen_(backend.Metrics()) {
  // An unknown locale leaves "C" in force, which still formats the time. Numbers stay in the
  // C form, so stored definitions read and write the same everywhere.
  std::setlocale(LC_ALL, "");
  // Must come after the LC_ALL call, which sets the numeric category too.
  std::setlocale(LC_NUMERIC, "C");
}

Application::~Application() {
  // Keeps the count above zero so that Unload does not call DestroyClosed, which would erase from
  // forms_ while this loop walks it.
  ++dispatching_;
  for (auto& f : forms_) {
    if (!f->site()->closed) Unload(*f);
  }
  forms_.clear();
}

bool Application::Unload(Form& form, bool cancellable) {
  FormSite& w = *form.site();
  if (w.closed) return true;
  model::Int16 cancel = 0;
  RunHandler(form, "Form_Unload", [&] { form.Form_Unload(cancel); });
  if (cancel != 0 && cancellable) return false;
  // Set before the controls terminate, so a handler that unloads this form again returns at the
  // top instead of running everything twice.
  w.closed = true;
  for (auto& c : w.controls) {
    RunHandler(*c, "UserControl_Terminate", [&] { c->UserControl_Terminate(); });
  }
  // The composition may be drawing in pixels the backend lent at Load, and those can go with the
  // window, so this precedes CloseWindow.
  w.composition.KeepOwnCopy();
  try {
    backend_.CloseWindow(w.window);
  } catch (const std::exception& e) {
    ReportFailure(form.Name(), "close", e);
  }
  open_forms_view_.erase(std::remove(open_forms_view_.begin(), open_forms_view_.end(), &form),
                         open_forms_view_.end());
  // Inside a handler the closed form stays in forms_ until a later sweep. At depth 0 it is freed
  // here, and the caller's reference dangles after a true return.
  if (dispatching_ == 0) DestroyClosed();
  return true;
}

void Application::DestroyClosed() {
  std::erase_if(forms_, [](const std::unique_ptr<Form>& f) { return f->site()->closed; });
}

std::string Application::ProgramName() const {
  return model::LowerAscii(project_.name);
}

void Application::ReportFailure(std::string_view object, std::string_view handler,
                                const std::exception& e) {
  const std::string program = ProgramName();
  if (const auto* f = dynamic_cast<const model::Failure*>(&e)) {
    // A string_view need not end in a null, so each is printed with its length, as in "prog:
    // LCD1.UserControl_Click: error 5: text".
    std::fprintf(stderr, "%s: %.*s.%.*s: error %d: %s\n", program.c_str(),
                 static_cast<int>(object.size()), object.data(), static_cast<int>(handler.size()),
                 handler.data(), static_cast<int>(f->number()), f->what());
  } else {
    std::fprintf(stderr, "%s: %.*s.%.*s: %s\n", program.c_str(), static_cast<int>(object.size()),
                 object.data(), static_cast<int>(handler.size()), handler.data(), e.what());
  }
}

std::string Application::TimeText(WallClock::time_point when) {
  if (std::optional<std::string> text = backend_.RegionalTimeText(when)) return *std::move(text);
  return FormatTimeOfDay(when);
}

void Application::ComposeAndPresent() {
  for (auto& f : forms_) {
    FormSite& form = *f->site();
    // A form closed during a handler can still be listed, though its window is already gone.
    if (!form.closed) form.composition.Present(backend_, form.window, form.controls);
  }
}

ClientPicture Application::WindowPixels(const Form& form) const {
  return form.site()->composition.shown();
}

}  // namespace orv::host
