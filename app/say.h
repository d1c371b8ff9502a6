#pragma once
// The program's messages, where its user sees them: standard output or standard error; the
// Windows program, a GUI program that may have neither, writes to them where they lead
// somewhere, else to the console it was started from, else shows a message box.

#include <string_view>

namespace orv::app {

enum class Stream { kOutput, kError };

// Writes `text` whole; false when it could not be written.
bool Say(Stream stream, std::string_view text);

}  // namespace orv::app
