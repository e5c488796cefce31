// Placeholder until the window layer answers for windows and the desktop: the headless default
// desktop, no minimised windows, no known client areas.
#include "platform/ddraw/WindowQueries.h"

namespace Pavo::DDraw {

DesktopMode Desktop()
{
    return DesktopMode{};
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

bool WindowIsIconic(HWND)
{
    return false;
}

bool WindowClientOnDesktop(HWND, RECT*)
{
    return false;
}

} // namespace Pavo::DDraw
