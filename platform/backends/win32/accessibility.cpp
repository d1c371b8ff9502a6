// The accessibility bridge on Windows: nothing until a screen reader (or UI Automation's
// bridge) sends WM_GETOBJECT; then each window asked for tells its controls' changes of text
// with NotifyWinEvent, at most once a second a control. The platform calls the objects
// through the window's messages, so the bridge has no descriptor of its own to wait on.

#include <windows.h>
#include <objbase.h>

#include <memory>
#include <string>

#include "platform/a11y/pacing.h"
#include "platform/backends/win32/accessible.h"
#include "platform/backends/win32/win32_backend.h"

namespace orv::backends {
namespace {

class Win32Accessibility final : public host::AccessibilityBridge {
 public:
  Win32Accessibility(Win32Backend& backend, host::AccessibleHost& host)
      : backend_(backend), host_(host) {}
  int fd() const override { return -1; }
  short events() const override { return 0; }
  std::optional<std::chrono::steady_clock::time_point> Deadline() const override {
    return pacing_.Next();
  }
  void Process() override {
    if (!backend_.AccessibleAsked()) return;  // nobody asked: not even the host is read
    pacing_.StartRound();
    const auto now = std::chrono::steady_clock::now();
    for (const host::AccessibleWindow& w : host_.AccessibleWindows()) {
      HWND hwnd = backend_.AskedFor(w.id);
      if (hwnd == nullptr) continue;
      for (std::size_t i = 0; i < w.controls.size(); ++i) {
        const host::AccessibleControl& c = w.controls[i];
        const std::string key = std::to_string(w.id) + "/" + c.name;
        if (!pacing_.Change(key, c.text, now, true)) continue;
        // The text is the name unless the control has one of its own; it is the value always.
        const DWORD event = c.accessible_name.empty() ? EVENT_OBJECT_NAMECHANGE
                                                      : EVENT_OBJECT_VALUECHANGE;
        NotifyWinEvent(event, hwnd, OBJID_CLIENT, static_cast<LONG>(i + 1));
      }
    }
  }

 private:
  Win32Backend& backend_;
  host::AccessibleHost& host_;
  a11y::Pacing pacing_;
};

}  // namespace

std::unique_ptr<host::AccessibilityBridge> Win32Backend::OpenAccessibility(
    host::AccessibleHost& host) {
  accessible_host_ = &host;
  return std::make_unique<Win32Accessibility>(*this, host);
}

std::intptr_t Win32Backend::AnswerGetObject(host::WindowId id, Window& w, std::uintptr_t flags) {
  if (accessible_host_ == nullptr) return 0;
  // The object is handed over through COM's marshalling, which wants COM on this thread.
  if (!accessible_asked_) {
    const HRESULT started = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    if (FAILED(started) && started != RPC_E_CHANGED_MODE) return 0;
    accessible_asked_ = true;
    com_ = SUCCEEDED(started);
  }
  const LRESULT answer = AnswerAccessible(w.accessible, *accessible_host_, id, w.hwnd, flags);
  return answer > 0 ? answer : 0;
}

bool Win32Backend::AccessibleAsked() const { return accessible_asked_; }

HWND__* Win32Backend::AskedFor(host::WindowId id) {
  const Window* w = windows_.Get(id);
  return w != nullptr && w->accessible != nullptr ? w->hwnd : nullptr;
}

}  // namespace orv::backends
