#pragma once
// Real windows through the platform's own window system (user32, gdi32). Windows only.
//   does:    one window class with double clicks; fixed frames with a caption bar and the
//            system menu (no sizing border, no maximise box), the client area exactly the
//            requested size, centred or placed (the frame's top left corner) on request, kept
//            on top (HWND_TOPMOST) on request; the executable's icon group 1 as the
//            window's icon; pixels put on screen one for one with SetDIBitsToDevice, and
//            again from the last picture on WM_PAINT; twips per pixel from the system's
//            logical DPI (LOGPIXELSX and LOGPIXELSY; the process declares itself DPI aware,
//            so nothing is scaled); waits that sleep in MsgWaitForMultipleObjectsEx until a
//            message or the deadline; WM_LBUTTONDOWN, WM_LBUTTONDBLCLK (click count 2) and
//            WM_LBUTTONUP, the same for the middle and right buttons; WM_CLOSE as
//            CloseRequest, a window destroyed by anyone else as WindowDestroyed,
//            WM_TIMECHANGE as ClockStep; WM_GETOBJECT for the client answered with an
//            accessible object (accessible.h).
//   doesn't: keys, mouse motion, the wheel, resizing, more than one backend per process;
//            a window narrower than the platform's least width for a caption bar (about
//            110 pixels) gets that width.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/backends/common/program.h"
#include "platform/backends/common/window_table.h"
#include "platform/host/backend.h"

struct HWND__;

namespace orv::backends {

class AccessibleClient;

class Win32Backend : public host::Backend {
 public:
  // The window class is the program's class name followed by "Window".
  explicit Win32Backend(const ProgramIdentity& program);
  ~Win32Backend() override;
  Win32Backend(const Win32Backend&) = delete;
  Win32Backend& operator=(const Win32Backend&) = delete;

  host::ScreenMetrics Metrics() override;
  host::WindowId OpenWindow(const host::WindowRequest& request) override;
  void ShowWindow(host::WindowId window) override;
  void CloseWindow(host::WindowId window) override;
  std::optional<host::PixelPoint> WindowPosition(host::WindowId window) override;
  void Present(host::WindowId window, const host::ClientPicture& pixels,
               host::PixelRect changed) override;
  raster::Pixel* LendPixels(host::WindowId window) override;
  host::Clock::time_point Now() override { return host::Clock::now(); }
  host::WallClock::time_point TimeOfDay() override { return host::WallClock::now(); }
  host::WaitResult Wait(std::optional<host::Clock::time_point> deadline) override;
  std::unique_ptr<host::AccessibilityBridge> OpenAccessibility(host::AccessibleHost& host) override;

  // The window procedure's way in: a message for one of our windows, already translated
  // to an event where it is one. Internal to the backend.
  struct Window {
    HWND__* hwnd = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<raster::Pixel> shown;  // the last picture, for WM_PAINT; lent to the host
    bool presented = false;
    bool destroying = false;           // CloseWindow is destroying it
    AccessibleClient* accessible = nullptr;  // once WM_GETOBJECT asked for it
  };
  void Post(host::Event event) { events_.push_back(std::move(event)); }
  Window* Find(HWND__* hwnd, host::WindowId* id);
  // WM_GETOBJECT for the client (accessibility.cpp): the LRESULT to answer, 0 for none.
  std::intptr_t AnswerGetObject(host::WindowId id, Window& w, std::uintptr_t flags);
  // The window, where a screen reader has its accessible object; none otherwise.
  HWND__* AskedFor(host::WindowId id);
  bool AccessibleAsked() const;

 private:
  std::wstring class_name_;
  WindowTable<Window> windows_;
  std::deque<host::Event> events_;
  host::AccessibleHost* accessible_host_ = nullptr;
  bool accessible_asked_ = false;  // a window's accessible object was asked for
  bool com_ = false;                // COM started on this thread for them (ours to end)
};

}  // namespace orv::backends
