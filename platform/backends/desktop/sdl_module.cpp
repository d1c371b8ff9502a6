// The SDL2 backend as a module the desktop chooser loads only when it needs it: linking SDL2
// into the program would load its 50 libraries (audio, codecs, D-Bus) into every clock.

#include <SDL.h>

#include "platform/backends/desktop/sdl_module.h"
#include "platform/backends/sdl/sdl_backend.h"

extern "C" orv::host::Backend* orvanta_open_sdl_backend(const char* program, bool wayland) {
  if (wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
  return new orv::backends::SdlBackend(program);
}
