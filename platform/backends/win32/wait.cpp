// The wait: messages are dispatched as they come; between them the thread sleeps in
// MsgWaitForMultipleObjectsEx until the next message or the deadline.

#include <windows.h>

#include <algorithm>
#include <chrono>

#include "platform/backends/win32/win32_backend.h"

namespace orv::backends {

host::WaitResult Win32Backend::Wait(std::optional<host::Clock::time_point> deadline) {
  for (;;) {
    MSG msg;
    while (events_.empty() && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (!events_.empty()) {
      host::Event event = std::move(events_.front());
      events_.pop_front();
      return event;
    }
    DWORD timeout = INFINITE;
    if (deadline) {
      const auto now = Now();
      if (now >= *deadline) return std::nullopt;
      // Rounded up: waking before the deadline would only mean waiting again.
      const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*deadline - now).count();
      timeout = static_cast<DWORD>(std::min<long long>(ms, 0x7FFFFFFF));
    }
    MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  }
}

}  // namespace orv::backends
