#pragma once
// The AT-SPI 2 bridge on Linux: the application, its windows and their controls served on
// the desktop's accessibility bus over sd-bus, on the loop's thread, through the host's seam
// (platform/host/accessibility.h).

#include <memory>
#include <string>

#include "platform/host/accessibility.h"

namespace orv::a11y {

// Opens the bridge where the desktop says assistive technology runs: AT_SPI_BUS_ADDRESS, or
// the address the window system publishes (`published`: X11's AT_SPI_BUS on the root
// window), else the session bus's org.a11y.Status IsEnabled, asked without waiting. None,
// with nothing loaded, when no bus is known at all; a bridge that finds accessibility off or
// its bus gone unloads sd-bus again and waits for nothing.
std::unique_ptr<host::AccessibilityBridge> OpenAtSpi(host::AccessibleHost& host,
                                                     host::Backend& backend,
                                                     std::string application_name,
                                                     std::string published);

}  // namespace orv::a11y
