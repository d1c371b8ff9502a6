#include "platform/host/posix/zone_watch.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/epoll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <set>

namespace orv::host {
namespace {

constexpr std::uint32_t kChanges = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                   IN_DELETE | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;

std::string Folder(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// One inotify descriptor for every zone followed, and the mount table (a file bound over a
// zone file, as in a private mount namespace, moves no folder's entries), behind one epoll
// descriptor for the wait. Anything seen counts as a change of every file followed (a stat
// of each tells).
struct Watcher {
  int inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  int mounts = ::open("/proc/self/mounts", O_RDONLY | O_CLOEXEC);
  int fd = -1;
  unsigned long generation = 1;  // moves with each change seen
  unsigned long polls = 0;       // the waits that polled the descriptor and read what came
  std::set<std::string> folders;

  Watcher() {
    const int epoll = inotify >= 0 && mounts >= 0 ? epoll_create1(EPOLL_CLOEXEC) : -1;
    if (epoll < 0) {
      Release();
      return;
    }
    epoll_event watch{};
    watch.events = EPOLLIN;
    watch.data.fd = inotify;
    epoll_event table{};
    table.events = EPOLLPRI | EPOLLERR;
    table.data.fd = mounts;
    if (epoll_ctl(epoll, EPOLL_CTL_ADD, inotify, &watch) != 0 ||
        epoll_ctl(epoll, EPOLL_CTL_ADD, mounts, &table) != 0) {
      ::close(epoll);
      Release();
      return;
    }
    fd = epoll;
  }

  // Without the epoll descriptor nothing is watched: every reading stats, as before.
  void Release() {
    if (inotify >= 0) ::close(inotify);
    if (mounts >= 0) ::close(mounts);
    inotify = mounts = -1;
  }

  // Takes what came; true when anything did. (A poll of the epoll descriptor itself takes
  // the mount table's change, so a wait's readable poll counts as a change by itself.)
  bool Drain() {
    epoll_event ready[2];
    const int n = epoll_wait(fd, ready, 2, 0);
    if (n <= 0) return false;
    alignas(inotify_event) char buffer[4096];
    while (::read(inotify, buffer, sizeof buffer) > 0) {
    }
    ++generation;
    return true;
  }

  bool WatchFolder(const std::string& folder) {
    if (folders.count(folder) != 0) return true;
    if (inotify_add_watch(inotify, folder.c_str(), kChanges | IN_ONLYDIR) < 0) return false;
    folders.insert(folder);
    return true;
  }

  // The folders of the path and of each link it leads through; false when one cannot be.
  bool WatchPath(const std::string& path) {
    std::string at = path;
    for (int links = 0; links < 16; ++links) {
      if (!WatchFolder(Folder(at))) return false;
      char target[PATH_MAX];
      const ssize_t n = ::readlink(at.c_str(), target, sizeof target - 1);
      if (n < 0) break;
      target[n] = '\0';
      at = target[0] == '/' ? std::string(target) : Folder(at) + "/" + target;
    }
    // A link among the folders themselves: the folder the file really is in.
    if (char* real = ::realpath(path.c_str(), nullptr)) {
      const std::string folder = Folder(real);
      std::free(real);
      if (!WatchFolder(folder)) return false;
    }
    return true;
  }
};

Watcher& TheWatcher() {
  static Watcher watcher;
  return watcher;
}

}  // namespace

bool ZoneWatch::MayHaveChanged(const std::string& path) {
  Watcher& w = TheWatcher();
  if (w.fd < 0 || path.empty()) return true;
  // No wait polled it since this one's last reading: what came is read here.
  if (polls_ == w.polls) w.Drain();
  polls_ = w.polls;
  if (watched_ && path == path_ && generation_ == w.generation) return false;
  // Watched from before the stat the caller makes now, so that no change falls between.
  path_ = path;
  watched_ = w.WatchPath(path);
  w.Drain();
  generation_ = w.generation;
  return true;
}

int ZoneWatchDescriptor() { return TheWatcher().fd; }

void ZoneWatchPolled(bool readable) {
  Watcher& w = TheWatcher();
  if (readable) {
    w.Drain();
    ++w.generation;
  }
  ++w.polls;
}

}  // namespace orv::host
