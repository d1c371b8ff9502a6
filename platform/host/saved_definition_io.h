#pragma once
// What SavedDefinition asks of the platform: posix/ and win32/saved_definition_io.cpp.

#include <cstdint>
#include <optional>
#include <string>

#include "platform/host/saved_definition.h"

namespace orv::host::saved_io {

// The user's configuration folder, or empty with `why` set.
std::string ConfigFolder(std::string& why);
inline constexpr char kSeparator =
#ifdef _WIN32
    '\\';
#else
    '/';
#endif

// Makes the folder and those above it (new ones private); an error text, or empty.
std::string MakeFolders(const std::string& path);

// Far beyond any window's definition (a few kilobytes), far below what would cost memory.
inline constexpr std::size_t kMaxSize = 1 << 20;
// What reading found: the text, no file, a file that cannot be used (to be set aside), or
// one that cannot be opened now (no descriptor or memory left: it is kept as it is).
enum class Found { kText, kNone, kUnusable, kNotNow };
// Reads a regular file of at most kMaxSize bytes whole; an error text, or empty.
std::string ReadWhole(const std::string& path, std::string& text, SavedDefinition::Stamp& stamp,
                      Found& found);
// The file's stamp now; none when it is gone.
std::optional<SavedDefinition::Stamp> StampNow(const std::string& path);
// Renames without replacing; `exists` when the new name is taken. An error text, or empty.
std::string RenameNoReplace(const std::string& from, const std::string& to, bool& exists);

// Held from a save's look at the file to its rename, so that two programs closing at once (a
// logout) save in turn and the second sees the first's change. A lock held long by anyone
// else is waited for 2 s, then the save goes on without it. (On Windows it holds nothing.)
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  std::intptr_t handle_ = -1;
};

}  // namespace orv::host::saved_io
