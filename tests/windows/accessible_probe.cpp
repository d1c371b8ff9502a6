// A window of two clocks read in-process through the platform's accessibility query
// (AccessibleObjectFromWindow: Wine answers no other process's), for tests/windows/run.sh.
// Prints the client's child count, then each child's name, value, role, state, location
// (relative to the client area's corner), default action and description; then what its
// default action did, and the name changes told while the first clock's Text changes twice
// within a second.

#include <windows.h>
#include <objbase.h>
#include <oleacc.h>

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>

#include "embedded/FormReadable_json.h"
#include "lcd/LCD.h"
#include "platform/backends/win32/win32_backend.h"
#include "platform/host/host.h"

namespace {

using namespace std::chrono_literals;

// Both clocks' handlers raise this one count, so the total alone does not tell which clock was
// clicked; the two results printed beside it help to.
int g_clicks = 0;
// Raised by Heard, which is called back on this same thread while it handles messages, so a plain
// int is enough.
int g_name_changes = 0;

class FormReadable : public orv::host::Form {
 public:
  FormReadable() {
    Bind("LCD1_Click", [] { ++g_clicks; });
    Bind("LCD2_Click", [] { ++g_clicks; });
  }
  // LCD2 is disabled after being shown, which gives Probe one enabled and one disabled child to
  // compare by state and default action.
  void Form_Load() override {
    for (const char* name : {"LCD1", "LCD2"}) orv::host::CallByName(Controls(name), "Show");
    static_cast<orv::LCD&>(Controls("LCD2")).SetEnabled(orv::model::kFalse);
  }
};

// Takes ownership of the string and frees it, so a BSTR must not be used again after it is passed
// here. The length -1 makes n count the terminator: "12:34" gives n = 6 and a string of 5. Null
// prints as "-", an empty string as nothing.
std::string Narrow(BSTR text) {
  if (text == nullptr) return "-";
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n > 0 ? n - 1 : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), n, nullptr, nullptr);
  SysFreeString(text);
  return out;
}

// Child ids count from 1; 0 would mean the client object itself. A VT_I4 variant owns no memory,
// so nothing has to clear it.
VARIANT Child(long id) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_I4;
  v.lVal = id;
  return v;
}

// The hook hears the whole process, so name changes of other objects, and of the second clock, are
// dropped here.
void CALLBACK Heard(HWINEVENTHOOK, DWORD, HWND, LONG object, LONG child, DWORD, DWORD) {
  if (object == OBJID_CLIENT && child == 1) ++g_name_changes;
}

// Returns the exit status, 1 when the window or its accessible object is not found. What the later
// calls give is printed rather than judged, so the output has to be compared elsewhere.
int Probe(orv::host::Application& app, orv::LCD& first) {
  app.RunFor(300ms);
  HWND hwnd = FindWindowW(nullptr, L"Readable");
  IAccessible* client = nullptr;
  if (hwnd == nullptr || FAILED(AccessibleObjectFromWindow(hwnd, static_cast<DWORD>(OBJID_CLIENT),
                                                           __uuidof(IAccessible),
                                                           reinterpret_cast<void**>(&client)))) {
    std::fprintf(stderr, "accessible_probe: no accessible object for the window\n");
    return 1;
  }
  long count = 0;
  client->get_accChildCount(&count);
  std::printf("children %ld\n", count);
  // accLocation answers in screen coordinates. With the client corner at (100, 80), a child at
  // (110, 85) prints as 10,5 wherever the window was placed.
  POINT origin{0, 0};
  ClientToScreen(hwnd, &origin);
  for (long id = 1; id <= count; ++id) {
    BSTR name = nullptr, value = nullptr, action = nullptr, description = nullptr;
    VARIANT role, state;
    long x = 0, y = 0, w = 0, h = 0;
    client->get_accName(Child(id), &name);
    client->get_accValue(Child(id), &value);
    client->get_accRole(Child(id), &role);
    client->get_accState(Child(id), &state);
    client->accLocation(&x, &y, &w, &h, Child(id));
    client->get_accDefaultAction(Child(id), &action);
    client->get_accDescription(Child(id), &description);
    std::printf("%ld|%s|%s|role %ld|state 0x%lx|%ld,%ld %ldx%ld|%s|%s\n", id, Narrow(name).c_str(),
                Narrow(value).c_str(), role.lVal, state.lVal, x - origin.x, y - origin.y, w, h,
                Narrow(action).c_str(), Narrow(description).c_str());
  }
  // The host's loop is not run between these calls and the print, so a click counts only if it is
  // handled before they return.
  const HRESULT enabled = client->accDoDefaultAction(Child(1));
  const HRESULT disabled = client->accDoDefaultAction(Child(2));
  std::printf("clicks %d (%s, %s)\n", g_clicks, SUCCEEDED(enabled) ? "done" : "refused",
              SUCCEEDED(disabled) ? "done" : "refused");

  // Hooked after the default actions, so nothing they cause is counted. Out-of-context events
  // arrive through this thread's message loop, which means Heard runs during the RunFor calls
  // below.
  HWINEVENTHOOK hook = SetWinEventHook(EVENT_OBJECT_NAMECHANGE, EVENT_OBJECT_NAMECHANGE, nullptr,
                                       Heard, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
  first.SetText("12:34");
  app.RunFor(300ms);
  first.SetText("12:35");
  app.RunFor(300ms);
  // Taken about 600 ms after the first change. The 1200 ms that follow pass the one-second mark
  // counted from either change, so an announcement held back until then shows up in the second
  // number.
  const int within = g_name_changes;
  app.RunFor(1200ms);
  BSTR name = nullptr;
  client->get_accName(Child(1), &name);
  std::printf("name changes %d within the second, %d after it, now %s\n", within, g_name_changes,
              Narrow(name).c_str());
  UnhookWinEvent(hook);
  client->Release();
  return 0;
}

}  // namespace

int main() {
  try {
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // Declared before the application, which refers to it, so it is destroyed after it.
    const auto backend =
        std::make_unique<orv::backends::Win32Backend>(orv::backends::ProgramIdentity{"accessible_probe", "Orvanta"});
    orv::host::Project project;
    project.name = "AccessibleProbe";
    project.startup_form = "FormReadable";
    project.forms.push_back({"FormReadable", orv::embedded::FormReadable_json,
                             [] { return std::make_unique<FormReadable>(); }});
    project.controls.push_back(orv::LCD::Class());
    orv::host::Application app(*backend, std::move(project));
    orv::host::Form& form = app.LoadStartup();
    // Probe counts name changes of child 1, so the clock passed here has to be that child.
    const int status = Probe(app, static_cast<orv::LCD&>(form.Controls("LCD1")));
    std::fflush(stdout);
    return status;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "accessible_probe: %s\n", e.what());
    return 1;
  }
}
