#pragma once
// PNG files of surfaces, through libpng: 8-bit RGB, no alpha.

#include <cstdio>
#include <optional>
#include <string>

#include "platform/raster/raster.h"

namespace orv::backends {

// Raises std::runtime_error naming the path when the file cannot be written.
void WritePng(const raster::Surface& surface, const std::string& path);
// The same into an open stream (stdout), named `name` in a failure; the stream stays open.
void WritePng(const raster::Surface& surface, std::FILE* file, const std::string& name);

// Raises std::runtime_error naming the path when the file cannot be read as a PNG.
raster::Surface ReadPng(const std::string& path);

}  // namespace orv::backends
