// Window and screen device contexts, their capabilities, and painting.  A window DC has no pixels
// of its own (the display stand-in presents through SDL); the GDI text calls draw through DCs over
// pixels (WinSurfaceDC.h).  Every HDC is one object (DeviceContext.h).
#pragma once

#include "platform/win32/WinTypes.h"

// A DC for the window's client area, or for the screen when hwnd is null.  Released with ReleaseDC.
HDC GetDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int COLORRES = 108;
constexpr int VREFRESH = 116;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;
constexpr int DT_RASDISPLAY = 1;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_STRETCHBLT = 0x0800;
// Screen and window DCs answer from the desktop (WinDesktop.h): BITSPIXEL 16 for 5-5-5 and 5-6-5
// desktops, HORZRES and VERTRES its size, VREFRESH its refresh rate, LOGPIXELSX/Y 96 unless set by
// PavoSetLogPixelsY.  A DC over pixels answers BITSPIXEL from its pixels and the rest the same.
int GetDeviceCaps(HDC dc, int index);
// Test control: the dots per inch that LOGPIXELSX and LOGPIXELSY answer (96 by default; 0 or less
// restores it).
void PavoSetLogPixelsY(int dotsPerInch);

struct PAINTSTRUCT
{
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;
// Takes the window's invalid area (rcPaint, client coordinates) and validates it; sends
// WM_ERASEBKGND first when the area was invalidated with erase.  EndPaint releases the DC.
HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
