// Whether a window manager that has named itself on the root window already maps new windows. A
// manager names itself before its event loop runs, and a window mapped in between may never be
// mapped (SDL then waits for the map for good), so tests that start one wait for this as well.
// Includes Xlib: keep it out of files that use the Windows-style names.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <string>
#include <thread>

namespace PavoTest {

// Maps a probe window of its own, asking again every second, until the server reports it mapped
// or the deadline passes.
inline bool WindowManagerMapsNewWindows(const std::string& display, std::chrono::steady_clock::time_point deadline)
{
    Display* d = XOpenDisplay(display.empty() ? nullptr : display.c_str());
    if (!d)
        return false;
    const Window probe = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 10, 10, 0, 0, 0);
    XSelectInput(d, probe, StructureNotifyMask);
    bool mapped = false;
    while (!mapped && std::chrono::steady_clock::now() < deadline) {
        XMapWindow(d, probe);
        XFlush(d);
        const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (!mapped && std::chrono::steady_clock::now() < again) {
            while (!mapped && XPending(d)) {
                XEvent e;
                XNextEvent(d, &e);
                mapped = e.type == MapNotify;
            }
            if (!mapped)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!mapped) {
            XUnmapWindow(d, probe);
            XFlush(d);
        }
    }
    XDestroyWindow(d, probe);
    XCloseDisplay(d);
    return mapped;
}

} // namespace PavoTest
