#include <windows.h>

#include <cstdio>
#include <string>

#include "app/say.h"
#include "platform/host/win32/wide.h"

namespace orv::app {
namespace {

// Whether the handle leads somewhere: a file, a pipe or a console.
bool Leads(HANDLE handle) {
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool WriteAll(HANDLE handle, std::string_view text) {
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {  // a console takes UTF-16, whatever its code page
    const std::wstring wide = host::win32::Wide(text);
    DWORD written = 0;
    return WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr) &&
           written == wide.size();
  }
  while (!text.empty()) {
    DWORD written = 0;
    if (!WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) ||
        written == 0) {
      return false;
    }
    text.remove_prefix(written);
  }
  return true;
}

}  // namespace

bool Say(Stream stream, std::string_view text) {
  const DWORD which = stream == Stream::kOutput ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE;
  std::fflush(stream == Stream::kOutput ? stdout : stderr);
  if (HANDLE handle = GetStdHandle(which); Leads(handle)) return WriteAll(handle, text);
  // Started from a console (cmd, PowerShell): the text goes there, after its prompt.
  static const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
  if (attached) {
    HANDLE console = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                                 OPEN_EXISTING, 0, nullptr);
    if (console != INVALID_HANDLE_VALUE) {
      std::string line(1, '\n');
      line.append(text);
      const bool written = WriteAll(console, line);
      CloseHandle(console);
      return written;
    }
  }
  // Started by a double click or a shortcut: a message box.
  const std::wstring wide = host::win32::Wide(text);
  const UINT icon = stream == Stream::kError ? MB_ICONERROR : MB_ICONINFORMATION;
  return MessageBoxW(nullptr, wide.c_str(), L"Orvanta", MB_OK | icon) != 0;
}

}  // namespace orv::app
