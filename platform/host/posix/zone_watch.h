#pragma once
// Whether a zone file may have changed, without a stat at each reading: an inotify watch on
// the folders its path goes through (the file's, and each link's target's). The real
// backends' wait polls the watch's descriptor beside the rest; a reading that no wait looked
// for drains it itself. Without inotify (no descriptor left, the watch limit reached) every
// reading may have changed, as a stat each time finds.

#include <string>

namespace orv::host {

class ZoneWatch {
 public:
  // True unless the file at path is watched and nothing happened there since this said false.
  bool MayHaveChanged(const std::string& path);

 private:
  std::string path_;
  unsigned long generation_ = 0;
  unsigned long polls_ = 0;
  bool watched_ = false;
};

// The watch's descriptor for the wait to poll (-1 for none), and what the poll found.
int ZoneWatchDescriptor();
void ZoneWatchPolled(bool readable);

}  // namespace orv::host
