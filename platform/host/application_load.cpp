// Loading a window: its definition and its controls' definitions are read and checked first,
// then small builders make the window's site, each control's site with its constituents, and
// the lifecycle runs.

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <utility>

#include "platform/host/application.h"
#include "platform/host/control_site.h"
#include "platform/host/form_site.h"
#include "platform/host/screen_units.h"
#include "platform/model/names.h"

namespace orv::host {
namespace {

using ClassAndDefinition = std::pair<const ControlClass*, UserControlDefinition>;

// A stored value the control's class would refuse is the definition's fault.
void CheckStoredProperties(const ControlClass& cls, const ControlPlacement& p,
                           const std::string& at) {
  if (!cls.check_property) return;
  for (std::size_t k = 0; k < p.properties.size(); ++k) {
    if (auto problem = cls.check_property(p.properties[k].key, p.properties[k].value)) {
      throw DefinitionError(at + "/Properties/" + std::to_string(k) + "/Value: " + *problem);
    }
  }
}

// Every control's class and its own definition, read before anything is created.
std::vector<ClassAndDefinition> ControlClassesOf(const FormDefinition& def,
                                                 const std::vector<ControlClass>& known,
                                                 const std::string& source) {
  std::vector<ClassAndDefinition> classes;
  for (std::size_t i = 0; i < def.controls.size(); ++i) {
    const ControlPlacement& p = def.controls[i];
    const ControlClass* cls = nullptr;
    for (const auto& c : known) {
      if (model::SameName(c.class_id, p.class_id)) cls = &c;
    }
    if (cls == nullptr) {
      throw DefinitionError(source + ": /Controls/" + std::to_string(i) +
                            "/Class: unknown control class \"" + p.class_id + "\"");
    }
    CheckStoredProperties(*cls, p, source + ": /Controls/" + std::to_string(i));
    classes.emplace_back(cls, ReadUserControlDefinition(cls->definition, cls->class_id));
  }
  return classes;
}

WindowRequest RequestFor(const FormDefinition& def, const Screen& screen, const Project& project) {
  WindowRequest request;
  request.caption = def.caption;
  request.client_width = std::max(TwipsToPixels(def.client_width, screen.TwipsPerPixelX()), 1);
  request.client_height = std::max(TwipsToPixels(def.client_height, screen.TwipsPerPixelY()), 1);
  request.centred = def.startup_position == 2;
  if (def.startup_position == 0 && def.left && def.top) {
    request.position = PixelPoint{TwipsToPixels(*def.left, screen.TwipsPerPixelX()),
                                  TwipsToPixels(*def.top, screen.TwipsPerPixelY())};
  }
  request.on_top = def.on_top;
  request.icon_size = project.icon_size;
  request.icon_pixels.assign(project.icon.begin(), project.icon.end());
  request.small_icon_size = project.small_icon_size;
  request.small_icon_pixels.assign(project.small_icon.begin(), project.small_icon.end());
  return request;
}

// A window under a pixel either way, at the design density kMaxTwips counts in, is a
// fault of its definition (no window system opens it), so a program may fall back to another
// one. At a coarser screen a window of a few twips still gets its pixel (RequestFor).
void CheckAtLeastAPixel(const FormDefinition& def, const std::string& source) {
  const auto check = [&](const char* field, std::int32_t twips) {
    if (twips >= kDesignTwipsPerPixel) return;
    throw DefinitionError(source + ": /" + field + ": " + std::to_string(twips) +
                          " twips are less than a pixel (" + std::to_string(kDesignTwipsPerPixel) +
                          " twips)");
  };
  check("ClientWidth", def.client_width);
  check("ClientHeight", def.client_height);
}

// Checked before anything of that size is allocated: a server that reports a huge DPI would
// otherwise cost gigabytes before the window system refuses the window. A window merely
// larger than the screen is opened: window systems clip it or let it be moved.
void CheckWindowSize(const WindowRequest& request, const Screen& screen) {
  if (request.client_width <= kMaxWindowSide && request.client_height <= kMaxWindowSide) return;
  const ScreenMetrics& metrics = screen.Metrics();
  char line[200];
  std::snprintf(line, sizeof line,
                "a window of %d x %d pixels at %.0f DPI is larger than any window system maps "
                "(%d pixels a side; the screen is %d x %d)",
                request.client_width, request.client_height,
                static_cast<double>(DpiAt(screen.TwipsPerPixelY())), kMaxWindowSide,
                metrics.width, metrics.height);
  throw std::runtime_error(line);
}

// The window's site before its window is open. The request's client area is at least a pixel
// either way (RequestFor).
std::unique_ptr<FormSite> BuildFormSite(const FormDefinition& def, const WindowRequest& request) {
  auto site = std::make_unique<FormSite>();
  site->name = def.name;
  site->client_width = request.client_width;
  site->client_height = request.client_height;
  return site;
}

// The control's timers and shapes, as its own definition lists them.
void BuildConstituents(ControlSite& site, Clock::time_point now) {
  for (const ConstituentDefinition& c : site.definition.constituents) {
    if (c.kind == ConstituentKind::kTimer) {
      site.timers.push_back(std::make_unique<Timer>(*site.host, site.control, c, now));
    } else {
      site.shapes.push_back(std::make_unique<Shape>(site.control, site.look_version, c));
    }
  }
}

// A control's site where its placement puts it, with its constituents and its surface.
std::unique_ptr<ControlSite> BuildControlSite(Application& app, Form& form, UserControl& control,
                                              const ControlPlacement& p, const ControlClass& cls,
                                              UserControlDefinition definition) {
  auto site = std::make_unique<ControlSite>();
  site->host = &app;
  site->events = &form;
  site->control = &control;
  site->name = p.name;
  site->cls = &cls;
  site->back_color = definition.back_color;
  site->definition = std::move(definition);
  BuildConstituents(*site, app.backend().Now());
  const Screen& screen = app.screen();
  site->left = TwipsToPixels(p.left, screen.TwipsPerPixelX());
  site->top = TwipsToPixels(p.top, screen.TwipsPerPixelY());
  site->width = TwipsToPixels(p.width, screen.TwipsPerPixelX());
  site->height = TwipsToPixels(p.height, screen.TwipsPerPixelY());
  site->width_twips = static_cast<float>(p.width);
  site->height_twips = static_cast<float>(p.height);
  site->Reallocate();
  return site;
}

}  // namespace

const FormClass& Application::FormClassNamed(std::string_view form_name) const {
  const FormClass* fc = nullptr;
  for (const auto& f : project_.forms) {
    if (model::SameName(f.name, form_name)) fc = &f;
  }
  if (fc == nullptr) {
    throw DefinitionError(project_.name + ": no window named \"" + std::string(form_name) + "\"");
  }
  return *fc;
}

Form& Application::Load(std::string_view form_name) {
  const FormClass& fc = FormClassNamed(form_name);
  FormDefinition def = ReadFormDefinition(fc.definition, fc.name);
  // The name's letter case is forgiven, as everywhere names are matched.
  if (!std::any_of(project_.forms.begin(), project_.forms.end(),
                   [&](const FormClass& f) { return model::SameName(f.name, def.name); })) {
    throw DefinitionError(fc.name + ": /Form: \"" + def.name + "\" names no window of the project");
  }
  std::vector<ClassAndDefinition> classes = ControlClassesOf(def, project_.controls, fc.name);
  const WindowRequest request = RequestFor(def, screen_, project_);
  CheckAtLeastAPixel(def, fc.name);
  CheckWindowSize(request, screen_);

  std::unique_ptr<Form> owned = fc.make();
  Form& form = *owned;
  form.site_ = BuildFormSite(def, request);
  form.site_->window = backend_.OpenWindow(request);
  // Nothing presented yet: all background, composed where the backend keeps the window.
  form.site_->composition =
      Composition(request.client_width, request.client_height, ScreenPixel(kWindowBackground),
                  backend_.LendPixels(form.site_->window));
  forms_.push_back(std::move(owned));
  open_forms_view_.push_back(&form);

  try {
    for (std::size_t i = 0; i < def.controls.size(); ++i) {
      const ControlPlacement& p = def.controls[i];
      std::unique_ptr<UserControl> control =
          MakeControl(form, p, *classes[i].first, std::move(classes[i].second));
      UserControl& ctl = *control;
      form.site_->controls.push_back(std::move(control));
      StartControl(ctl, p);
    }
  } catch (...) {
    // A window that failed while loading never loaded: no Form_Unload, no handlers, only
    // what was made is taken down.
    form.site_->closed = true;
    std::erase(open_forms_view_, &form);
    try {
      backend_.CloseWindow(form.site_->window);
    } catch (const std::exception& e) {
      ReportFailure(form.Name(), "close", e);
    }
    std::erase_if(forms_, [&](const std::unique_ptr<Form>& f) { return f.get() == &form; });
    throw;
  }
  form.site_->definition = std::move(def);

  RunHandler(form, "Form_Load", [&] { form.Form_Load(); });
  ComposeAndPresent();
  if (!form.site_->closed) backend_.ShowWindow(form.site_->window);
  return form;
}

std::unique_ptr<UserControl> Application::MakeControl(Form& form, const ControlPlacement& p,
                                                      const ControlClass& cls,
                                                      UserControlDefinition definition) {
  std::unique_ptr<UserControl> control = cls.make();
  control->site_ = BuildControlSite(*this, form, *control, p, cls, std::move(definition));
  return control;
}

// The control's lifecycle up to its first sizing: Initialize, its properties, Resize.
void Application::StartControl(UserControl& ctl, const ControlPlacement& p) {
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

}  // namespace orv::host
