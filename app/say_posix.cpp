/*
 * Sends messages through C stdio.
 */
#include <cstdio>

#include "app/say.h"

namespace orv::app {

bool Say(Stream stream, std::string_view text) {
  std::FILE* to = stream == Stream::kOutput ? stdout : stderr;
  // The flush surfaces write errors that buffering would hide.
  return std::fwrite(text.data(), 1, text.size(), to) == text.size() && std::fflush(to) == 0;
}

}  // namespace orv::app
