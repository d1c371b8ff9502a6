// Stored definitions from arbitrary text: reading either kind gives a definition or one
// DefinitionError naming the source, on one line; whatever reads back writes out and reads
// back the same.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/definition/definition.h"

namespace {

using orv::host::DefinitionError;

// Aborting makes libFuzzer report the input as a crash and keep it. As the function never returns,
// callers go on as if the check had held.
[[noreturn]] void Finding(const char* what, const std::string& detail) {
  std::fprintf(stderr, "finding: %s: %s\n", what, detail.c_str());
  std::abort();
}

// The prefix is the source name "Fuzz" that LLVMFuzzerTestOneInput hands to both readers, so the
// two must change together. Searching backwards from position 0 matches only at the very start.
void CheckMessage(const DefinitionError& e) {
  const std::string message = e.what();
  if (message.rfind("Fuzz: ", 0) != 0) Finding("message does not name the source", message);
  if (message.find('\n') != std::string::npos) Finding("message is not one line", message);
  if (e.number() != orv::model::ErrorNumber::kBadDefinition) Finding("wrong error number", message);
}

// Only DefinitionError is caught. Any other exception leaves the target and ends the run, which is
// how an undeclared failure shows.
template <typename Read, typename Write>
void RoundTrip(std::string_view text, Read read, Write write) {
  try {
    const auto first = read(text);
    const std::string written = write(first);
    const auto second = read(written);
    if (!(second == first)) Finding("written definition reads back different", written);
    // Compares the two texts byte for byte, which also shows a difference the definitions' own
    // equality does not look at.
    if (write(second) != written) Finding("writing is not stable", written);
  } catch (const DefinitionError& e) {
    CheckMessage(e);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The same text goes through both readers, so one input exercises both kinds of definition.
  RoundTrip(
      text, [](std::string_view t) { return orv::host::ReadFormDefinition(t, "Fuzz"); },
      [](const orv::host::FormDefinition& d) { return orv::host::WriteFormDefinition(d); });
  RoundTrip(
      text, [](std::string_view t) { return orv::host::ReadUserControlDefinition(t, "Fuzz"); },
      [](const orv::host::UserControlDefinition& d) {
        return orv::host::WriteUserControlDefinition(d);
      });
  return 0;
}
