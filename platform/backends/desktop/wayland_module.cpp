#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/backends/desktop/choice.h"
#include "platform/backends/desktop/desktop.h"
#include "platform/backends/wayland/module.h"

// ORVANTA_WAYLAND_MODULE: the module's path from the program's folder, the same installed and
// in the build tree (app/CMakeLists.txt).

namespace orv::backends {
namespace {

[[noreturn]] void CannotLoad(const std::string& path, const char* error) {
  // dlerror() mostly begins with the file's name; the line names it once.
  std::string why = error != nullptr ? error : "unknown error";
  if (why.rfind(path + ": ", 0) == 0) why.erase(0, path.size() + 2);
  throw std::runtime_error("cannot load the Wayland backend " + path + ": " + why);
}

// Beside the program as it lies on disk (links followed), never where an environment says.
std::string ModulePath() {
  char program[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", program, sizeof program);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof program) {
    throw std::runtime_error(std::string("cannot load the Wayland backend: /proc/self/exe: ") +
                             (n < 0 ? std::strerror(errno) : "the program's path is too long"));
  }
  // The link is resolved, so each "../" is the folder above.
  std::string path(program, static_cast<std::size_t>(n));
  path.erase(path.rfind('/') + 1);
  std::string_view module = ORVANTA_WAYLAND_MODULE;
  for (; module.starts_with("../"); module.remove_prefix(3)) {
    if (path.size() > 1) path.erase(path.rfind('/', path.size() - 2) + 1);
  }
  return path.append(module);
}

std::unique_ptr<host::Backend> OpenWaylandModule(const ProgramIdentity& program) {
  const std::string path = ModulePath();
  // Never closed: the backend's code runs as long as the process does. RTLD_NOW: a symbol the
  // module lacks fails here, in one line, not in the middle of a run.
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) CannotLoad(path, dlerror());
  const auto open =
      reinterpret_cast<decltype(&orvanta_open_wayland)>(dlsym(module, kWaylandModuleEntry));
  if (open == nullptr) CannotLoad(path, dlerror());
  return std::unique_ptr<host::Backend>(open(program));
}

}  // namespace

// The Wayland backend loaded only when it is chosen.
std::unique_ptr<host::Backend> OpenDesktopBackend(const ProgramIdentity& program) {
  return ChooseDesktopBackend(program, OpenWaylandModule);
}

}  // namespace orv::backends
