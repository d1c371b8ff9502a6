/*
 * Gives tests a small project whose controls and window append a line to one shared log as the
 * host runs their handlers. MakeProject joins the two JSON definitions to factories for Probe and
 * ProbeForm, and a test passes the result to an Application. A click on A is logged by the
 * control, which then raises a numbered event that the form's binding logs in turn. HostTest
 * points g_log at its own vector for the length of a test.
 */
#pragma once
// The host's tests' recording control and window: Probe logs each handler it runs, ProbeForm
// handles A's events; kFormDefinition places A (with stored properties) and B (without).

#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backends/headless/headless_backend.h"
#include "platform/host/host.h"
#include "platform/host/testing.h"
#include "platform/model/failure.h"

namespace orv::host::probe {

using backends::HeadlessBackend;
using model::ErrorNumber;
using model::Failure;
using model::Value;

// Null outside a running HostTest; Log then drops the line.
inline std::vector<std::string>* g_log = nullptr;
inline void Log(const std::string& s) {
  if (g_log) g_log->push_back(s);
}

// The timer begins disabled, so no tick arrives until Start enables it.
inline constexpr std::string_view kProbeDefinition = R"({
  "UserControl": "Probe", "BackColor": "0x00FF0000", "ScaleMode": "pixel", "BorderStyle": 0,
  "Width": 600, "Height": 300,
  "Constituents": [
    {"Kind": "Timer", "Name": "Tick", "Interval": 50, "Enabled": false},
    {"Kind": "Shape", "Name": "Edge", "Index": 0, "BorderColor": "0x000000FF", "BorderStyle": 0,
     "Left": 0, "Top": 0, "Width": 600, "Height": 300}
  ]
})";

class Probe : public UserControl {
 public:
  // The bound name joins the constituent's name "Tick" to its event. Counting and logging come
  // before the throw, so a failing tick still leaves its trace.
  Probe() {
    Bind("Tick_Timer", [this] {
      ++ticks;
      Log(Name() + ".Tick_Timer");
      if (fail_tick) throw Failure(ErrorNumber::kOverflow);
    });
  }
  ~Probe() override { Log("~Probe"); }

  // Static so that the member table can hold its address; the cast is unchecked, so the argument
  // must be a Probe.
  static void Start(UserControl& c) { static_cast<Probe&>(c).TimerNamed("Tick").SetEnabled(-1); }
  static void Stop(UserControl& c) { static_cast<Probe&>(c).TimerNamed("Tick").SetEnabled(0); }

  std::span<const Member> Members() const override {
    // Static storage keeps the returned span valid. The 1 and 2 in the event rows are the numbers
    // passed to RaiseEvent.
    static constexpr Member kMembers[] = {
        {"Start", MemberKind::kMethod, "Starts the tick.", "", 0, 0, &Probe::Start},
        {"Stop", MemberKind::kMethod, "Stops the tick.", "", 0, 0, &Probe::Stop},
        {"Click", MemberKind::kEvent, "", "", 0, 1, nullptr},
        {"DblClick", MemberKind::kEvent, "", "", 0, 2, nullptr},
    };
    return kMembers;
  }

  void UserControl_Initialize() override { Log(Name() + ".Initialize"); }
  void UserControl_InitProperties() override { Log(Name() + ".InitProperties"); }
  void UserControl_ReadProperties(PropertyBag& bag) override {
    Log(Name() + ".ReadProperties");
    // A's entry is stored as "colour" and still found, since keys ignore letter case.
    colour = bag.ReadProperty("Colour", Value::Text("none")).ToText();
  }
  void UserControl_WriteProperties(PropertyBag& bag) override {
    // The default must match the one used for reading. A colour left at "" differs from "none" and
    // is stored.
    bag.WriteProperty("Colour", Value::Text(colour), Value::Text("none"));
  }
  void UserControl_Resize() override {
    // At 15 twips to the pixel, A's 600 x 300 gives "A.Resize 40x20".
    Log(Name() + ".Resize " + std::to_string(static_cast<int>(ScaleWidth())) + "x" +
        std::to_string(static_cast<int>(ScaleHeight())));
  }
  void UserControl_Click() override {
    Log(Name() + ".Click");
    // Raised after logging, so the control's line precedes the form's.
    RaiseEvent(1);
  }
  void UserControl_DblClick() override {
    Log(Name() + ".DblClick");
    RaiseEvent(2);
  }
  void UserControl_Terminate() override { Log(Name() + ".Terminate"); }

  int ticks = 0;
  bool fail_tick = false;
  std::string colour;
};

class ProbeForm : public Form {
 public:
  // Only A is bound: a click on B leaves no line from the form.
  ProbeForm() {
    Bind("A_Click", [] { Log("form: A_Click"); });
    Bind("A_DblClick", [] { Log("form: A_DblClick"); });
  }
  void Form_Load() override { Log("Form_Load"); }
  void Form_Unload(model::Int16& cancel) override {
    Log("Form_Unload");
    cancel = cancel_next;
  }
  // Read when Form_Unload runs, so a test sets it beforehand.
  model::Int16 cancel_next = 0;
};

// A window 200 x 100 px holding control A at (10, 10) 40 x 20 px with a stored property set,
// and control B at (100, 10) without one.
inline constexpr std::string_view kFormDefinition = R"({
  "Form": "ProbeForm", "Caption": "Probe", "ClientLeft": 0, "ClientTop": 0,
  "ClientWidth": 3000, "ClientHeight": 1500,
  "Controls": [
    {"Name": "A", "Class": "Test.Probe", "Left": 150, "Top": 150, "Width": 600, "Height": 300,
     "Properties": [{"Key": "colour", "Type": "text", "Value": "green"}]},
    {"Name": "B", "Class": "Test.Probe", "Left": 1500, "Top": 150, "Width": 600, "Height": 300}
  ]
})";

inline Project MakeProject(std::string_view form_definition = kFormDefinition) {
  Project p;
  p.name = "Probe";
  // Must equal the name of the entry in forms.
  p.startup_form = "ProbeForm";
  p.forms.push_back({"ProbeForm", form_definition, [] { return std::make_unique<ProbeForm>(); }});
  // This name is what "Class" in a window definition refers to.
  p.controls.push_back(
      {"Test.Probe", kProbeDefinition, [] { return std::make_unique<Probe>(); }});
  return p;
}

// A derived fixture that overrides SetUp or TearDown must call these too. An Application local to
// the test body dies before TearDown, so its "~Probe" lines still reach the log.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log; }
  void TearDown() override {
    g_log = nullptr;
    testing::ResetFaults();
  }
  std::vector<std::string> log;
  HeadlessBackend backend;
};

}  // namespace orv::host::probe
