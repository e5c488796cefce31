/*
 * Answers three questions about an X display, each over its own short-lived connection: can a
 * client connect, has a window manager announced itself, and does it map new windows before a time
 * limit. The first two open a Display and close it again before returning. The third turns a count
 * of seconds into a steady-clock deadline and hands it to the map probe.
 */
#include "XProbe.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>

#include "tests/support/XMapProbe.h"

namespace ddtest {

bool XServerAnswers(const std::string& display)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    XCloseDisplay(d);
    return true;
}

bool XHasWindowManager(const std::string& display)
{
    Display* d = XOpenDisplay(display.c_str());
    if (!d)
        return false;
    // With only_if_exists set, the result is None when no client has ever interned the atom, so no
    // property read is tried and the answer stays false.
    const Atom check = XInternAtom(d, "_NET_SUPPORTING_WM_CHECK", True);
    bool found = false;
    if (check != None) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // Asks for one long item of type window. A window manager counts as present only when
        // exactly one window ID comes back.
        if (XGetWindowProperty(d, DefaultRootWindow(d), check, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success) {
            found = type == XA_WINDOW && count == 1;
            if (data)
                XFree(data);
        }
    }
    XCloseDisplay(d);
    return found;
}

bool XWindowManagerMapsWindows(const std::string& display, double seconds)
{
    // Converts fractional seconds, for example 2.5, into the steady clock's own tick type so the
    // result can be added to now().
    const auto wait = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(seconds));
    return PavoTest::WindowManagerMapsNewWindows(display, std::chrono::steady_clock::now() + wait);
}

} // namespace ddtest
