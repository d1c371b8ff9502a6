#pragma once
// Seams for tests: make a host member fail, report a fractional inner size, fix the time text,
// see the properties marked since the last save. The library orv_host_testing; only tests
// link it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/user_control.h"
#include "platform/model/failure.h"

namespace orv::host::testing {

// The next `times` calls of the member fail with Failure(number). Members are named as the
// control's code reads them: "ScaleWidth", "ScaleHeight", "hDC", "BackColor", "Height",
// "Enabled", "Cls", "PropertyChanged", "RaiseEvent", "TimeText", "TwipsPerPixelY",
// "<Timer>.Enabled" (e.g. "TimerLCD.Enabled"), "<Shape>(<i>).<Member>" (e.g.
// "ShapeBorder(0).BorderStyle", "ShapeBorder(1).Width").
// With skip > 0 the first `skip` calls succeed and the failures follow.
void FailMember(const UserControl& control, std::string_view member, int times = 1,
                model::ErrorNumber number = model::ErrorNumber::kInvalidProcedureCall,
                int skip = 0);
void ResetFaults();

// ScaleWidth and ScaleHeight report these until the control is sized again (or reset).
void SetScaleSize(UserControl& control, float width, float height);
void ResetScaleSize(UserControl& control);

// TimeText gives this text instead of the clock's (nullopt: the clock again).
void SetTimeText(UserControl& control, std::optional<std::string> text);

// The properties PropertyChanged marked since the last save, each once, in order.
std::vector<std::string> ChangedProperties(const UserControl& control);
void ClearChangedProperties(const UserControl& control);

// Sizes the control as its container would, in twips; UserControl_Resize runs when the pixel
// size changes.
void Resize(UserControl& control, float width_twips, float height_twips);

}  // namespace orv::host::testing
