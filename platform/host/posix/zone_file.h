#pragma once
// Which file a zone is read from, as one stat through any links sees it: a file replaced or
// rewritten under the same name reads differently.

#include <sys/stat.h>

#include <string>

namespace orv::host {

struct ZoneIdentity {
  std::string path;
  bool exists = false;
  struct stat st {};

  static ZoneIdentity Of(std::string path) {
    ZoneIdentity id;
    id.path = std::move(path);
    id.exists = !id.path.empty() && ::stat(id.path.c_str(), &id.st) == 0;
    return id;
  }

  bool operator==(const ZoneIdentity& o) const {
    if (path != o.path || exists != o.exists) return false;
    if (!exists) return true;
    return st.st_dev == o.st.st_dev && st.st_ino == o.st.st_ino && st.st_size == o.st.st_size &&
           st.st_mtim.tv_sec == o.st.st_mtim.tv_sec && st.st_mtim.tv_nsec == o.st.st_mtim.tv_nsec &&
           st.st_ctim.tv_sec == o.st.st_ctim.tv_sec && st.st_ctim.tv_nsec == o.st.st_ctim.tv_nsec;
  }
};

}  // namespace orv::host
