#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/host/faults.h"
#include "platform/host/site.h"
#include "platform/model/failure.h"
#include "platform/model/numeric.h"
#include "platform/raster/ModuleLCDComponent.h"

namespace orv::host {

using model::ErrorNumber;
using model::Failure;

namespace {

// Window colours may be system-colour references; the screen needs their RGB.
raster::Pixel ResolvePixel(ModuleLCDComponent::ColorRef color) {
  ModuleLCDComponent::ColorRef rgb = color;
  if (ModuleLCDComponent::OleTranslateColor(color, 0, rgb) != 0) rgb = color;
  return raster::ToPixel(rgb);
}

std::int32_t TwipsToPixels(double twips, float twips_per_pixel) {
  return model::Round32(twips / static_cast<double>(twips_per_pixel));
}

std::string Lower(std::string s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return s;
}

// The shape's extent in whole pixels; a size that cannot be one draws nothing.
std::int32_t ShapeExtent(float value) {
  if (!std::isfinite(value) || std::fabs(value) > 1e9f) return 0;
  return static_cast<std::int32_t>(std::nearbyint(value));
}

// A shape's outline in its control's pixels: the rectangle from (left, top), width x height,
// and the part of the control it may touch, [clip_left, clip_right) x [clip_top, clip_bottom).
struct Outline {
  std::size_t control;  // index of the control it belongs to
  std::int32_t left, top, width, height;
  std::int32_t clip_left, clip_top, clip_right, clip_bottom;
  raster::Pixel pixel;
};

// Pixels x0..x1 (exclusive) of window row y as they should look: the background, then each
// control's surface with its shapes' outlines over it, in the controls' order.
void ComposeRow(const std::vector<std::unique_ptr<UserControl>>& controls,
                const std::vector<Outline>& outlines, raster::Pixel background, std::int32_t y,
                std::int32_t x0, std::int32_t x1, raster::Pixel* out) {
  std::fill(out, out + (x1 - x0), background);
  std::size_t k = 0;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const ControlSite& s = *controls[i]->site();
    // Fills control columns [from, to) of this row, clipped to the span.
    auto fill = [&](std::int32_t from, std::int32_t to, raster::Pixel p) {
      const std::int32_t a = std::max(x0, s.left + from), b = std::min(x1, s.left + to);
      if (a < b) std::fill(out + (a - x0), out + (b - x0), p);
    };
    const raster::Surface& src = *s.surface;
    const std::int32_t cy = y - s.top;
    if (cy >= 0 && cy < std::min(s.height, src.height)) {
      const std::int32_t a = std::max(x0, s.left);
      const std::int32_t b = std::min(x1, s.left + std::min(s.width, src.width));
      if (a < b) {
        std::copy_n(src.pixels.begin() + static_cast<std::ptrdiff_t>(cy) * src.width + (a - s.left),
                    b - a, out + (a - x0));
      }
    }
    for (; k < outlines.size() && outlines[k].control == i; ++k) {
      const Outline& o = outlines[k];
      if (cy < o.clip_top || cy >= o.clip_bottom) continue;
      if (cy == o.top || cy == o.top + o.height - 1) fill(o.clip_left, o.clip_right, o.pixel);
      for (const std::int32_t x : {o.left, o.left + o.width - 1}) {
        if (x >= o.clip_left && x < o.clip_right) fill(x, x + 1, o.pixel);
      }
    }
  }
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
  form.background_ = ResolvePixel(raster::SystemColor(15) == -1 ? 0x00F0F0F0
                                                                : raster::SystemColor(15));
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
    }
    RunHandler(ctl, "UserControl_Resize", [&] { ctl.UserControl_Resize(); });
  }
  form.definition_ = std::move(def);

  RunHandler(form, "Form_Load", [&] { form.Form_Load(); });
  ComposeAndPresent();
  return form;
}

void Application::SizeControl(ControlSite& site, float width_twips, float height_twips,
                              bool first) {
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
  if (changed || first) {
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

std::optional<Clock::time_point> Application::NextDeadline() const {
  std::optional<Clock::time_point> next;
  for (const auto& f : forms_) {
    if (f->closed_) continue;
    for (const auto& c : f->controls_) {
      for (const auto& t : c->site()->timers) {
        if (!t->enabled_ || t->interval_ <= 0) continue;
        if (!next || t->deadline_ < *next) next = t->deadline_;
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
        if (form.closed_ || !t->enabled_ || t->interval_ <= 0 || t->deadline_ > now) continue;
        // A late timer fires once, then keeps its phase if it can.
        const auto interval = std::chrono::milliseconds(t->interval_);
        t->deadline_ += interval;
        if (t->deadline_ <= now) t->deadline_ = now + interval;
        RunHandler(*c, t->handler_, [&] { c->Dispatch(t->handler_); });
      }
    }
  }
}

void Application::Dispatch(const Event& event) {
  if (const auto* close = std::get_if<CloseRequest>(&event)) {
    if (Form* f = FormOfWindow(close->window)) Unload(*f);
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

bool Application::Unload(Form& form) {
  if (form.closed_) return true;
  model::Int16 cancel = 0;
  RunHandler(form, "Form_Unload", [&] { form.Form_Unload(cancel); });
  if (cancel != 0) return false;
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

// Each tick redraws a control whose pixels mostly stay the same, so only the rows of what
// changed are composed, one at a time, and compared with what is on screen; only pixels that
// differ are written, and only their bounding rectangle is presented.
void Application::ComposeAndPresent() {
  for (auto& f : forms_) {
    Form& form = *f;
    if (form.closed_) continue;
    raster::Surface& shown = form.composed_;
    const bool first = shown.version == 0;
    // The area to compose: the controls whose surface changed, or everything when something
    // else that shows changed (a shape, a control's size) or nothing was presented yet.
    bool everything = first || form.shown_versions_.size() != 2 * form.controls_.size();
    std::int32_t x0 = shown.width, y0 = shown.height, x1 = 0, y1 = 0;
    form.shown_versions_.resize(2 * form.controls_.size());
    for (std::size_t i = 0; i < form.controls_.size(); ++i) {
      const ControlSite& s = *form.controls_[i]->site();
      std::uint64_t& surface_version = form.shown_versions_[2 * i];
      std::uint64_t& look_version = form.shown_versions_[2 * i + 1];
      if (look_version != s.look_version) everything = true;
      if (surface_version != s.surface->version) {
        x0 = std::min(x0, std::max(s.left, 0));
        y0 = std::min(y0, std::max(s.top, 0));
        x1 = std::max(x1, std::min(s.left + s.width, shown.width));
        y1 = std::max(y1, std::min(s.top + s.height, shown.height));
      }
      surface_version = s.surface->version;
      look_version = s.look_version;
    }
    if (everything) x0 = 0, y0 = 0, x1 = shown.width, y1 = shown.height;
    if (x0 >= x1 || y0 >= y1) continue;

    std::vector<Outline> outlines;
    for (std::size_t i = 0; i < form.controls_.size(); ++i) {
      const ControlSite& s = *form.controls_[i]->site();
      for (const auto& shape : s.shapes) {
        if (shape->BorderStyle() == 0) continue;
        Outline o{};
        o.control = i;
        o.width = ShapeExtent(shape->Width());
        o.height = ShapeExtent(shape->Height());
        if (o.width <= 0 || o.height <= 0) continue;
        o.pixel = ResolvePixel(shape->BorderColor());
        o.left = ShapeExtent(shape->Left());
        o.top = ShapeExtent(shape->Top());
        o.clip_left = std::max(o.left, 0);
        o.clip_right = std::min(o.left + o.width, s.width);
        o.clip_top = std::max(o.top, 0);
        o.clip_bottom = std::min(o.top + o.height, s.height);
        outlines.push_back(o);
      }
    }

    std::vector<raster::Pixel> row(static_cast<std::size_t>(x1 - x0));
    std::int32_t cx0 = x1, cy0 = y1, cx1 = x0 - 1, cy1 = y0 - 1;  // changed, inclusive
    for (std::int32_t y = y0; y < y1; ++y) {
      ComposeRow(form.controls_, outlines, form.background_, y, x0, x1, row.data());
      raster::Pixel* on_screen = shown.pixels.data() +
                                 static_cast<std::size_t>(y) * static_cast<std::size_t>(shown.width) +
                                 static_cast<std::size_t>(x0);
      if (std::memcmp(row.data(), on_screen, row.size() * sizeof(raster::Pixel)) == 0) continue;
      std::int32_t a = 0, b = x1 - x0 - 1;
      while (row[static_cast<std::size_t>(a)] == on_screen[a]) ++a;
      while (row[static_cast<std::size_t>(b)] == on_screen[b]) --b;
      std::copy(row.begin() + a, row.begin() + b + 1, on_screen + a);
      cx0 = std::min(cx0, x0 + a);
      cx1 = std::max(cx1, x0 + b);
      cy0 = std::min(cy0, y);
      cy1 = y;
    }
    PixelRect changed{cx0, cy0, cx1 - cx0 + 1, cy1 - cy0 + 1};
    if (first) changed = {0, 0, shown.width, shown.height};
    if (changed.empty()) continue;
    ++shown.version;
    backend_.Present(form.window_, shown, changed);
  }
}

const raster::Surface& Application::WindowPixels(const Form& form) const { return form.composed_; }

FormDefinition Application::Save(Form& form) {
  FormDefinition def = form.definition_;
  for (std::size_t i = 0; i < form.controls_.size() && i < def.controls.size(); ++i) {
    UserControl& c = *form.controls_[i];
    ControlSite& s = *c.site();
    ControlPlacement& p = def.controls[i];
    p.width = model::Round32(s.width_twips);
    p.height = model::Round32(s.height_twips);
    // The host's own entries: the extent in hundredths of a millimetre.
    PropertyBag bag;
    bag.WriteProperty("_extentx", model::Value::Int32(model::Round32(s.width_twips * 2540.0 / 1440.0)),
                      model::Value());
    bag.WriteProperty("_extenty", model::Value::Int32(model::Round32(s.height_twips * 2540.0 / 1440.0)),
                      model::Value());
    RunHandler(c, "UserControl_WriteProperties", [&] { c.UserControl_WriteProperties(bag); });
    p.properties = bag.entries();
    s.changed_properties.clear();
  }
  return def;
}

void Application::SaveToFile(Form& form, const std::string& path) {
  const std::string text = WriteFormDefinition(Save(form));
  auto fail = [&](const char* what) {
    throw Failure(ErrorNumber::kPathFileAccess,
                  "cannot save " + form.Name() + " to " + path + ": " + what + ": " +
                      std::strerror(errno));
  };
  std::string tmp = path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) fail("create");
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    fail("write");
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    fail("rename");
  }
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
