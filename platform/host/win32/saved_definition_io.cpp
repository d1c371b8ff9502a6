// The saved window's file calls on Windows: the user's roaming application-data folder,
// files opened by handle and moved without replacing.

#include <shlobj.h>
#include <windows.h>

#include <string>

#include "platform/host/saved_definition_io.h"
#include "platform/host/win32/wide.h"

namespace orv::host::saved_io {
namespace {

// Converts to UTF-8 in two calls, the first only to learn the size. The length -1 makes that size
// include the terminator: "abc" gives 4, and the string gets 3 characters.
std::string Narrow(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  // 0 means the conversion failed and 1 means only a terminator; both give an empty string.
  if (n <= 1) return {};
  std::string out(static_cast<std::size_t>(n - 1), '\0');
  // The terminator lands on the string's own closing null, which may be overwritten with the same
  // value.
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, out.data(), n, nullptr, nullptr);
  return out;
}

std::string ErrorText(DWORD error) {
  wchar_t* text = nullptr;
  // The system allocates the buffer, hence the LocalFree below. Inserts are ignored because no
  // arguments are passed for them.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string out = n > 0 ? Narrow(text) : std::string();
  if (text != nullptr) LocalFree(text);
  // System messages end in a full stop and a line break. Error 5 in English becomes "Access is
  // denied (error 5)".
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == '.')) {
    out.pop_back();
  }
  return out.empty() ? "error " + std::to_string(error) : out + " (error " + std::to_string(error) + ")";
}

// Volume and file index tell which file it is; size and write time tell whether it changed. The
// high halves are widened before the shift, as shifting a 32-bit value by 32 is undefined. High 1
// and low 5 give 4294967301.
SavedDefinition::Stamp StampOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {true, info.dwVolumeSerialNumber,
          (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
          static_cast<std::int64_t>((static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) |
                                    info.nFileSizeLow),
          static_cast<std::int64_t>(
              (static_cast<std::uint64_t>(info.ftLastWriteTime.dwHighDateTime) << 32) |
              info.ftLastWriteTime.dwLowDateTime)};
}

}  // namespace

std::string ConfigFolder(std::string& why) {
  wchar_t* folder = nullptr;
  std::string path;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DEFAULT, nullptr, &folder) == S_OK) {
    path = Narrow(folder);
  }
  // Needed whether or not the call succeeded; a null pointer is allowed.
  CoTaskMemFree(folder);
  if (path.empty()) why = "the user has no application-data folder";
  return path;
}

std::string MakeFolders(const std::string& path) {
  if (CreateDirectoryW(win32::Wide(path).c_str(), nullptr) ||
      GetLastError() == ERROR_ALREADY_EXISTS) {
    // The name may already be taken by a file, so the attributes decide. An empty result means the
    // folder is there, new or old.
    const DWORD attributes = GetFileAttributesW(win32::Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      return {};
    }
    return "not a folder";
  }
  return ErrorText(GetLastError());
}

// Returns an empty string on success and the reason otherwise. The text is appended to what the
// caller passes, and after an error it may hold part of the file, so it counts only when found is
// kText.
std::string ReadWhole(const std::string& path, std::string& text, SavedDefinition::Stamp& stamp,
                      Found& found) {
  // Full sharing lets other programs write, rename or delete the file while it is being read.
  HANDLE file = CreateFileW(win32::Wide(path).c_str(), GENERIC_READ,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    // A missing file or folder is kNone, and conditions that may pass, such as a sharing
    // violation, are kNotNow. Everything else is kUnusable.
    found = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Found::kNone
            : error == ERROR_TOO_MANY_OPEN_FILES || error == ERROR_NOT_ENOUGH_MEMORY ||
                    error == ERROR_SHARING_VIOLATION
                ? Found::kNotNow
                : Found::kUnusable;
    return ErrorText(error);
  }
  // Assumed until the whole file has been read, so each early way out below reports it.
  found = Found::kUnusable;
  std::string error;
  BY_HANDLE_FILE_INFORMATION info{};
  if (GetFileType(file) != FILE_TYPE_DISK) {
    error = "not a regular file";
  } else if (!GetFileInformationByHandle(file, &info)) {
    error = ErrorText(GetLastError());
  } else if ((info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    error = "a folder";
  } else {
    // Taken before the first read, so a write during the reading can show as a difference from a
    // later StampNow.
    stamp = StampOf(info);
    char buffer[4096];
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
        error = ErrorText(GetLastError());
        break;
      }
      if (n == 0) break;
      text.append(buffer, n);
      // Checked after each piece, so the text can pass the limit by at most one buffer before
      // reading stops.
      if (text.size() > kMaxSize) {
        error = "larger than 1 MiB";
        break;
      }
    }
  }
  CloseHandle(file);
  if (error.empty()) found = Found::kText;
  return error;
}

std::optional<SavedDefinition::Stamp> StampNow(const std::string& path) {
  // Access 0 is enough to query the file's information and asks for no right to read its contents.
  HANDLE file = CreateFileW(win32::Wide(path).c_str(), 0,
                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool got = GetFileInformationByHandle(file, &info);
  CloseHandle(file);
  if (!got) return std::nullopt;
  return StampOf(info);
}

std::string RenameNoReplace(const std::string& from, const std::string& to, bool& exists) {
  // With no flags the move fails if the target exists, so the test and the rename are one step.
  // exists is written only on failure; the caller must set it beforehand.
  if (MoveFileExW(win32::Wide(from).c_str(), win32::Wide(to).c_str(), 0)) return {};
  const DWORD error = GetLastError();
  exists = error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS;
  return ErrorText(error);
}

// Holds nothing here and ignores the folder; RenameNoReplace relies on the move itself to refuse
// an existing target.
FolderLock::FolderLock(const std::string&) {}
FolderLock::~FolderLock() = default;

}  // namespace orv::host::saved_io
