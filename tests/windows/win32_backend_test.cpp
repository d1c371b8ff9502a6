// The Win32 backend on the platform's own window system (under Wine on Xvfb): the client
// size, what Present puts on screen, a resize from outside, the wait, and which messages
// become which events.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "platform/backends/win32/win32_backend.h"

#include <windows.h>

namespace orv::backends {
namespace {

using namespace std::chrono_literals;

// Gives each test its own backend and one window, not yet shown. OpenWindow returns the backend's
// id, so the native handle is looked up by class and caption; tests use the id to act as the host
// and the handle to act as the system or another program.
class Win32BackendTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::WindowRequest request;
    request.caption = "Backend test";
    // Wider than the least width the platform gives a window with a caption bar.
    request.client_width = 200;
    request.client_height = 30;
    id_ = backend_.OpenWindow(request);
    hwnd_ = FindWindowW(L"OrvantaWindow", L"Backend test");
    // A failure here skips the test body, but TearDown still runs.
    ASSERT_NE(hwnd_, nullptr);
  }
  // Also runs after tests that have already closed or destroyed the window, so CloseWindow has to
  // accept an id whose window is gone.
  void TearDown() override { backend_.CloseWindow(id_); }

  // The events the window's queue holds now, without sleeping.
  std::vector<host::Event> Drain() {
    // A deadline of now has passed by the time Wait looks at it, so the loop ends at the first
    // empty answer. Tests also call this only to have pending messages handled, ignoring the
    // events.
    std::vector<host::Event> out;
    while (auto e = backend_.Wait(backend_.Now())) out.push_back(*e);
    return out;
  }

  Win32Backend backend_{{"orvanta", "Orvanta"}};
  host::WindowId id_ = 0;
  HWND hwnd_ = nullptr;
};

TEST_F(Win32BackendTest, TheClientAreaIsTheSizeAskedForInAFixedFrame) {
  RECT client{};
  GetClientRect(hwnd_, &client);
  EXPECT_EQ(client.right - client.left, 200);
  EXPECT_EQ(client.bottom - client.top, 30);
  const auto style = static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE));
  EXPECT_NE(style & WS_CAPTION, 0u);
  EXPECT_EQ(style & WS_THICKFRAME, 0u) << "no sizing border";
  EXPECT_EQ(style & WS_MAXIMIZEBOX, 0u) << "no maximise box";
  EXPECT_FALSE(IsWindowVisible(hwnd_)) << "hidden until shown";
  backend_.ShowWindow(id_);
  EXPECT_TRUE(IsWindowVisible(hwnd_));
}

// A window placed and kept on top: its frame's corner where asked, told back as the window
// moves, and HWND_TOPMOST; none once it is gone.
TEST_F(Win32BackendTest, AWindowOpensWherePlacedOnTopAndTellsWhereItIs) {
  // The fixture's window, which asked for neither a position nor on_top, serves as the contrast to
  // the one opened below.
  EXPECT_EQ(GetWindowLongPtrW(hwnd_, GWL_EXSTYLE) & WS_EX_TOPMOST, 0) << "not asked for";
  host::WindowRequest request;
  request.caption = "Placed";
  request.client_width = 200;
  request.client_height = 30;
  request.position = host::PixelPoint{40, 30};
  request.on_top = true;
  const host::WindowId placed = backend_.OpenWindow(request);
  // Both windows are open at once and share a class; the caption tells them apart.
  HWND hwnd = FindWindowW(L"OrvantaWindow", L"Placed");
  ASSERT_NE(hwnd, nullptr);
  backend_.ShowWindow(placed);
  RECT frame{};
  GetWindowRect(hwnd, &frame);
  EXPECT_EQ(frame.left, 40);
  EXPECT_EQ(frame.top, 30);
  EXPECT_NE(GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_TOPMOST, 0);
  // The flags make the call ignore the null insert-after handle and the zero size, so this is a
  // pure move that leaves the window topmost.
  ASSERT_TRUE(SetWindowPos(hwnd, nullptr, 70, 90, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE));
  Drain();
  EXPECT_EQ(backend_.WindowPosition(placed), (host::PixelPoint{70, 90}));
  backend_.CloseWindow(placed);
  EXPECT_FALSE(backend_.WindowPosition(placed).has_value());
}

// A twip is 1/1440 inch, so at 96 dpi a pixel is 1440 / 96 = 15 twips high.
TEST_F(Win32BackendTest, MetricsAreTheSystemsLogicalDpiInTwips) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  EXPECT_FLOAT_EQ(backend_.Metrics().twips_per_pixel_y, 1440.0f / static_cast<float>(dpi));
}

// Shown first, because GetPixel reads nothing from a hidden window. The whole picture goes up
// white, then one changed pixel with a rectangle of x, y, width and height covering just it; its
// white neighbour shows that the row and column are exact.
TEST_F(Win32BackendTest, PresentPutsThePixelsOnScreenOneForOne) {
  backend_.ShowWindow(id_);
  raster::Surface pixels;
  pixels.width = 200;
  pixels.height = 30;
  pixels.pixels.assign(200 * 30, 0x00FFFFFF);
  backend_.Present(id_, pixels, {0, 0, 200, 30});
  pixels.pixels[static_cast<std::size_t>(12 * 200 + 7)] = 0x00123456;
  backend_.Present(id_, pixels, {7, 12, 1, 1});
  HDC dc = GetDC(hwnd_);
  // A COLORREF holds red in its low byte, so the surface's 0x00123456 (red 0x12, green 0x34, blue
  // 0x56) reads back as 0x00563412.
  EXPECT_EQ(GetPixel(dc, 7, 12), static_cast<COLORREF>(0x00563412)) << "0x00RRGGBB on screen";
  EXPECT_EQ(GetPixel(dc, 8, 12), static_cast<COLORREF>(0x00FFFFFF));
  ReleaseDC(hwnd_, dc);
}

// A fixed frame: a size set from outside (another program's SetWindowPos; no window manager
// stops it under Wine) is given back, so nothing beyond the picture is ever shown; a move is
// the system's.
TEST_F(Win32BackendTest, AResizeFromOutsideIsGivenBackAndAMoveKept) {
  backend_.ShowWindow(id_);
  raster::Surface pixels;
  pixels.width = 200;
  pixels.height = 30;
  pixels.pixels.assign(200 * 30, 0x00FFFFFF);
  backend_.Present(id_, pixels, {0, 0, 200, 30});
  RECT before{};
  GetWindowRect(hwnd_, &before);
  // Moves and resizes in one call, so the test shows that undoing the size does not undo the move
  // as well.
  ASSERT_TRUE(SetWindowPos(hwnd_, nullptr, before.left + 10, before.top + 20, 600, 300,
                           SWP_NOZORDER | SWP_NOACTIVATE));
  Drain();
  RECT client{}, after{};
  GetClientRect(hwnd_, &client);
  GetWindowRect(hwnd_, &after);
  EXPECT_EQ(client.right - client.left, 200);
  EXPECT_EQ(client.bottom - client.top, 30);
  EXPECT_EQ(after.right - after.left, before.right - before.left) << "the frame keeps its size";
  EXPECT_EQ(after.left, before.left + 10) << "a move is the system's";
  EXPECT_EQ(after.top, before.top + 20);
  HDC dc = GetDC(hwnd_);
  // The last pixel of the 200 by 30 picture, the corner most easily lost if the size were restored
  // wrongly.
  EXPECT_EQ(GetPixel(dc, 199, 29), static_cast<COLORREF>(0x00FFFFFF));
  ReleaseDC(hwnd_, dc);
}

// Events left from opening the window are drained first, since one of them would end the wait
// early. The deadline is a point in time, not a duration, and only the lower bound is checked
// because a busy machine may wake late.
TEST_F(Win32BackendTest, AWaitSleepsUntilItsDeadline) {
  Drain();
  const auto start = backend_.Now();
  EXPECT_FALSE(backend_.Wait(start + 60ms).has_value());
  EXPECT_GE(backend_.Now() - start, 60ms);
}

// The first Drain clears what opening the window queued, so the indices below match the posting
// order. MAKELPARAM puts x in the low word and y in the high word.
TEST_F(Win32BackendTest, MessagesBecomeEvents) {
  Drain();
  PostMessageW(hwnd_, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 6));
  PostMessageW(hwnd_, WM_LBUTTONUP, 0, MAKELPARAM(5, 6));
  PostMessageW(hwnd_, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(7, 8));
  PostMessageW(hwnd_, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(1, 2));
  PostMessageW(hwnd_, WM_TIMECHANGE, 0, 0);
  PostMessageW(hwnd_, WM_CLOSE, 0, 0);
  const auto events = Drain();
  ASSERT_EQ(events.size(), 6u);
  const auto& down = std::get<host::MouseDown>(events[0]);
  EXPECT_EQ(down.window, id_);
  EXPECT_EQ(down.x, 5);
  EXPECT_EQ(down.y, 6);
  EXPECT_EQ(down.clicks, 1);
  EXPECT_EQ(std::get<host::MouseUp>(events[1]).x, 5);
  // A double click arrives as its own message and becomes a MouseDown with clicks 2, not a
  // separate kind of event.
  const auto& dbl = std::get<host::MouseDown>(events[2]);
  EXPECT_EQ(dbl.clicks, 2);
  EXPECT_EQ(dbl.x, 7);
  EXPECT_EQ(std::get<host::MouseDown>(events[3]).button, host::MouseButton::kRight);
  EXPECT_TRUE(std::holds_alternative<host::ClockStep>(events[4]));
  EXPECT_EQ(std::get<host::CloseRequest>(events[5]).window, id_);
  EXPECT_TRUE(IsWindow(hwnd_)) << "WM_CLOSE leaves the closing to the host";
}

// DestroyWindow returns only after the window is gone, so the backend has to keep the event until
// the next Wait. Exactly one is expected.
TEST_F(Win32BackendTest, AWindowDestroyedFromOutsideIsReported) {
  Drain();
  DestroyWindow(hwnd_);
  const auto events = Drain();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<host::WindowDestroyed>(events[0]).window, id_);
}

// The counterpart of the test above: the native window is destroyed here too, but at the host's
// request, so no WindowDestroyed may follow.
TEST_F(Win32BackendTest, ClosingTheWindowReportsNothing) {
  Drain();
  backend_.CloseWindow(id_);
  EXPECT_FALSE(IsWindow(hwnd_));
  EXPECT_TRUE(Drain().empty());
}

}  // namespace
}  // namespace orv::backends
