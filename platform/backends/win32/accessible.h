#pragma once
// The window's accessible object (IAccessible, oleacc) for screen readers and UI
// Automation's bridge: the client area, each control a child named by what it shows. Made on
// the first WM_GETOBJECT for the client; none before, so nothing of it costs anything while
// nobody asks. Internal to the backend.

#include <windows.h>

#include "platform/host/accessibility.h"

namespace orv::backends {

class AccessibleClient;

// The answer to WM_GETOBJECT (OBJID_CLIENT) for the window, its object made on first asking.
LRESULT AnswerAccessible(AccessibleClient*& object, host::AccessibleHost& host,
                         host::WindowId window, HWND hwnd, WPARAM flags);
// Told on the window's closing: the object answers no more, whoever still holds it.
void ReleaseAccessible(AccessibleClient*& object);

}  // namespace orv::backends
