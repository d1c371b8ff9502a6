#pragma once
// The entry point of the SDL2 module (orvanta-sdl.so). Throws std::runtime_error when SDL2
// opens no display; `wayland` makes SDL2 go to Wayland even where DISPLAY is set.

#include "platform/host/backend.h"

extern "C" orv::host::Backend* orvanta_open_sdl_backend(const char* program, bool wayland);
using OrvantaOpenSdlBackend = decltype(&orvanta_open_sdl_backend);
