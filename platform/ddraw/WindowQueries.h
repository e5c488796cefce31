// What the display stand-in asks of the window layer: the desktop, whether a window is minimised,
// and where a window's client area lies on the desktop.  Internal to platform/ddraw.
#pragma once

#include "platform/ddraw/PixelFormat.h"
#include "platform/win32/WinTypes.h"

namespace Pavo::DDraw {

struct DesktopMode
{
    int width = 1024;
    int height = 768;
    int bitsPerPixel = 32; // 16 (5-6-5 or 5-5-5), 24 or 32
    bool rgb555 = false;   // a 16-bit desktop with 5-5-5 masks
    int refresh = 60;
};

DesktopMode Desktop();
// The desktop's layout; false for a depth no surface can have (24 bits, or anything but 16 and 32).
bool DesktopFormat(const DesktopMode& desktop, PixelFormat* format);
bool WindowIsIconic(HWND hwnd);
// The client area of a window in desktop coordinates; false for an unknown window.
bool WindowClientOnDesktop(HWND hwnd, RECT* rect);

} // namespace Pavo::DDraw
