#pragma once
// Where the Clocks window is kept between runs: $XDG_CONFIG_HOME/orvanta-clocks/Clocks.json,
// ~/.config when XDG_CONFIG_HOME is unset. Every problem with it is one line on stderr; none
// stops the program, and a saved file is never lost.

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
  // everything on disk as it was.
  void Save(orv::host::Application& app, orv::host::Form& form);

 private:
  std::string folder_;  // empty: nowhere to keep it
  std::string path_;
  std::string unusable_;  // why nothing is saved this run
};

}  // namespace clocks
