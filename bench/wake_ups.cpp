// orvanta-wake-ups: how often the host wakes the clock, per minute, for the default and for
// formats with and without seconds, a blinking colon and a fixed Text: the demo's control on
// the headless backend, run for ten minutes of virtual time (each wait jumps to its deadline,
// so a wait is a wake-up the real program would make).

#include <cstdio>
#include <memory>
#include <string>

#include "lcd/LCD.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/host/host.h"

namespace {

class Window : public orv::host::Form {
 public:
  void Form_Load() override { orv::host::CallByName(Controls("LCD1"), "Show"); }
};

std::string Definition(const std::string& entries) {
  return R"({"Form":"Window","Caption":"Clock","ClientLeft":45,"ClientTop":330,)"
         R"("ClientWidth":3975,"ClientHeight":1680,"Controls":[{"Name":"LCD1",)"
         R"("Class":"ProjectOrvanta.LCD","Left":120,"Top":120,"Width":3735,"Height":495,)"
         R"("Properties":[{"Key":"alignment","Type":"int32","Value":2})" +
         entries + "]}]}";
}

std::string Text(const char* key, const char* value) {
  return std::string(R"(,{"Key":")") + key + R"(","Type":"text","Value":")" + value + "\"}";
}

double WakeUpsPerMinute(const std::string& entries, int minutes) {
  orv::backends::HeadlessBackend backend;
  // Half a second into a minute, as a clock started at any moment would be.
  backend.SetTimeOfDay(orv::host::WallClock::time_point(std::chrono::seconds(1772910420) +
                                                        std::chrono::milliseconds(500)));
  const std::string definition = Definition(entries);
  orv::host::Project project;
  project.name = "Clock";
  project.startup_form = "Window";
  project.forms.push_back({"Window", definition, [] { return std::make_unique<Window>(); }});
  project.controls.push_back(orv::LCD::Class());
  orv::host::Application app(backend, std::move(project));
  app.LoadStartup();
  app.RunFor(std::chrono::seconds(5));  // past the start
  const int before = backend.waits();
  app.RunFor(std::chrono::minutes(minutes));
  // The last wait is the run's own end, not the clock's.
  return static_cast<double>(backend.waits() - before - 1) / minutes;
}

}  // namespace

int main() {
  constexpr int kMinutes = 10;
  struct Case {
    const char* name;
    std::string entries;
  };
  const Case cases[] = {
      {"default (the regional time text)", ""},
      {"Format %H:%M:%S", Text("Format", "%H:%M:%S")},
      {"Format %H:%M", Text("Format", "%H:%M")},
      {"Format %H:%M, TimeZone Asia/Kolkata", Text("Format", "%H:%M") + Text("TimeZone", "Asia/Kolkata")},
      {"Format %H:%M, BlinkColon", Text("Format", "%H:%M") +
                                       R"(,{"Key":"BlinkColon","Type":"boolean","Value":true})"},
      {"Text 88:88", Text("Text", "88:88")},
  };
  std::printf("| clock | wake-ups a minute (%d minutes) |\n|---|---:|\n", kMinutes);
  for (const Case& c : cases) {
    std::printf("| %s | %.1f |\n", c.name, WakeUpsPerMinute(c.entries, kMinutes));
  }
  return 0;
}
