// The window class, the windows, and what their messages become.

#include <windows.h>
#include <objbase.h>

#include <stdexcept>
#include <string>

#include "platform/backends/win32/accessible.h"
#include "platform/backends/win32/win32_backend.h"
#include "platform/host/win32/wide.h"

namespace orv::backends {

namespace {

// A fixed frame with a caption bar: no sizing border, no maximise box.
constexpr DWORD kStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kIconGroup = 1;

// WindowProc is handed only an HWND, so this is its way to the backend and the window table. The
// constructor sets it last and the destructor clears it last, so WM_DESTROY during teardown still
// finds its entry.
Win32Backend* g_backend = nullptr;  // one backend per process

std::string LastError(const char* what) {
  return std::string(what) + " failed (error " + std::to_string(GetLastError()) + ")";
}

// Left is the fallback for whatever message is not listed, so pass button messages only.
host::MouseButton Button(UINT message) {
  switch (message) {
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: case WM_MBUTTONDBLCLK: return host::MouseButton::kMiddle;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: case WM_RBUTTONDBLCLK: return host::MouseButton::kRight;
    default: return host::MouseButton::kLeft;
  }
}

// A visible window of this program's class, in this process or another, whose frame's top
// left corner is at (x, y).
bool OursAt(const std::wstring& class_name, int x, int y) {
  // A null parent searches the top-level windows, which is how other processes' windows are seen;
  // passing the last hit back continues the search after it.
  for (HWND other = FindWindowExW(nullptr, nullptr, class_name.c_str(), nullptr); other != nullptr;
       other = FindWindowExW(nullptr, other, class_name.c_str(), nullptr)) {
    RECT r{};
    if (IsWindowVisible(other) && GetWindowRect(other, &r) && r.left == x && r.top == y) return true;
  }
  return false;
}

// BeginPaint and EndPaint run even before the first Present: they mark the area as painted, and
// without them WM_PAINT would come again and again.
void Paint(HWND hwnd, const Win32Backend::Window& w) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  if (w.presented) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w.width;
    // Negative means top-down: the first row in shown is the top row on screen.
    info.bmiHeader.biHeight = -w.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetDIBitsToDevice(dc, 0, 0, static_cast<DWORD>(w.width), static_cast<DWORD>(w.height), 0, 0,
                      0, static_cast<UINT>(w.height), w.shown.data(), &info, DIB_RGB_COLORS);
  }
  EndPaint(hwnd, &ps);
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  host::WindowId id = 0;
  // While CreateWindowExW runs, the entry has no hwnd yet, so creation messages find no window and
  // get the system's default handling. The same holds for what follows WM_DESTROY.
  Win32Backend::Window* w = g_backend != nullptr ? g_backend->Find(hwnd, &id) : nullptr;
  if (w == nullptr) return DefWindowProcW(hwnd, message, wparam, lparam);
  // The cast through short keeps the sign. With the mouse captured, a point 5 pixels left of the
  // client area arrives as 0xFFFB and must become -5, not 65531.
  const auto x = static_cast<std::int32_t>(static_cast<short>(LOWORD(lparam)));
  const auto y = static_cast<std::int32_t>(static_cast<short>(HIWORD(lparam)));
  switch (message) {
    case WM_CLOSE:  // the host decides: Form_Unload, then CloseWindow
      // DefWindowProcW would destroy the window here, so the message stops with the event.
      g_backend->Post(host::CloseRequest{id});
      return 0;
    case WM_DESTROY:
      // CloseWindow and the destructor set destroying first, so only a destruction they did not
      // start is reported.
      if (!w->destroying) g_backend->Post(host::WindowDestroyed{id});
      ReleaseAccessible(w->accessible);
      // The entry stays in the table until CloseWindow removes it; the null hwnd makes Find pass
      // it over and the other methods leave it alone.
      w->hwnd = nullptr;
      return 0;
    case WM_GETOBJECT:
      // Object ids are negative 32-bit numbers, and lparam may be wider, with or without the sign
      // extended; comparing the low 32 bits matches both.
      if (static_cast<DWORD>(lparam) == static_cast<DWORD>(OBJID_CLIENT)) {
        const auto answer = g_backend->AnswerGetObject(id, *w, wparam);
        if (answer != 0) return answer;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    case WM_TIMECHANGE:
      g_backend->Post(host::ClockStep{});
      return 0;
    case WM_SYSCOLORCHANGE:
      g_backend->Post(host::SystemColorsChange{});
      return 0;
    case WM_PAINT:
      Paint(hwnd, *w);
      return 0;
    case WM_ERASEBKGND:  // WM_PAINT covers every pixel
      return 1;
    case WM_WINDOWPOSCHANGING: {
      // A fixed frame: a size set from outside (another program's SetWindowPos, which no
      // window manager stops under Wine) is given back, as on X11; a move is the system's.
      auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
      // Width and height hold the client size, so this reckons the same frame as OpenWindow and
      // must use the same style. A minimised window is left out, as its size is not that of the
      // normal frame.
      if ((pos->flags & SWP_NOSIZE) == 0 && !IsIconic(hwnd)) {
        RECT frame{0, 0, w->width, w->height};
        AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
        pos->cx = frame.right - frame.left;
        pos->cy = frame.bottom - frame.top;
      }
      return DefWindowProcW(hwnd, message, wparam, lparam);
    }
    case WM_LBUTTONDOWN: case WM_MBUTTONDOWN: case WM_RBUTTONDOWN:
      // Capture brings the button's release here even when the mouse has left the window by then;
      // the button-up case gives it back.
      SetCapture(hwnd);
      g_backend->Post(host::MouseDown{id, x, y, Button(message), 1});
      return 0;
    // Windows sends this in place of the second button-down, so a double click reaches the host as
    // MouseDown with count 1, MouseUp, MouseDown with count 2, MouseUp.
    case WM_LBUTTONDBLCLK: case WM_MBUTTONDBLCLK: case WM_RBUTTONDBLCLK:
      SetCapture(hwnd);
      g_backend->Post(host::MouseDown{id, x, y, Button(message), 2});
      return 0;
    case WM_LBUTTONUP: case WM_MBUTTONUP: case WM_RBUTTONUP:
      ReleaseCapture();
      g_backend->Post(host::MouseUp{id, x, y, Button(message)});
      return 0;
    default:
      return DefWindowProcW(hwnd, message, wparam, lparam);
  }
}

}  // namespace

Win32Backend::Win32Backend(const ProgramIdentity& program)
    : class_name_(host::win32::Wide(program.class_name + "Window")) {
  // Thrown before anything is changed: the destructor does not run for a failed constructor, so
  // the first backend stays registered in g_backend.
  if (g_backend != nullptr) throw std::runtime_error("one window backend per process");
  // Pixels stay pixels at any logical DPI: nothing of ours is stretched by the system.
  SetProcessDPIAware();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  // Without this style Windows sends no double-click messages, and the click count would stay at
  // 1.
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  wc.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON),
                                           GetSystemMetrics(SM_CYICON), 0));
  wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(kIconGroup), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON),
                                             GetSystemMetrics(SM_CYSMICON), 0));
  wc.lpszClassName = class_name_.c_str();
  if (RegisterClassExW(&wc) == 0) throw std::runtime_error(LastError("RegisterClassExW"));
  g_backend = this;
}

// The order matters. DestroyWindow calls WindowProc before it returns, which needs g_backend and
// releases the accessible object; the class can be unregistered only once its windows are gone;
// COM ends after the objects that used it. WM_DESTROY removes no entry, so the loop over the table
// stays valid.
Win32Backend::~Win32Backend() {
  for (auto& [id, w] : windows_) {
    if (w.hwnd != nullptr) {
      w.destroying = true;
      DestroyWindow(w.hwnd);
    }
  }
  UnregisterClassW(class_name_.c_str(), GetModuleHandleW(nullptr));
  if (com_) CoUninitialize();
  g_backend = nullptr;
}

Win32Backend::Window* Win32Backend::Find(HWND__* hwnd, host::WindowId* id) {
  return windows_.Find([hwnd](const Window& w) { return w.hwnd == hwnd; }, id);
}

host::WindowId Win32Backend::OpenWindow(const host::WindowRequest& request) {
  // The rectangle grows outward from the client area, so left and top turn negative. With 3-pixel
  // borders and a 20-pixel caption, 300 by 200 becomes (-3, -23, 303, 203), a frame of 306 by 226.
  RECT frame{0, 0, request.client_width, request.client_height};
  AdjustWindowRectEx(&frame, kStyle, FALSE, 0);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  // Kept when the request neither places nor centres the window: the system then chooses the spot,
  // and the stepping below is skipped.
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT;
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  if (request.position) {
    x = request.position->x;
    y = request.position->y;
  } else if (request.centred) {
    x = work.left + (work.right - work.left - width) / 2;
    y = work.top + (work.bottom - work.top - height) / 2;
  }
  // Another instance's window there (centred, or restored where the last one closed) would
  // hide this one exactly: each further one steps down and right by a caption's height, as
  // Windows cascades, from the work area's corner again when it would leave it.
  if (x != CW_USEDEFAULT) {
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYSIZEFRAME);
    // With a step of 27, a window of ours at (800, 400) sends this one to (827, 427), which is
    // tested in turn, as is the corner after a wrap. The limit ends the search when every spot
    // tried is taken; the last one reached is then used untested.
    for (int tries = 0; tries < 64 && OursAt(class_name_, x, y); ++tries) {
      x += step;
      y += step;
      if (x + width > work.right || y + height > work.bottom) {
        x = work.left;
        y = work.top;
      }
    }
  }
  Window opened;
  opened.width = request.client_width;
  opened.height = request.client_height;
  // Zeroed and sized once for the window's life: Present copies exactly this many pixels, and
  // LendPixels hands out this memory. The factors are widened first so the product is not reckoned
  // in 32 bits.
  opened.shown.assign(static_cast<std::size_t>(opened.width) * static_cast<std::size_t>(opened.height), 0);
  const host::WindowId id = windows_.Add(std::move(opened));
  Window& w = *windows_.Get(id);
  const std::wstring caption = host::win32::Wide(request.caption);
  // The style has no WS_VISIBLE, so the window stays hidden until ShowWindow and a picture can be
  // presented before it is seen.
  HWND hwnd = CreateWindowExW(request.on_top ? WS_EX_TOPMOST : 0, class_name_.c_str(), caption.c_str(), kStyle, x, y, width,
                              height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (hwnd == nullptr) {
    windows_.Remove(id);
    throw std::runtime_error(LastError("CreateWindowExW"));
  }
  w.hwnd = hwnd;
  return id;
}

void Win32Backend::ShowWindow(host::WindowId window) {
  const Window* const w = windows_.Get(window);
  if (w == nullptr || w->hwnd == nullptr) return;
  ::ShowWindow(w->hwnd, SW_SHOWNORMAL);
  // Sends a pending WM_PAINT at once instead of leaving it for the next Wait.
  UpdateWindow(w->hwnd);
}

// Gives the frame's corner, not the client area's, so the result can go back into a later
// request's position.
std::optional<host::PixelPoint> Win32Backend::WindowPosition(host::WindowId window) {
  const Window* const w = windows_.Get(window);
  RECT frame{};
  if (w == nullptr || w->hwnd == nullptr || !GetWindowRect(w->hwnd, &frame)) return std::nullopt;
  return host::PixelPoint{frame.left, frame.top};
}

void Win32Backend::CloseWindow(host::WindowId window) {
  Window* const w = windows_.Get(window);
  if (w == nullptr) return;
  if (w->hwnd != nullptr) {
    // Must be set before the call: WM_DESTROY arrives inside DestroyWindow.
    w->destroying = true;
    DestroyWindow(w->hwnd);
  }
  ReleaseAccessible(w->accessible);
  windows_.Remove(window);
}

}  // namespace orv::backends
