// Questions to an X server, kept apart from the Windows-style names the tests use (Xlib's macros
// would clash with them).
#pragma once

#include <string>

namespace ddtest {

// True once a client can connect to the display.
bool XServerAnswers(const std::string& display);
// True once a window manager has announced itself on the display's root window.
bool XHasWindowManager(const std::string& display);
// True once the window manager maps a new window (after announcing itself it may not yet).
bool XWindowManagerMapsWindows(const std::string& display, double seconds);

} // namespace ddtest
