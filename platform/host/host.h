#pragma once
// The component host: creates windows and user controls from their stored definitions, runs
// their handlers one at a time on one thread, stores and restores control properties, and
// supplies the members a control's code reads (its size, colour, drawing context, timers,
// shapes, the screen and the time of day).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/backend.h"
#include "platform/host/definition.h"
#include "platform/host/firing_skip.h"
#include "platform/host/property_bag.h"
#include "platform/model/numeric.h"
#include "platform/raster/raster.h"

namespace orv::host {

class Application;
class Form;
class UserControl;
struct ControlSite;

// Handlers found by name, "<Object>_<Event>", matched regardless of case.
class EventSink {
 public:
  virtual ~EventSink() = default;
  // Runs the handler bound to name; false when none is bound.
  bool Dispatch(std::string_view handler_name);
  bool Handles(std::string_view handler_name) const;

 protected:
  void Bind(std::string handler_name, std::function<void()> handler);

 private:
  std::vector<std::pair<std::string, std::function<void()>>> handlers_;
};

// A member a control publishes, as a designer would list it; the late-bound call finds
// methods through this table.
enum class MemberKind { kProperty, kMethod, kEvent };
struct Member {
  std::string_view name;
  MemberKind kind;
  std::string_view description;
  std::string_view category;     // ";Misc", ";Appearance", ";Behavior", or empty
  std::int32_t category_number;  // -2, -5, -6, or 0
  std::int32_t event_number;     // events only: 1, 2, ...
  void (*invoke)(UserControl&);  // methods only
};

class Timer {
 public:
  model::Boolean Enabled() const;
  void SetEnabled(model::Boolean enabled);
  std::int32_t Interval() const;
  void SetInterval(std::int32_t milliseconds);
  const std::string& Name() const { return name_; }

  // The control says that firings before the wall clock reaches `instant` would draw the frame
  // that is on screen again. The host then leaves them out, keeping the timer's phase, so the
  // next firing is the first one due at or after the instant (firing_skip.h). The skip ends at
  // once when anything the frame may depend on changes: PropertyChanged, a change of size,
  // Cls, BackColor, a method called by name (Show, Clear), this timer's Enabled or Interval,
  // stored properties read, a step of the wall clock, an injected fault. A firing in which a
  // step failed or a drawing object could not be created keeps no skip it set: a failure may
  // not repeat. Nothing is left out when the application fires every time.
  void SkipFiringsBefore(WallClock::time_point instant);

 private:
  friend class Application;
  friend class UserControl;
  friend struct ControlSite;
  Timer(ControlSite& site, std::string name, std::int32_t interval, bool enabled);
  struct Skip {
    Clock::time_point until;        // firings due before it are passed over
    std::uint64_t drawing_version;  // raster::DrawingStateVersion() when it was set
  };
  // Ends the skip at `now`: the firings it passed over until then count as run, so the timer
  // fires next where it would have had it fired every time.
  void EndSkip(Clock::time_point now);
  ControlSite* site_;
  std::string name_;
  std::string handler_;  // "<Name>_Timer"
  std::int32_t interval_;
  bool enabled_;
  Clock::time_point deadline_{};
  std::optional<Skip> skip_;
};

// A rectangle outline drawn over the control's surface when the window is composed.
// Positions and sizes are in the control's pixels.
class Shape {
 public:
  void SetBorderStyle(model::Int16 style);  // 0: none, anything else: solid
  model::Int16 BorderStyle() const { return border_style_; }
  void SetWidth(float pixels);
  void SetHeight(float pixels);
  float Width() const { return width_; }
  float Height() const { return height_; }
  float Left() const { return left_; }
  float Top() const { return top_; }
  ModuleLCDComponent::ColorRef BorderColor() const { return border_color_; }
  const std::string& Name() const { return name_; }
  std::int32_t Index() const { return index_; }  // -1 outside a control array

 private:
  friend class Application;
  friend class UserControl;
  Shape(ControlSite& site, const ConstituentDefinition& definition);
  ControlSite* site_;
  std::string name_;
  std::int32_t index_;
  float left_, top_, width_, height_;
  ModuleLCDComponent::ColorRef border_color_;
  model::Int16 border_style_;
};

class Screen {
 public:
  explicit Screen(const ScreenMetrics& metrics) : metrics_(metrics) {}
  float TwipsPerPixelX() const;
  float TwipsPerPixelY() const;

 private:
  ScreenMetrics metrics_;
};

// The host object of a user control. A control class derives from it and overrides the
// handlers it implements; the host calls them in the lifecycle order: UserControl_Initialize,
// then UserControl_InitProperties (new instance) or UserControl_ReadProperties (stored
// instance), UserControl_Resize at the first sizing and at every change of size, the click
// handlers, UserControl_WriteProperties when a definition is saved, UserControl_Terminate last.
// Every member raises model::Failure when it fails (also when tests make it fail).
class UserControl : public EventSink {
 public:
  UserControl();
  ~UserControl() override;
  UserControl(const UserControl&) = delete;
  UserControl& operator=(const UserControl&) = delete;

  // The instance's name in its container ("LCD1").
  const std::string& Name() const;

  float ScaleWidth() const;   // inner size, pixels
  float ScaleHeight() const;
  ModuleLCDComponent::Handle hDC() const;  // bound to the control's surface; not deletable
  ModuleLCDComponent::ColorRef BackColor() const;
  void SetBackColor(ModuleLCDComponent::ColorRef color);  // shows from the next drawing on
  float Height() const;  // twips
  void SetHeight(float twips);
  float Width() const;
  model::Boolean Enabled() const;
  void SetEnabled(model::Boolean enabled);  // while False no clicks reach the control
  void Cls();                               // the surface cleared to BackColor
  void PropertyChanged(std::string_view property_name);
  void RaiseEvent(std::int32_t event_number);

  Timer& TimerNamed(std::string_view name);
  Shape& ShapeAt(std::string_view name, std::int32_t index);
  const Screen& GetScreen() const;
  // The time of day as text in the user's regional format (strftime's %X).
  std::string TimeText() const;
  // The earliest wall-clock instant at which TimeText may read differently from what it last
  // gave: the next whole second after the time it read (%X shows whole seconds).
  WallClock::time_point NextTimeTextChange() const;

  // The published members, in order; empty for a control that publishes none.
  virtual std::span<const Member> Members() const { return {}; }

  virtual void UserControl_Initialize() {}
  virtual void UserControl_InitProperties() {}
  virtual void UserControl_ReadProperties(PropertyBag& /*bag*/) {}
  virtual void UserControl_WriteProperties(PropertyBag& /*bag*/) {}
  virtual void UserControl_Resize() {}
  virtual void UserControl_Click() {}
  virtual void UserControl_DblClick() {}
  virtual void UserControl_Terminate() {}

  // Host side: the control's site, present once the host has created the control.
  ControlSite* site() const { return site_.get(); }

 private:
  friend class Application;
  friend class Form;
  std::unique_ptr<ControlSite> site_;
};

// Calls a public method of a control by name, without arguments; names match regardless of
// case. Failure(kMemberNotFound) for a name the control does not publish as a method.
void CallByName(UserControl& control, std::string_view method);

// The control's published members as a designer lists them, one line each:
// "Alignment  property  ;Misc (-2)  Returns/sets ...".
std::string DescribeMembers(const UserControl& control);

// strftime's %X of the local time, in the current locale.
std::string FormatTimeOfDay(WallClock::time_point when);

// The code of a window. A window class derives from it and overrides the handlers it has.
class Form : public EventSink {
 public:
  ~Form() override;
  const std::string& Name() const { return name_; }
  const std::string& Caption() const { return caption_; }
  // A control on this window by name (case-insensitive); Failure(kObjectRequired) for none.
  UserControl& Controls(std::string_view name);

  virtual void Form_Load() {}
  virtual void Form_Unload(model::Int16& /*cancel*/) {}

 private:
  friend class Application;
  std::string name_;
  std::string caption_;
  Application* app_ = nullptr;
  FormDefinition definition_;
  WindowId window_ = 0;
  std::int32_t client_width_ = 0, client_height_ = 0;
  raster::Pixel background_ = 0;
  std::vector<std::unique_ptr<UserControl>> controls_;
  raster::Surface composed_;  // what is on screen
  std::vector<std::uint64_t> shown_versions_;
  bool closed_ = false;
  UserControl* pressed_ = nullptr;  // the control a left button went down on
  bool suppress_click_ = false;     // the press was a double click's second
};

struct ControlClass {
  std::string class_id;                // "ProjectOrvanta.LCD"
  std::string_view definition;         // the control's own stored definition (JSON)
  std::function<std::unique_ptr<UserControl>()> make;
};

struct FormClass {
  std::string name;                    // "FormOrvanta"
  std::string_view definition;         // the window's stored definition (JSON)
  std::function<std::unique_ptr<Form>()> make;
};

struct Project {
  std::string name;
  std::string startup_form;
  std::vector<FormClass> forms;
  std::vector<ControlClass> controls;
  // The windows' icon, icon_size x icon_size pixels of 0x00RRGGBB; none when empty.
  std::int32_t icon_size = 0;
  std::span<const raster::Pixel> icon;
};

class Application {
 public:
  // Calls setlocale(LC_ALL, "") once, so the time text follows the user's regional format.
  Application(Backend& backend, Project project);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Whether timers leave out the firings their controls say would repeat the frame on screen
  // (Timer::SkipFiringsBefore), or fire at every interval. What the windows show at every
  // instant is the same either way; tests and benchmarks compare the two.
  enum class Firings { kSkipRepeats, kEvery };
  void SetFirings(Firings firings);
  Firings firings() const { return firings_; }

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
  // writes them.
  FormDefinition Save(Form& form);
  // Writes Save(form) to path whole: a temporary file beside it renamed over the old one.
  // Raises model::Failure with a one-line message when the file cannot be written.
  void SaveToFile(Form& form, const std::string& path);

  std::span<Form* const> Forms() const { return open_forms_view_; }
  Backend& backend() { return backend_; }
  const Screen& screen() const { return screen_; }

  // A handler's failure goes here: one line on stderr naming object, handler and error.
  void ReportFailure(std::string_view object, std::string_view handler, const std::exception& e);
  // Runs a handler of the control's, reporting what it passes back.
  template <typename Fn>
  void RunHandler(UserControl& control, std::string_view handler, Fn&& fn);
  template <typename Fn>
  void RunHandler(Form& form, std::string_view handler, Fn&& fn);

  // Sizes a control as its container does; UserControl_Resize runs when the pixel size
  // changes.
  void SizeControl(ControlSite& site, float width_twips, float height_twips);

  // The composed client area of a window (what was last presented).
  const raster::Surface& WindowPixels(const Form& form) const;

 private:
  friend class UserControl;
  friend class Timer;
  friend class Shape;
  void Loop(std::optional<Clock::time_point> until);
  void Dispatch(const Event& event);
  void FireDueTimers();
  std::optional<Clock::time_point> NextDeadline() const;
  // The timer's skip, while it still stands.
  const Timer::Skip* SkipOf(const Timer& timer) const;
  void CancelSkips();
  void ComposeAndPresent();
  void DestroyClosed();
  Form* FormOfWindow(WindowId id) const;
  UserControl* ControlAt(Form& form, std::int32_t x, std::int32_t y) const;
  const ControlClass& ClassOf(std::string_view class_id) const;

  Backend& backend_;
  Project project_;
  Screen screen_;
  std::vector<std::unique_ptr<Form>> forms_;
  std::vector<Form*> open_forms_view_;
  int exit_status_ = 0;
  int dispatching_ = 0;  // inside the loop's handlers, closed windows wait to be destroyed
  Firings firings_ = Firings::kSkipRepeats;
  std::optional<ClockReading> clock_reading_;  // TimeText's last
};

template <typename Fn>
void Application::RunHandler(UserControl& control, std::string_view handler, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    ReportFailure(control.Name(), handler, e);
  }
}

template <typename Fn>
void Application::RunHandler(Form& form, std::string_view handler, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    ReportFailure(form.Name(), handler, e);
  }
}

}  // namespace orv::host
