// Saving on POSIX: mkstemp beside the target, fsync, rename over it.

#include "platform/host/save_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/model/failure.h"

namespace orv::host {

using model::ErrorNumber;
using model::Failure;

void SaveFileWhole(std::string_view name, const std::string& path, const std::string& text) {
  auto fail = [&](const char* what) {
    throw Failure(ErrorNumber::kPathFileAccess,
                  "cannot save " + std::string(name) + " to " + path + ": " + what + ": " +
                      std::strerror(errno));
  };
  std::string tmp = path + ".XXXXXX";
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) fail("create");
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      ::unlink(tmp.c_str());
      fail("write");
    }
    done += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    fail("write");
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    fail("rename");
  }
}

}  // namespace orv::host
