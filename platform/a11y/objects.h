#pragma once
// The objects AT-SPI clients read: the application at the root, a frame a window, a label
// each control; their paths, and the answers to the Accessible, Application, Component,
// Text and Action interfaces' calls and properties. The objects are made afresh from what
// the host says at each call, so nothing here goes stale.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/a11y/sd_bus.h"
#include "platform/host/accessibility.h"

namespace orv::a11y {

inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* kObjectsPrefix = "/org/a11y/atspi/accessible";
inline constexpr const char* kCachePath = "/org/a11y/atspi/cache";

std::string WindowPath(host::WindowId window);
std::string ControlPath(host::WindowId window, std::size_t control);

// What an answer needs besides the call: the host's windows now, who we are on the bus,
// the registry's desktop above the application, and where a window is on screen.
struct Answering {
  const SdBus& sd;
  host::AccessibleHost& host;
  host::Backend& backend;
  const std::string& application_name;
  const std::string& unique_name;
  const std::string& desktop_bus;  // empty before the registry answered the embedding
  const std::string& desktop_path;
};

// Answers a method call on one of our objects: 1 when answered, 0 when it is none of ours
// (sd-bus then answers with the standard error), negative on a failure to send.
int Answer(const Answering& a, sd_bus_message* call);
// The cache clients ask for first: empty, so they ask each object, which is always current.
int AnswerCache(const SdBus& sd, sd_bus_message* call);

}  // namespace orv::a11y
