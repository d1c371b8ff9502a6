#pragma once
// A window kept between runs in a file of the user's configuration: the folder `folder` of
// $XDG_CONFIG_HOME (~/.config when it is unset) on POSIX, of the user's application-data
// folder on Windows. Every problem with it is one line on stderr that begins with the
// program's name; none stops the program, and a saved file is never lost.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/host/application.h"

namespace orv::host {

class SavedDefinition {
 public:
  // The file `folder`/`file` of this user's configuration; none when the environment names
  // no folder for it (then nothing is read or saved, and Save says so).
  static SavedDefinition InUserConfig(std::string program, std::string_view folder,
                                      std::string_view file);

  // The saved definition; nullopt when there is none, or when it cannot be read (it is then
  // set aside, see SetAside; one that cannot be opened for want of descriptors or memory is
  // kept as it is, with one line, and not saved over). Only a regular file of at most 1 MiB
  // is read, without waiting on a FIFO or reading a device.
  std::optional<std::string> Read();
  // Renames the file aside, to <file>.damaged (or .damaged-N, never over another), with one
  // line naming it and `error`. If it cannot be moved it stays, and is not saved over.
  void SetAside(const std::string& error);
  // Writes the window whole through the host's save; a failure is one line, and leaves
  // everything on disk as it was. When the file changed since it was read (another instance
  // saved it), the window closed last is kept, and one line says the other's was replaced.
  void Save(Application& app, Form& form,
            Application::Placement placement = Application::Placement::kAsLoaded);

  const std::string& path() const { return path_; }

  // What a file was when read: none, or its device, file number, size and time of change.
  struct Stamp {
    bool exists = false;
    std::uint64_t device = 0, file = 0;
    std::int64_t size = 0, modified = 0;
    bool operator==(const Stamp&) const = default;
  };

 private:
  void Say(const std::string& line) const;

  std::string program_;
  Stamp read_;
  std::string folder_;  // empty: nowhere to keep it
  std::string path_;
  std::string unusable_;  // why nothing is saved this run
};

}  // namespace orv::host
