#pragma once
// Writing a saved definition whole, as the platform does it: a temporary file beside the
// target, flushed to the disk, then moved over the target, so a crash leaves the old or the
// new. posix/save_file.cpp and win32/save_file.cpp; CMake picks one.

#include <string>
#include <string_view>

namespace orv::host {

// Raises model::Failure with one line naming `name`, the path, the step and the reason
// ("cannot save FormClocks to /x/Clocks.json: rename: Permission denied").
void SaveFileWhole(std::string_view name, const std::string& path, const std::string& text);

}  // namespace orv::host
