// Saving on POSIX: mkstemp beside the target (through links), fsync, rename over it.

#include "platform/host/save_file.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/model/failure.h"

namespace orv::host {

using model::ErrorNumber;
using model::Failure;

namespace {

// Follows symbolic links to where they end (a link to nothing ends at that nothing), so a
// saved file kept as a link (a dotfiles folder) is replaced at its target and stays a link.
std::string FinalPath(std::string path) {
  for (int hops = 0; hops < 40; ++hops) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    if (n < 0 || static_cast<std::size_t>(n) == sizeof target) return path;
    const std::string next(target, static_cast<std::size_t>(n));
    path = next[0] == '/' ? next : path.substr(0, path.rfind('/') + 1) + next;
  }
  return path;
}

// The temporary files are "<target>.save-<pid>-XXXXXX"; one whose process is gone was left
// by a kill during saving, and goes at the next save beside it.
void ClearTemporariesOfTheDead(const std::string& target) {
  const std::size_t slash = target.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
  const std::string prefix = target.substr(slash + 1) + ".save-";
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view entry = e->d_name;
    if (!entry.starts_with(prefix)) continue;
    const std::string_view rest = entry.substr(prefix.size());
    pid_t pid = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), pid);
    const std::size_t digits = static_cast<std::size_t>(end - rest.data());
    if (error != std::errc() || digits == 0 || rest.size() != digits + 7 || rest[digits] != '-') {
      continue;
    }
    if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH) ::unlinkat(::dirfd(dir), e->d_name, 0);
  }
  ::closedir(dir);
}

}  // namespace

void SaveFileWhole(std::string_view name, const std::string& path, const std::string& text) {
  auto fail = [&](const std::string& what) {
    throw Failure(ErrorNumber::kPathFileAccess,
                  "cannot save " + std::string(name) + " to " + path + ": " + what);
  };
  auto fail_errno = [&](const char* what) { fail(std::string(what) + ": " + std::strerror(errno)); };
  const std::string target = FinalPath(path);
  // A file made read-only (no write bit at all: root too is refused) stays as it is; the
  // new file takes the old one's mode, or is private (mkstemp's 0600).
  struct stat old {};
  mode_t mode = 0600;
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    if ((old.st_mode & 0222) == 0) fail(target + " is read-only");
    mode = old.st_mode & 07777;
  }
  ClearTemporariesOfTheDead(target);
  std::string tmp = target + ".save-" + std::to_string(::getpid()) + "-XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) fail_errno("create");
  const auto abandon = [&](const char* what) {
    const int error = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    errno = error;
    fail_errno(what);
  };
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon("write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, mode) != 0) abandon("write");
  if (::fsync(fd) != 0) abandon("write");
  if (::close(fd) != 0) {
    ::unlink(tmp.c_str());
    fail_errno("write");
  }
  if (std::rename(tmp.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(tmp.c_str());
    errno = error;
    fail_errno("rename");
  }
}

}  // namespace orv::host
