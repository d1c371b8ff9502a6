#include "saved_window.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace clocks {
namespace {

constexpr char kFolder[] = "orvanta-clocks";
constexpr char kFile[] = "Clocks.json";

void Say(const std::string& line) { std::fprintf(stderr, "clocks: %s\n", line.c_str()); }

// mkdir -p, new folders private as the XDG layout asks. Folders that exist are only looked
// at, so a read-only one is not an error until something is written into it.
bool MakeFolders(const std::string& path) {
  for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    struct stat st {};
    if (::stat(part.c_str(), &st) == 0) {
      if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
      }
    } else if (errno != ENOENT || (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)) {
      return false;
    }
    if (slash == std::string::npos) return true;
  }
}

// Far beyond any window's definition (a few kilobytes), far below what would cost memory.
constexpr std::size_t kMaxSize = 1 << 20;

// Reads a regular file of at most kMaxSize bytes whole into `text`; else why not. Devices,
// FIFOs and sockets are refused before anything is read from them.
std::string ReadWhole(int fd, const struct stat& st, std::string& text) {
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

// Two Clocks closing at once (a logout) save one after the other: each holds the folder's
// lock from its look at the file to its rename, so the second sees the first's change. A
// lock held for long by anyone else is waited for 2 s, then the save goes on without it.
class FolderLock {
 public:
  explicit FolderLock(const std::string& folder)
      : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (fd_ < 0) return;
    for (int tries = 0; tries < 200; ++tries) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK) return;
      ::usleep(10000);
    }
  }
  ~FolderLock() {
    if (fd_ >= 0) ::close(fd_);  // and with it the lock
  }
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

 private:
  int fd_;
};

}  // namespace

SavedWindow SavedWindow::FromEnvironment() {
  SavedWindow saved;
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG layout says.
  const char* config = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  std::string base;
  if (config != nullptr && config[0] == '/') {
    base = config;
  } else if (home != nullptr && home[0] == '/') {
    base = std::string(home) + "/.config";
  } else {
    saved.unusable_ = "neither XDG_CONFIG_HOME nor HOME names a folder";
    return saved;
  }
  saved.folder_ = base + "/" + kFolder;
  saved.path_ = saved.folder_ + "/" + kFile;
  return saved;
}

std::optional<std::string> SavedWindow::Read() {
  if (path_.empty()) return std::nullopt;
  // Not blocking: a FIFO that nobody writes opens at once, and is then refused as not a file.
  const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT) return std::nullopt;
    SetAside(std::strerror(errno));
    return std::nullopt;
  }
  std::string text;
  struct stat st {};
  std::string error;
  if (::fstat(fd, &st) == 0) {
    read_ = StampOf(st);
    error = ReadWhole(fd, st, text);
  } else {
    error = std::strerror(errno);
  }
  ::close(fd);
  if (!error.empty()) {
    SetAside(error);
    return std::nullopt;
  }
  return text;
}

SavedWindow::Stamp SavedWindow::StampOf(const struct stat& st) {
  return {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

bool SavedWindow::ChangedSinceRead() const {
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) return false;  // gone: nothing to drop
  const Stamp now = StampOf(st);
  return !read_.exists || now.device != read_.device || now.inode != read_.inode ||
         now.size != read_.size || now.modified.tv_sec != read_.modified.tv_sec ||
         now.modified.tv_nsec != read_.modified.tv_nsec;
}

void SavedWindow::SetAside(const std::string& error) {
  std::string aside = path_ + ".damaged";
  for (int n = 1; n <= 1000; ++n) {
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) {
      read_ = {};
      Say(path_ + " could not be read and is set aside as " + aside + ": " + error);
      return;
    }
    if (errno != EEXIST) break;
    aside = path_ + ".damaged-" + std::to_string(n);
  }
  unusable_ = path_ + " could not be read nor set aside";
  Say(path_ + " could not be read: " + error + "; it cannot be set aside (" +
      std::strerror(errno) + ") and is kept as it is");
}

void SavedWindow::Save(orv::host::Application& app, orv::host::Form& form) {
  if (!unusable_.empty()) {
    Say("the window is not saved: " + unusable_);
    return;
  }
  if (!MakeFolders(folder_)) {
    Say("cannot save " + form.Name() + ": cannot make the folder " + folder_ + ": " +
        std::strerror(errno));
    return;
  }
  bool changed = false;
  try {
    const FolderLock lock(folder_);
    changed = ChangedSinceRead();
    app.SaveToFile(form, path_);
  } catch (const std::exception& e) {
    Say(e.what());
    return;
  }
  if (changed) {
    Say(path_ + " was changed by another program since this window read it; that change is "
        "replaced by this window, closed last");
  }
}

}  // namespace clocks
