#pragma once
// The control's Format: strftime's conversions that a clock face shows, over the fields of a
// zone's local time. Not part of the control's public headers.

#include <string>
#include <string_view>

#include "platform/host/zone_time.h"

namespace orv::lcd_detail {

// "" for a format the control can show; otherwise the first conversion it cannot.
std::string FormatProblem(std::string_view format);

// The format's text at that local time; a format with a problem gives what precedes it.
std::string FormatTime(std::string_view format, const host::LocalTime& t);

// Whether the text shows seconds; without them it changes only at whole minutes.
bool ShowsSeconds(std::string_view format);

}  // namespace orv::lcd_detail
