// The saved window's file calls on POSIX.

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/host/saved_definition_io.h"

namespace orv::host::saved_io {
namespace {

SavedDefinition::Stamp StampOf(const struct stat& st) {
  return {true, static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
          static_cast<std::int64_t>(st.st_size),
          static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

// Reads a regular file of at most kMaxSize bytes whole into `text`; else why not. Devices,
// FIFOs and sockets are refused before anything is read from them.
std::string ReadOpen(int fd, const struct stat& st, std::string& text) {
  if (S_ISDIR(st.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(st.st_mode)) {
    const char* kind = S_ISFIFO(st.st_mode)  ? "a FIFO"
                       : S_ISCHR(st.st_mode) ? "a character device"
                       : S_ISBLK(st.st_mode) ? "a block device"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                               : "of an unknown kind";
    return std::string("not a regular file but ") + kind;
  }
  const auto too_large = [] { return "larger than 1 MiB"; };
  if (static_cast<std::uintmax_t>(st.st_size) > kMaxSize) return too_large();
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) return {};
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::strerror(errno);
    }
    text.append(buffer, static_cast<std::size_t>(n));
    if (text.size() > kMaxSize) return too_large();  // it grew while being read
  }
}

}  // namespace

// A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG layout says.
std::string ConfigFolder(std::string& why) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  if (config != nullptr && config[0] == '/') return config;
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
  why = "neither XDG_CONFIG_HOME nor HOME names a folder";
  return {};
}

// mkdir -p, new folders private as the XDG layout asks. Folders that exist are only looked
// at, so a read-only one is not an error until something is written into it.
std::string MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    struct stat st {};
    if (::stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) return std::strerror(ENOTDIR);
    } else if (errno != ENOENT || (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)) {
      return std::strerror(errno);
    }
    if (slash == std::string::npos) return {};
  }
}

std::string ReadWhole(const std::string& path, std::string& text, SavedDefinition::Stamp& stamp,
                      Found& found) {
  // Not blocking: a FIFO that nobody writes opens at once, and is then refused as not a file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    const int error = errno;
    struct stat st {};
    found = error == ENOENT || (::lstat(path.c_str(), &st) != 0 && errno == ENOENT) ? Found::kNone
            : error == EMFILE || error == ENFILE || error == ENOMEM           ? Found::kNotNow
                                                                              : Found::kUnusable;
    return std::strerror(error);
  }
  found = Found::kUnusable;
  struct stat st {};
  std::string error;
  if (::fstat(fd, &st) == 0) {
    stamp = StampOf(st);
    error = ReadOpen(fd, st, text);
  } else {
    error = std::strerror(errno);
  }
  ::close(fd);
  if (error.empty()) found = Found::kText;
  return error;
}

std::optional<SavedDefinition::Stamp> StampNow(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return StampOf(st);
}

std::string RenameNoReplace(const std::string& from, const std::string& to, bool& exists) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  exists = errno == EEXIST;
  return std::strerror(errno);
}

FolderLock::FolderLock(const std::string& folder)
    : handle_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  if (handle_ < 0) return;
  for (int tries = 0; tries < 200; ++tries) {
    if (::flock(static_cast<int>(handle_), LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
    ::usleep(10000);
  }
}

FolderLock::~FolderLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));  // and with it the lock
}

}  // namespace orv::host::saved_io
