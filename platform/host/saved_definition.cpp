// Reading, setting aside and saving a window kept between runs; the platform's file calls are
// saved_definition_io.h's.

#include "platform/host/saved_definition.h"

#include <cstdio>
#include <exception>

#include "platform/host/saved_definition_io.h"

namespace orv::host {

SavedDefinition SavedDefinition::InUserConfig(std::string program, std::string_view folder,
                                              std::string_view file) {
  SavedDefinition saved;
  saved.program_ = std::move(program);
  // The reason for having no folder lands straight in unusable_; folder_ and path_ then stay
  // empty, so Read finds nothing and Save stops at that reason.
  const std::string base = saved_io::ConfigFolder(saved.unusable_);
  if (base.empty()) return saved;
  saved.folder_ = base + saved_io::kSeparator + std::string(folder);
  saved.path_ = saved.folder_ + saved_io::kSeparator + std::string(file);
  return saved;
}

void SavedDefinition::Say(const std::string& line) const {
  std::fprintf(stderr, "%s: %s\n", program_.c_str(), line.c_str());
}

std::optional<std::string> SavedDefinition::Read() {
  if (path_.empty()) return std::nullopt;
  std::string text;
  saved_io::Found found = saved_io::Found::kUnusable;
  // Fills read_ as well, the stamp Save holds the file against later.
  const std::string error = saved_io::ReadWhole(path_, text, read_, found);
  switch (found) {
    case saved_io::Found::kText: return text;
    case saved_io::Found::kNone: return std::nullopt;
    case saved_io::Found::kNotNow:
      // Nothing wrong with the file: it stays, and is not saved over this time.
      unusable_ = path_ + " could not be read";
      Say(path_ + " cannot be read now (" + error + "); it is kept as it is");
      return std::nullopt;
    case saved_io::Found::kUnusable: break;
  }
  SetAside(error);
  return std::nullopt;
}

void SavedDefinition::SetAside(const std::string& error) {
  std::string aside = path_ + ".damaged";
  std::string why;
  // The first try is for .damaged itself; each name found taken moves on to the next, so try 2 is
  // .damaged-1 and try 1000, the last, is .damaged-999.
  for (int n = 1; n <= 1000; ++n) {
    bool exists = false;
    why = saved_io::RenameNoReplace(path_, aside, exists);
    if (why.empty()) {
      // The file read is no longer at path_, so Save must not compare against its stamp.
      read_ = {};
      Say(path_ + " could not be read and is set aside as " + aside + ": " + error);
      return;
    }
    // It failed for another reason than a taken name, which a different number would not cure.
    if (!exists) break;
    aside = path_ + ".damaged-" + std::to_string(n);
  }
  // A non-empty unusable_ is what makes Save refuse, which keeps the file from being overwritten.
  unusable_ = path_ + " could not be read nor set aside";
  Say(path_ + " could not be read: " + error + "; it cannot be set aside (" + why +
      ") and is kept as it is");
}

void SavedDefinition::Save(Application& app, Form& form, Application::Placement placement) {
  if (!unusable_.empty()) {
    Say("the window is not saved: " + unusable_);
    return;
  }
  if (const std::string error = saved_io::MakeFolders(folder_); !error.empty()) {
    Say("cannot save " + form.Name() + ": cannot make the folder " + folder_ + ": " + error);
    return;
  }
  bool changed = false;
  try {
    // Has to cover both the stamp and the write: taken later, another program's save could fall
    // between them unnoticed. The end of the try block lets it go.
    const saved_io::FolderLock lock(folder_);
    // Gone since it was read: nothing to drop.
    const std::optional<Stamp> now = saved_io::StampNow(path_);
    changed = now && *now != read_;
    app.SaveToFile(form, path_, placement);
  } catch (const std::exception& e) {
    Say(e.what());
    return;
  }
  // A failed write has returned above, so this line speaks only of a replacement that took place.
  if (changed) {
    Say(path_ + " was changed by another program since this window read it; that change is "
        "replaced by this window, closed last");
  }
}

}  // namespace orv::host
