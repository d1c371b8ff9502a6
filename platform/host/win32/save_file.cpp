// Saving on Windows: the definition goes to a temporary file beside the target, is flushed
// to the disk, and replaces the target in one move, so a crash leaves the old or the new. A
// read-only target is refused, as on Linux.

#include "platform/host/save_file.h"

#include <windows.h>

#include <algorithm>
#include <string>

#include "platform/host/win32/wide.h"
#include "platform/model/failure.h"

namespace orv::host {

using model::ErrorNumber;
using model::Failure;
using win32::Wide;

void SaveFileWhole(std::string_view name, const std::string& path, const std::string& text) {
  auto fail = [&](const char* what) {
    const DWORD error = GetLastError();
    throw Failure(ErrorNumber::kPathFileAccess, "cannot save " + std::string(name) + " to " +
                                                    path + ": " + what + ": error " +
                                                    std::to_string(error));
  };
  const std::wstring target = Wide(path);
  // A file made read-only stays as it is: the move would replace it.
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
      (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    throw Failure(ErrorNumber::kPathFileAccess,
                  "cannot save " + std::string(name) + " to " + path + ": " + path + " is read-only");
  }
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
