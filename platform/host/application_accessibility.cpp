// What an accessibility bridge reads of the windows and controls, the click it may ask for,
// and its turn in the loop. The bridge is asked for once, when the loop first runs.

#include "platform/host/application.h"
#include "platform/host/control_site.h"
#include "platform/host/form_site.h"

namespace orv::host {

std::vector<AccessibleWindow> Application::AccessibleWindows() const {
  std::vector<AccessibleWindow> windows;
  for (const auto& f : forms_) {
    const FormSite& form = *f->site();
    if (form.closed) continue;
    AccessibleWindow& w = windows.emplace_back();
    w.id = form.window;
    w.caption = form.definition.caption;
    w.client_width = form.client_width;
    w.client_height = form.client_height;
    for (const auto& c : form.controls) {
      const ControlSite& s = *c->site();
      w.controls.push_back({s.name, s.shown_text, s.accessible_name, s.accessible_description,
                            {s.left, s.top, s.width, s.height}, s.enabled != model::kFalse});
    }
  }
  return windows;
}

void Application::ClickControl(WindowId window, std::size_t control) {
  Form* f = FormOfWindow(window);
  if (f == nullptr || control >= f->site()->controls.size()) return;
  UserControl& c = *f->site()->controls[control];
  if (c.site()->enabled == model::kFalse) return;
  ++dispatching_;
  RunHandler(c, "UserControl_Click", [&] { c.UserControl_Click(); });
  --dispatching_;
}

void Application::ServeAccessibility() {
  if (!accessibility_asked_) {
    accessibility_asked_ = true;
    accessibility_ = backend_.OpenAccessibility(*this);
  }
  if (accessibility_) accessibility_->Process();
}

void Application::AccessibilityJoinsWait(std::optional<Clock::time_point>& deadline) {
  if (!accessibility_) return;
  backend_.Watch(accessibility_->fd(), accessibility_->events());
  const std::optional<Clock::time_point> own = accessibility_->Deadline();
  if (own && (!deadline || *own < *deadline)) deadline = own;
}

}  // namespace orv::host
