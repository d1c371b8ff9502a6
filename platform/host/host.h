#pragma once
// The component host: creates windows and user controls from their stored definitions, runs
// their handlers one at a time on one thread, stores and restores control properties, and
// supplies the members a control's code reads (its size, colour, drawing context, timers,
// shapes, the screen and the time of day). One type a header; this one includes them all.

#include "platform/host/application.h"
#include "platform/host/backend.h"
#include "platform/host/definition/definition.h"
#include "platform/host/event_sink.h"
#include "platform/host/form.h"
#include "platform/host/member.h"
#include "platform/host/project.h"
#include "platform/host/saved_definition.h"
#include "platform/host/definition/property_bag.h"
#include "platform/host/screen.h"
#include "platform/host/shape.h"
#include "platform/host/time_text.h"
#include "platform/host/timer.h"
#include "platform/host/user_control.h"
