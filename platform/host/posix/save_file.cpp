// Saving a window's definition with each control's properties as the control writes them.

#ifndef _WIN32
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/application.h"
#include "platform/host/control_site.h"
#include "platform/host/form_site.h"
#include "platform/model/failure.h"
#include "platform/model/numeric.h"

namespace orv::host {

using model::ErrorNumber;
using model::Failure;

FormDefinition Application::Save(Form& form) {
  FormDefinition def = form.site()->definition;
  for (std::size_t i = 0; i < form.site()->controls.size() && i < def.controls.size(); ++i) {
    UserControl& c = *form.site()->controls[i];
    ControlSite& s = *c.site();
    ControlPlacement& p = def.controls[i];
    p.width = model::Round32(s.width_twips);
    p.height = model::Round32(s.height_twips);
    // The host's own entries: the extent in hundredths of a millimetre.
    PropertyBag bag;
    bag.WriteProperty("_extentx", model::Value::Int32(model::Round32(s.width_twips * 2540.0 / 1440.0)),
                      model::Value());
    bag.WriteProperty("_extenty", model::Value::Int32(model::Round32(s.height_twips * 2540.0 / 1440.0)),
                      model::Value());
    RunHandler(c, "UserControl_WriteProperties", [&] { c.UserControl_WriteProperties(bag); });
    p.properties = bag.entries();
    s.changed_properties.clear();
  }
  return def;
}

#ifndef _WIN32  // save_win32.cpp: the platform's replacing move
void Application::SaveToFile(Form& form, const std::string& path) {
  const std::string text = WriteFormDefinition(Save(form));
  auto fail = [&](const char* what) {
    throw Failure(ErrorNumber::kPathFileAccess,
                  "cannot save " + form.Name() + " to " + path + ": " + what + ": " +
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

#endif

}  // namespace orv::host
