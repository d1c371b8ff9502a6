#pragma once
// The command line's choices made into the window's definition: the clock's properties on
// LCD1, the window's size from the clock's zoom and text, its place and whether it stays on
// top. What is not chosen stays as `saved` has it.

#include <string>

#include "app/command_line.h"
#include "platform/host/definition/definition.h"
#include "platform/host/screen.h"

namespace orv::app {

// `saved` is the saved window or the built-in one; `built_in` the built-in one, whose
// layout is the zoom-1 layout. Raises host::DefinitionError when `saved` has no clock LCD1.
host::FormDefinition ApplyChoices(host::FormDefinition saved, const Choices& choices,
                                  const host::FormDefinition& built_in, const host::Screen& screen);

// The time format the hour and seconds options make, given the format in effect ("" the
// locale's).
std::string TimeFormat(const Choices& choices, const std::string& in_effect);

}  // namespace orv::app
