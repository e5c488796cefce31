/*
 * Turns the platform's desktop report into the display layer's terms and answers window questions
 * through the Win32 calls. A 15-bit desktop is reported as 16 bits with rgb555 set, so
 * DesktopFormat can choose the 5-5-5 masks over 5-6-5.
 */
#include "platform/ddraw/WindowQueries.h"

#include "platform/win32/WinDesktop.h"
#include "platform/win32/WinWindow.h"

namespace Pavo::DDraw {

DesktopMode Desktop()
{
    const PavoDesktopMode m = PavoDesktop();
    DesktopMode d;
    d.width = m.width;
    d.height = m.height;
    // For example, a 15-bit desktop gives bitsPerPixel 16 with rgb555 true; 16, 24 and 32 pass
    // through with rgb555 false.
    d.bitsPerPixel = m.bitsPerPixel == 15 ? 16 : m.bitsPerPixel;
    d.rgb555 = m.bitsPerPixel == 15;
    d.refresh = m.refreshHz;
    return d;
}

bool DesktopFormat(const DesktopMode& desktop, PixelFormat* format)
{
    switch (desktop.bitsPerPixel) {
    case 16:
        *format = desktop.rgb555 ? Format555() : Format565();
        return true;
    case 32:
        *format = FormatX8888();
        return true;
    default:
        return false;
    }
}

bool WindowIsIconic(HWND hwnd)
{
    return hwnd && IsIconic(hwnd);
}

bool WindowClientOnDesktop(HWND hwnd, RECT* rect)
{
    RECT client;
    POINT origin = {0, 0};
    // The client origin mapped to the screen is the top-left corner, and the size comes from the
    // client rect: origin (100,50) with a 640x480 client gives {100,50,740,530}.
    if (!hwnd || !IsWindow(hwnd) || !GetClientRect(hwnd, &client) || !ClientToScreen(hwnd, &origin))
        return false;
    *rect = {origin.x, origin.y, origin.x + client.right - client.left, origin.y + client.bottom - client.top};
    return true;
}

} // namespace Pavo::DDraw
