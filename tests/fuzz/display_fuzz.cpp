// What the clock shows, chosen at random: Format, TimeZone, Text, Zoom, the colours and the
// blinking colon, stored in the window's definition and written at run time, at random sizes
// and times. A stored value loads or fails the load with one line naming it; a write takes
// or is error 380 and changes nothing; ticks never touch the border rings (2 x Zoom pixels)
// nor keep a drawing object; and once the window is gone none is left.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <fuzzer/FuzzedDataProvider.h>

#include "lcd/LCD.h"
#include "lcd/testing.h"
#include "platform/backends/headless/headless_backend.h"
#include "platform/host/control_site.h"
#include "platform/host/host.h"
#include "platform/host/testing.h"
#include "platform/model/failure.h"
#include "platform/raster/raster.h"

namespace {

using orv::LCD;
using orv::LCDTestAccess;
namespace host = orv::host;

// Aborting is what makes a finding count: libFuzzer treats the abort as a crash and saves the
// input that led to it.
[[noreturn]] void Finding(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "finding: %s %s\n", what, detail.c_str());
  std::abort();
}

// Bytes from 0x80 up pass through unescaped, so the UTF-8 that FuzzString makes stays whole. The
// cast to unsigned char matters: where char is signed, 0xC2 would compare as -62 and be escaped as
// a control character.
std::string Quoted(const std::string& s) {
  std::string out = "\"";
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      // Backslash, u, four hex digits and the terminator take 7 bytes.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

// Printable ASCII, or one of the characters a cell draws, the degree sign among them: valid
// UTF-8, as a definition's text must be.
std::string FuzzString(FuzzedDataProvider& in, std::size_t most) {
  static const std::string kCells[] = {"0", "1", "8", ":", "A", "b", "n", "y", "-", "_", " ",
                                       "M", "%", "\xC2\xB0", "a", "Z"};
  std::string out;
  // The count is of characters, not bytes: the degree sign adds two bytes. The string also ends
  // early when the input runs out, as the provider would from then on return only zeros.
  const std::size_t n = in.ConsumeIntegralInRange<std::size_t>(0, most);
  for (std::size_t i = 0; i < n && in.remaining_bytes() > 0; ++i) {
    const auto byte = in.ConsumeIntegral<std::uint8_t>();
    if (byte < 0x80) {
      // The remainder by 0x5F keeps the result within 0x20 to 0x7E: byte 0x5F wraps round to a
      // space, and 0x7F gives '@'.
      out += static_cast<char>(0x20 + byte % 0x5F);
    } else {
      // Sixteen entries share the bytes from 0x80 up; 0x8D, for example, is 141, and 141 % 16 = 13
      // picks the degree sign.
      out += kCells[byte % std::size(kCells)];
    }
  }
  return out;
}

// Half the draws come from the list, which holds whole formats, an empty one and ones ending in a
// bare percent sign. The rest are up to 24 arbitrary characters.
std::string FuzzFormat(FuzzedDataProvider& in) {
  if (in.ConsumeBool()) {
    return in.PickValueInArray<std::string>({"", "%H:%M", "%I:%M:%S %p", "%l:%M", "%k:%M:%S",
                                             "%d.%m.%Y", "%e %y", "%R %T %%", "%Q", "%", "%H%"});
  }
  return FuzzString(in, 24);
}

std::string FuzzZone(FuzzedDataProvider& in) {
  return in.PickValueInArray<std::string>({"", "Asia/Tokyo", "Asia/Kolkata", "America/St_Johns",
                                           "Pacific/Kiritimati", "Nowhere/Atlantis", "../etc",
                                           "asia/tokyo"});
}

std::string FuzzText(FuzzedDataProvider& in) { return FuzzString(in, 40); }

// A quarter of the draws are plain 24-bit colours, a quarter have the top bit set over a small
// index, as OLE system colours do, and the remaining half are any value of the type.
LCD::Long FuzzColour(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return in.ConsumeIntegralInRange<LCD::Long>(0, 0x00FFFFFF);
    case 1: return static_cast<LCD::Long>(0x80000000u | in.ConsumeIntegralInRange<unsigned>(0, 40));
    default: return in.ConsumeIntegral<LCD::Long>();
  }
}

// A definition of LCD1 with some of the properties stored, at a random width.
std::string FuzzDefinition(FuzzedDataProvider& in, int& width_twips) {
  // Widths run from 15 to 18000, so the control, placed at Left 0, stays inside the form's
  // ClientWidth of 18500.
  width_twips = 15 * in.ConsumeIntegralInRange<int>(1, 1200);
  std::string entries;
  // The value is pasted in as raw JSON, so text has to come through Quoted first, while numbers
  // and booleans go in bare. The comma is added only before a second or later entry, which keeps
  // the list well formed for any choice of properties.
  const auto add = [&](const char* key, const char* type, const std::string& value) {
    if (!entries.empty()) entries += ",";
    entries += std::string(R"({"Key":")") + key + R"(","Type":")" + type + R"(","Value":)" +
               value + "}";
  };
  if (in.ConsumeBool()) add("Format", "text", Quoted(FuzzFormat(in)));
  if (in.ConsumeBool()) add("TimeZone", "text", Quoted(FuzzZone(in)));
  if (in.ConsumeBool()) add("Text", "text", Quoted(FuzzText(in)));
  // The range passes both ends of 1 to 16. A stored -1, 0, 17 or 18 has to fail the load, and the
  // entry point checks that no such Zoom got through.
  if (in.ConsumeBool()) add("Zoom", "int32", std::to_string(in.ConsumeIntegralInRange<int>(-1, 18)));
  if (in.ConsumeBool()) add("ForeColor", "int32", std::to_string(FuzzColour(in)));
  if (in.ConsumeBool()) add("BackColor", "text", Quoted(FuzzString(in, 12)));
  if (in.ConsumeBool()) add("BlinkColon", "boolean", in.ConsumeBool() ? "true" : "false");
  if (in.ConsumeBool()) add("Alignment", "int32", std::to_string(in.ConsumeIntegralInRange<int>(-1, 3)));
  // The names here are tied to the entry point: FuzzForm is its startup form, ProjectOrvanta.LCD
  // is the class it registers, and LCD1 is the control it looks up.
  return R"({"Form":"FuzzForm","Caption":"Fuzz","ClientLeft":0,"ClientTop":0,)"
         R"("ClientWidth":18500,"ClientHeight":8500,"Controls":[{"Name":"LCD1",)"
         R"("Class":"ProjectOrvanta.LCD","Left":0,"Top":0,"Width":)" +
         std::to_string(width_twips) + R"(,"Height":495,"Properties":[)" + entries + "]}]}";
}

// One write: it takes, or it is error 380 and the property keeps its value.
void Write(LCD& lcd, FuzzedDataProvider& in) {
  // Errors are judged in two stages. The inner handlers compare the property with its value before
  // the write and rethrow; the outer one then checks the error number, also for the writes that
  // have no inner handler.
  try {
    switch (in.ConsumeIntegralInRange<int>(0, 6)) {
      case 0: {
        const std::string before = lcd.Format(), v = FuzzFormat(in);
        try { lcd.SetFormat(v); } catch (const orv::model::Failure&) {
          if (lcd.Format() != before) Finding("a refused Format changed");
          throw;
        }
        if (lcd.Format() != v) Finding("Format not taken");
        break;
      }
      case 1: {
        const std::string before = lcd.TimeZone(), v = FuzzZone(in);
        try { lcd.SetTimeZone(v); } catch (const orv::model::Failure&) {
          if (lcd.TimeZone() != before) Finding("a refused TimeZone changed");
          throw;
        }
        break;
      }
      case 2: lcd.SetText(FuzzText(in)); break;
      case 3: {
        const LCD::Long before = lcd.Zoom(), v = in.ConsumeIntegralInRange<LCD::Long>(-2, 18);
        try { lcd.SetZoom(v); } catch (const orv::model::Failure&) {
          if (lcd.Zoom() != before) Finding("a refused Zoom changed");
          throw;
        }
        break;
      }
      case 4: lcd.SetForeColor(FuzzColour(in)); break;
      case 5: lcd.SetBackColor(FuzzColour(in)); break;
      default: lcd.SetBlinkColon(in.ConsumeBool() ? orv::model::kTrue : orv::model::kFalse); break;
    }
  } catch (const orv::model::Failure& f) {
    if (f.number() != orv::model::ErrorNumber::kInvalidPropertyValue) {
      Finding("a write failed with another error", f.what());
    }
  }
}

// The copy lands inside the rings; the rings show BackColor or the outlines, never the frame.
void CheckRings(LCD& lcd, const orv::raster::Surface& before) {
  const orv::raster::Surface& s = *lcd.site()->surface;
  // Pixels of surfaces of different sizes cannot be paired, so nothing is compared then.
  if (s.width != before.width || s.height != before.height) return;
  // At Zoom 3 the ring is 6 pixels, so on a surface 100 wide the columns 6 to 93 are inside. On a
  // surface no wider or no taller than two rings, every pixel counts as ring.
  const int ring = 2 * lcd.Zoom();
  for (int y = 0; y < s.height; ++y) {
    for (int x = 0; x < s.width; ++x) {
      const bool in_ring = x < ring || y < ring || x >= s.width - ring || y >= s.height - ring;
      if (in_ring && s.at(x, y) != before.at(x, y)) {
        Finding("a tick touched the border rings", std::to_string(x) + "," + std::to_string(y));
      }
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // Locale and time zone are forced, replacing what the environment holds, so that a saved input
  // behaves the same on another machine.
  setenv("LC_ALL", "C.UTF-8", 1);
  setenv("TZ", "UTC", 1);
  int width_twips = 0;
  const std::string definition = FuzzDefinition(in, width_twips);
  {
    // The inner block ends the life of the application, then of the backend, before the last count
    // of drawing objects is taken.
    orv::backends::HeadlessBackend backend;
    backend.SetTimeOfDay(host::WallClock::time_point(
        std::chrono::seconds(in.ConsumeIntegralInRange<long long>(0, 4102444800LL)) +
        std::chrono::milliseconds(in.ConsumeIntegralInRange<int>(0, 999))));
    host::Project p;
    p.name = "Fuzz";
    p.startup_form = "FuzzForm";
    p.forms.push_back({"FuzzForm", definition, [] { return std::make_unique<host::Form>(); }});
    p.controls.push_back(LCD::Class("ProjectOrvanta.LCD"));
    host::Application app(backend, std::move(p));
    host::Form* form = nullptr;
    try {
      // Only a DefinitionError is an accepted refusal. Any other exception leaves this function
      // uncaught and ends the run.
      form = &app.LoadStartup();
    } catch (const host::DefinitionError& e) {
      const std::string line = e.what();
      // The line has to hold the path of a property and be a single line.
      if (line.find("/Properties/") == std::string::npos || line.find('\n') != std::string::npos) {
        Finding("a refused definition's line names no property", line);
      }
    }
    if (form != nullptr) {
      // The cast relies on LCD1 having the class registered above.
      auto& lcd = static_cast<LCD&>(form->Controls("LCD1"));
      if (lcd.Zoom() < 1 || lcd.Zoom() > 16) Finding("a stored Zoom out of range loaded");
      lcd.Show();
      for (int step = 0; step < 16 && in.remaining_bytes() > 0; ++step) {
        if (in.ConsumeBool()) Write(lcd, in);
        // The copy is taken after the write, which may itself repaint the rings, so that
        // CheckRings sees only what the tick changed.
        const orv::raster::Surface before = *lcd.site()->surface;
        LCDTestAccess::Tick(lcd);
        CheckRings(lcd, before);
        if (orv::raster::LiveObjects(orv::raster::Kind::kBrush) != 0) Finding("a tick kept a brush");
        // Up to two seconds of the application's time pass between steps. What happens during them
        // is not compared with the copy.
        app.RunFor(std::chrono::milliseconds(in.ConsumeIntegralInRange<int>(0, 2000)));
      }
      lcd.Clear();
    }
  }
  // This also runs after a refused definition, so a failed load must leave no drawing object
  // either.
  if (orv::raster::LiveObjects() != 0) Finding("drawing objects left once the window is gone");
  return 0;
}
