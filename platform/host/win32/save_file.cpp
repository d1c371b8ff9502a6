// Saving on Windows: the definition goes to a temporary file beside the target, is flushed
// to the disk, and replaces the target in one move, so a crash leaves the old or the new.

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/host/host.h"
#include "platform/model/failure.h"

namespace orv::host {

using model::ErrorNumber;
using model::Failure;

namespace {

std::wstring Wide(const std::string& utf8) {
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

}  // namespace

void Application::SaveToFile(Form& form, const std::string& path) {
  const std::string text = WriteFormDefinition(Save(form));
  auto fail = [&](const char* what) {
    const DWORD error = GetLastError();
    throw Failure(ErrorNumber::kPathFileAccess, "cannot save " + form.Name() + " to " + path +
                                                    ": " + what + ": error " +
                                                    std::to_string(error));
  };
  const std::wstring target = Wide(path);
  const std::wstring tmp = target + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
  HANDLE file = CreateFileW(tmp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) fail("create");
  std::size_t done = 0;
  while (done < text.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 1u << 20));
    if (!WriteFile(file, text.data() + done, chunk, &written, nullptr) || written == 0) {
      CloseHandle(file);
      DeleteFileW(tmp.c_str());
      fail("write");
    }
    done += written;
  }
  if (!FlushFileBuffers(file)) {
    CloseHandle(file);
    DeleteFileW(tmp.c_str());
    fail("write");
  }
  CloseHandle(file);
  if (!MoveFileExW(tmp.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(tmp.c_str());
    fail("rename");
  }
}

}  // namespace orv::host
