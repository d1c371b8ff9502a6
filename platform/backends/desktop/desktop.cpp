#include "platform/backends/desktop/desktop.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <stdexcept>

#include "platform/backends/desktop/sdl_module.h"
#include "platform/backends/x11/x11_backend.h"

namespace orv::backends {
namespace {

[[maybe_unused]] bool Set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

#ifndef ORVANTA_DESKTOP_SDL_ONLY
// The module beside the program (the build tree), else where installing puts it: seen from
// the program's folder (an installed program, wherever the tree was moved), or where the
// package was configured to go (a program of its own, built against the installed package).
std::unique_ptr<host::Backend> OpenSdl(const std::string& program, bool wayland) {
  char exe[PATH_MAX] = {};
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string dir = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string(".");
  dir = dir.substr(0, dir.rfind('/') == std::string::npos ? 0 : dir.rfind('/'));
  void* module = nullptr;
  std::string why;
  for (const std::string& path : {dir + "/orvanta-sdl.so",
                                  dir + "/" ORVANTA_MODULE_DIR_FROM_BIN "/orvanta-sdl.so",
                                  std::string(ORVANTA_MODULE_DIR "/orvanta-sdl.so")}) {
    module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module != nullptr) break;
    if (why.empty()) why = dlerror();
  }
  if (module == nullptr) throw std::runtime_error("cannot load the SDL2 module: " + why);
  // Kept loaded: the backend's code is in it.
  const auto open = reinterpret_cast<OrvantaOpenSdlBackend>(dlsym(module, "orvanta_open_sdl_backend"));
  if (open == nullptr) throw std::runtime_error("the SDL2 module has no entry point");
  return std::unique_ptr<host::Backend>(open(program.c_str(), wayland));
}
#endif

}  // namespace

std::unique_ptr<host::Backend> OpenDesktopBackend(const ProgramIdentity& program) {
#ifdef ORVANTA_DESKTOP_SDL_ONLY
  return std::unique_ptr<host::Backend>(orvanta_open_sdl_backend(program.name.c_str(), false));
#else
  if (!Set("DISPLAY") && Set("WAYLAND_DISPLAY")) return OpenSdl(program.name, true);
  try {
    return std::make_unique<X11Backend>(program);
  } catch (const std::runtime_error&) {
    if (!Set("WAYLAND_DISPLAY")) throw;
  }
  // An X display is named but cannot be reached: SDL2 goes to Wayland directly.
  return OpenSdl(program.name, true);
#endif
}

}  // namespace orv::backends
