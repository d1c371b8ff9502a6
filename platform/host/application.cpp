#include <algorithm>
#include <clocale>
#include <cstdio>

#include "platform/host/faults.h"
#include "platform/host/site.h"
#include "platform/model/failure.h"
#include "platform/model/numeric.h"

namespace orv::host {

using model::ErrorNumber;
using model::Failure;

namespace {

// The host's default for a window's background: the system's button-face colour.
constexpr auto kButtonFace = static_cast<ModuleLCDComponent::ColorRef>(0x8000000Fu);

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

}  // namespace

Form::~Form() = default;

UserControl& Form::Controls(std::string_view name) {
  for (auto& c : controls_) {
    if (SameName(c->Name(), name)) return *c;
  }
  throw Failure(ErrorNumber::kObjectRequired, "no control " + std::string(name) + " on " + name_);
}

Application::Application(Backend& backend, Project project)
    : backend_(backend), project_(std::move(project)), screen_(backend.Metrics()) {
  // An unknown locale leaves "C" in force, which still formats the time. Numbers stay in the
  // C form, so stored definitions read and write the same everywhere.
  std::setlocale(LC_ALL, "");
  std::setlocale(LC_NUMERIC, "C");
}

Application::~Application() {
  ++dispatching_;
  for (auto& f : forms_) {
    if (!f->closed_) Unload(*f);
  }
  forms_.clear();
}

const ControlClass& Application::ClassOf(std::string_view class_id) const {
  for (const auto& c : project_.controls) {
    if (SameName(c.class_id, class_id)) return c;
  }
  throw Failure(ErrorNumber::kObjectRequired, "no control class " + std::string(class_id));
}

Form& Application::Load(std::string_view form_name) {
  const FormClass* fc = nullptr;
  for (const auto& f : project_.forms) {
    if (SameName(f.name, form_name)) fc = &f;
  }
  if (fc == nullptr) {
    throw DefinitionError(project_.name + ": no window named \"" + std::string(form_name) + "\"");
  }
  FormDefinition def = ReadFormDefinition(fc->definition, fc->name);

  // Every control's class and its own definition are checked before anything is created.
  std::vector<std::pair<const ControlClass*, UserControlDefinition>> classes;
  for (std::size_t i = 0; i < def.controls.size(); ++i) {
    const ControlPlacement& p = def.controls[i];
    const ControlClass* cls = nullptr;
    for (const auto& c : project_.controls) {
      if (SameName(c.class_id, p.class_id)) cls = &c;
    }
    if (cls == nullptr) {
      throw DefinitionError(fc->name + ": /Controls/" + std::to_string(i) +
                            "/Class: unknown control class \"" + p.class_id + "\"");
    }
    classes.emplace_back(cls, ReadUserControlDefinition(cls->definition, cls->class_id));
  }

  const float tpp_x = screen_.TwipsPerPixelX();
  const float tpp_y = screen_.TwipsPerPixelY();
  WindowSpec request;
  request.caption = def.caption;
  request.client_width = TwipsToPixels(def.client_width, tpp_x);
  request.client_height = TwipsToPixels(def.client_height, tpp_y);
  request.centred = def.startup_position == 2;
  request.icon_size = project_.icon_size;
  request.icon_pixels.assign(project_.icon.begin(), project_.icon.end());

  std::unique_ptr<Form> owned = fc->make();
  Form& form = *owned;
  form.name_ = def.name;
  form.caption_ = def.caption;
  form.app_ = this;
  form.client_width_ = std::max(request.client_width, 1);
  form.client_height_ = std::max(request.client_height, 1);
  form.background_ = ScreenPixel(kButtonFace);
  form.composed_.width = form.client_width_;
  form.composed_.height = form.client_height_;
  form.composed_.pixels.assign(static_cast<std::size_t>(form.client_width_) *
                                   static_cast<std::size_t>(form.client_height_),
                               form.background_);
  form.window_ = backend_.OpenWindow(request);
  forms_.push_back(std::move(owned));
  open_forms_view_.push_back(&form);

  for (std::size_t i = 0; i < def.controls.size(); ++i) {
    const ControlPlacement& p = def.controls[i];
    auto& [cls, ucd] = classes[i];
    std::unique_ptr<UserControl> control = cls->make();
    auto site = std::make_unique<ControlSite>();
    site->app = this;
    site->form = &form;
    site->control = control.get();
    site->name = p.name;
    site->cls = cls;
    site->definition = ucd;
    site->back_color = ucd.back_color;
    for (const ConstituentDefinition& c : ucd.constituents) {
      if (c.kind == ConstituentKind::kTimer) {
        site->timers.emplace_back(new Timer(*site, c.name, c.interval, false));
        site->timers.back()->enabled_ = c.enabled;
        if (c.enabled) {
          site->timers.back()->deadline_ = backend_.Now() + std::chrono::milliseconds(c.interval);
        }
      } else {
        site->shapes.emplace_back(new Shape(*site, c));
      }
    }
    site->left = TwipsToPixels(p.left, tpp_x);
    site->top = TwipsToPixels(p.top, tpp_y);
    site->width = TwipsToPixels(p.width, tpp_x);
    site->height = TwipsToPixels(p.height, tpp_y);
    site->width_twips = static_cast<float>(p.width);
    site->height_twips = static_cast<float>(p.height);
    control->site_ = std::move(site);
    control->site_->Reallocate();
    UserControl& ctl = *control;
    form.controls_.push_back(std::move(control));

    RunHandler(ctl, "UserControl_Initialize", [&] { ctl.UserControl_Initialize(); });
    if (p.properties.empty()) {
      RunHandler(ctl, "UserControl_InitProperties", [&] { ctl.UserControl_InitProperties(); });
    } else {
      PropertyBag bag(p.properties);
      RunHandler(ctl, "UserControl_ReadProperties", [&] { ctl.UserControl_ReadProperties(bag); });
      ctl.site()->CancelSkips();
    }
    RunHandler(ctl, "UserControl_Resize", [&] { ctl.UserControl_Resize(); });
  }
  form.definition_ = std::move(def);

  RunHandler(form, "Form_Load", [&] { form.Form_Load(); });
  ComposeAndPresent();
  if (!form.closed_) backend_.ShowWindow(form.window_);
  return form;
}

void Application::SizeControl(ControlSite& site, float width_twips, float height_twips) {
  const std::int32_t w = TwipsToPixels(width_twips, screen_.TwipsPerPixelX());
  const std::int32_t h = TwipsToPixels(height_twips, screen_.TwipsPerPixelY());
  site.width_twips = width_twips;
  site.height_twips = height_twips;
  const bool changed = w != site.width || h != site.height;
  if (changed) {
    site.width = std::max(w, 0);
    site.height = std::max(h, 0);
    site.Reallocate();
  }
  if (changed) {
    RunHandler(*site.control, "UserControl_Resize", [&] { site.control->UserControl_Resize(); });
  }
}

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
    DestroyClosed();
    ComposeAndPresent();
    if (forms_.empty()) break;
    if (until && backend_.Now() >= *until) break;
    std::optional<Clock::time_point> deadline = NextDeadline();
    if (until && (!deadline || *deadline > *until)) deadline = until;
    WaitResult event = backend_.Wait(deadline);
    if (event) {
      ++dispatching_;
      Dispatch(*event);
      --dispatching_;
    }
  }
}

void Application::SetFirings(Firings firings) {
  firings_ = firings;
  CancelSkips();
}

void Application::CancelSkips() {
  for (auto& f : forms_) {
    for (auto& c : f->controls_) c->site()->CancelSkips();
  }
}

const Timer::Skip* Application::SkipOf(const Timer& timer) const {
  if (!timer.skip_ || firings_ == Firings::kEvery) return nullptr;
  // A fault injected since the skip was set may change the next frame.
  if (timer.skip_->drawing_version != raster::DrawingStateVersion() || detail::g_faults_pending) {
    return nullptr;
  }
  return &*timer.skip_;
}

// The wait sleeps through the firings a skip leaves out.
std::optional<Clock::time_point> Application::NextDeadline() const {
  std::optional<Clock::time_point> next;
  for (const auto& f : forms_) {
    if (f->closed_) continue;
    for (const auto& c : f->controls_) {
      for (const auto& t : c->site()->timers) {
        if (!t->enabled_ || t->interval_ <= 0) continue;
        Clock::time_point due = t->deadline_;
        if (const Timer::Skip* skip = SkipOf(*t)) {
          due = FirstDueAtOrAfter(due, std::chrono::milliseconds(t->interval_), skip->until);
        }
        if (!next || due < *next) next = due;
      }
    }
  }
  return next;
}

void Application::FireDueTimers() {
  const Clock::time_point now = backend_.Now();
  for (std::size_t fi = 0; fi < forms_.size(); ++fi) {
    Form& form = *forms_[fi];
    for (auto& c : form.controls_) {
      for (auto& t : c->site()->timers) {
        if (form.closed_ || !t->enabled_ || t->interval_ <= 0) continue;
        const auto interval = std::chrono::milliseconds(t->interval_);
        if (const Timer::Skip* skip = SkipOf(*t)) {
          t->deadline_ = PassOverRepeats(t->deadline_, interval, now, skip->until);
        } else if (t->skip_) {
          t->EndSkip(now);  // a skip a fault has ended since the loop last looked
        }
        if (t->deadline_ > now) continue;
        t->skip_.reset();
        // A late timer fires once, then keeps its phase if it can.
        t->deadline_ += interval;
        if (t->deadline_ <= now) t->deadline_ = now + interval;
        const std::uint64_t failures = model::AbsorbedFailures();
        const std::uint64_t failed_creations = raster::FailedCreations();
        bool passed_back = true;
        RunHandler(*c, t->handler_, [&] {
          c->Dispatch(t->handler_);
          passed_back = false;
        });
        // What a failing firing drew may not be drawn again by the next: it keeps no skip.
        if (passed_back || model::AbsorbedFailures() != failures ||
            raster::FailedCreations() != failed_creations) {
          t->skip_.reset();
        }
      }
    }
  }
}

void Application::Dispatch(const Event& event) {
  if (const auto* close = std::get_if<CloseRequest>(&event)) {
    if (Form* f = FormOfWindow(close->window)) Unload(*f);
  } else if (const auto* gone = std::get_if<WindowDestroyed>(&event)) {
    if (Form* f = FormOfWindow(gone->window)) Unload(*f, /*cancellable=*/false);
  } else if (std::holds_alternative<ClockStep>(event)) {
    // Every skip was worked out from the time of day before the step.
    CancelSkips();
    clock_reading_.reset();
  } else if (const auto* lost = std::get_if<DisplayLost>(&event)) {
    std::fprintf(stderr, "%s: lost the display: %s\n", Lower(project_.name).c_str(),
                 lost->reason.c_str());
    exit_status_ = 1;
    for (auto& f : forms_) Unload(*f);
  } else if (const auto* down = std::get_if<MouseDown>(&event)) {
    Form* f = FormOfWindow(down->window);
    if (f == nullptr || down->button != MouseButton::kLeft) return;
    UserControl* c = ControlAt(*f, down->x, down->y);
    f->pressed_ = c;
    f->suppress_click_ = down->clicks >= 2;
    if (c != nullptr && down->clicks >= 2) {
      RunHandler(*c, "UserControl_DblClick", [&] { c->UserControl_DblClick(); });
    }
  } else if (const auto* up = std::get_if<MouseUp>(&event)) {
    Form* f = FormOfWindow(up->window);
    if (f == nullptr || up->button != MouseButton::kLeft) return;
    UserControl* c = ControlAt(*f, up->x, up->y);
    const bool click = c != nullptr && c == f->pressed_ && !f->suppress_click_;
    f->pressed_ = nullptr;
    f->suppress_click_ = false;
    if (click) RunHandler(*c, "UserControl_Click", [&] { c->UserControl_Click(); });
  }
}

Form* Application::FormOfWindow(WindowId id) const {
  for (const auto& f : forms_) {
    if (f->window_ == id && !f->closed_) return f.get();
  }
  return nullptr;
}

UserControl* Application::ControlAt(Form& form, std::int32_t x, std::int32_t y) const {
  for (auto it = form.controls_.rbegin(); it != form.controls_.rend(); ++it) {
    const ControlSite& s = *(*it)->site();
    if (x >= s.left && x < s.left + s.width && y >= s.top && y < s.top + s.height) {
      // A disabled control takes no clicks, and neither does what lies below it.
      return s.enabled != model::kFalse ? it->get() : nullptr;
    }
  }
  return nullptr;
}

bool Application::Unload(Form& form, bool cancellable) {
  if (form.closed_) return true;
  model::Int16 cancel = 0;
  RunHandler(form, "Form_Unload", [&] { form.Form_Unload(cancel); });
  if (cancel != 0 && cancellable) return false;
  form.closed_ = true;
  for (auto& c : form.controls_) {
    RunHandler(*c, "UserControl_Terminate", [&] { c->UserControl_Terminate(); });
  }
  try {
    backend_.CloseWindow(form.window_);
  } catch (const std::exception& e) {
    ReportFailure(form.Name(), "close", e);
  }
  open_forms_view_.erase(std::remove(open_forms_view_.begin(), open_forms_view_.end(), &form),
                         open_forms_view_.end());
  if (dispatching_ == 0) DestroyClosed();
  return true;
}

void Application::DestroyClosed() {
  std::erase_if(forms_, [](const std::unique_ptr<Form>& f) { return f->closed_; });
}

void Application::ReportFailure(std::string_view object, std::string_view handler,
                                const std::exception& e) {
  if (const auto* f = dynamic_cast<const Failure*>(&e)) {
    std::fprintf(stderr, "%s: %.*s.%.*s: error %d: %s\n", Lower(project_.name).c_str(),
                 static_cast<int>(object.size()), object.data(), static_cast<int>(handler.size()),
                 handler.data(), static_cast<int>(f->number()), f->what());
  } else {
    std::fprintf(stderr, "%s: %.*s.%.*s: %s\n", Lower(project_.name).c_str(),
                 static_cast<int>(object.size()), object.data(), static_cast<int>(handler.size()),
                 handler.data(), e.what());
  }
}

}  // namespace orv::host
