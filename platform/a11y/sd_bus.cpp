/*
 * Opens libsystemd at run time and fills the function table by name; the library stays mapped
 * while the table is shared.
 */
#include "platform/a11y/sd_bus.h"

#include <dlfcn.h>

namespace orv::a11y {

std::shared_ptr<const SdBus> LoadSdBus() {
  void* library = dlopen("libsystemd.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return nullptr;
  auto bus = std::shared_ptr<SdBus>(new SdBus, [](SdBus* b) {
    dlclose(b->library);  // unmapped again: a bridge that gave up costs nothing further
    delete b;
  });
  bus->library = library;
  // With one function missing, the table is dropped on return and its deleter unloads the library.
  bool found = true;
#define ORV_SD_BUS_FIND(name)                                             \
  bus->name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  found = found && bus->name != nullptr;
  ORV_SD_BUS_FUNCTIONS(ORV_SD_BUS_FIND)
#undef ORV_SD_BUS_FIND
  return found ? bus : nullptr;
}

}  // namespace orv::a11y
