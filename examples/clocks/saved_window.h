#pragma once
// Where the Clocks window is kept between runs: $XDG_CONFIG_HOME/orvanta-clocks/Clocks.json,
// ~/.config when XDG_CONFIG_HOME is unset. Every problem with it is one line on stderr; none
// stops the program, and a saved file is never lost.

#include <sys/stat.h>

#include <optional>
#include <string>

#include "platform/host/host.h"

namespace clocks {

class SavedWindow {
 public:
  // The file this user's environment names; none when neither variable gives a folder.
  static SavedWindow FromEnvironment();

  // The saved definition; nullopt when there is none, or when it cannot be read (it is then
  // set aside, see SetAside). Only a regular file of at most 1 MiB is read, without waiting
  // on a FIFO or reading a device.
  std::optional<std::string> Read();
  // Renames the file aside, to Clocks.json.damaged (or .damaged-N, never over another), with
  // one line naming it and `error`. If it cannot be moved it stays, and is not saved over.
  void SetAside(const std::string& error);
  // Writes the window whole through the host's save; a failure is one line, and leaves
  // everything on disk as it was. When the file changed since it was read (another Clocks
  // saved it), the window closed last is kept, and one line says the other's was replaced;
  // two closing at the same moment save in turn (the folder's lock), so one of them says it.
  void Save(orv::host::Application& app, orv::host::Form& form);

 private:
  // What the file was when read: none, or its device, inode, size and time of change.
  struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
  };
  static Stamp StampOf(const struct stat& st);
  bool ChangedSinceRead() const;

  Stamp read_;
  std::string folder_;  // empty: nowhere to keep it
  std::string path_;
  std::string unusable_;  // why nothing is saved this run
};

}  // namespace clocks
