// Orvanta: hands the project to the host with FormOrvanta as the start-up window.

#include <cstdio>
#include <cstring>
#include <exception>

#include "app/FormOrvanta.h"
#include "app/version.h"
#ifdef _WIN32
#include "platform/backends/win32/win32_backend.h"
using PlatformBackend = orv::backends::Win32Backend;
#else
#include "platform/backends/sdl/sdl_backend.h"
using PlatformBackend = orv::backends::SdlBackend;
#endif
#include "platform/host/definition.h"

namespace {

constexpr char kUsage[] =
    "usage: orvanta [--help | --version]\n"
    "Shows the time of day as a liquid-crystal seven-segment clock in a small window.\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc > 2) {
    std::fprintf(stderr, "orvanta: too many arguments\n%s", kUsage);
    return 2;
  }
  if (argc == 2) {
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("%s %s\n", orv::version::kProductName, orv::version::kProductVersion);
      return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
      std::printf("%s", kUsage);
      return 0;
    }
    std::fprintf(stderr, "orvanta: unknown argument '%s'\n%s", argv[1], kUsage);
    return 2;
  }

  try {
    PlatformBackend backend;
    orv::host::Application app(backend, orv::ProjectOrvanta());
    try {
      app.LoadStartup();
    } catch (const orv::host::DefinitionError& e) {
      std::fprintf(stderr, "orvanta: %s\n", e.what());
      return 1;
    }
    return app.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "orvanta: cannot open a window: %s\n", e.what());
    return 1;
  }
}
