/*
 * Supplies the desktop's size and a fixed set of frame metrics to the Win32 metric and parameter
 * calls. PavoDesktop reads the desktop mode once per process. It comes from PAVO_DESKTOP when that
 * parses as WxHxBPP@HZ, else from SDL's first display, else from a headless 1024x768x32@60.
 * GetSystemMetrics, SystemParametersInfoA and FrameOf answer from that mode and the constants
 * below. Screen saver settings are read from the registry, and unknown requests are reported
 * through PavoUnexpectedCall.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string>

#include <SDL2/SDL.h>

#include "platform/win32/SdlVideo.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinDesktop.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinInput.h"
#include "platform/win32/WinTime.h"
#include "platform/win32/WinMessageBox.h"
#include "platform/win32/WinRegistry.h"
#include "platform/win32/WinWindow.h"

namespace {

// The one fixed set of frame metrics (the classic look: thin borders, a 19-pixel caption).
constexpr int kBorder = 1;     // SM_CXBORDER
constexpr int kFixedFrame = 3; // SM_CXFIXEDFRAME: border plus dialog frame
constexpr int kSizeFrame = 4;  // SM_CXSIZEFRAME
constexpr int kCaption = 19;   // SM_CYCAPTION
constexpr int kMenu = 19;      // SM_CYMENU
constexpr int kEdge = 2;       // SM_CXEDGE

// The fields are, in order, width, height, bits per pixel and refresh rate, as PavoParseDesktop
// fills them.
constexpr PavoDesktopMode kHeadlessDesktop = {1024, 768, 32, 60};

// Set only by SPI_SETSCREENSAVERRUNNING; SPI_GETSCREENSAVERRUNNING also reports the desktop
// saver's own flag.
std::mutex g_screenSaverMutex;
bool g_screenSaverRunning = false;

// Reads decimal digits and leaves p on the first non-digit, so "768x32" gives 768 with p on 'x'.
// It returns -1 when p starts on a non-digit or the value passes 100000; checking after each digit
// keeps the long far from overflow.
int ParseNumber(const char*& p)
{
    if (*p < '0' || *p > '9')
        return -1;
    long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > 100000)
            return -1;
        ++p;
    }
    return static_cast<int>(value);
}

PavoDesktopMode RealDesktop()
{
    PavoDesktopMode mode = kHeadlessDesktop;
    // Headless runs, SDL video that fails to start and the absence of real windows all keep the
    // headless mode. The checks run in order, so EnsureVideo is skipped when headless.
    if (PavoIsHeadless() || !Pavo::Platform::Sdl::EnsureVideo() || !Pavo::Platform::Sdl::HasRealWindows())
        return mode;
    SDL_DisplayMode real;
    if (SDL_GetDesktopDisplayMode(0, &real) == 0 && real.w > 0 && real.h > 0) {
        mode.width = real.w;
        mode.height = real.h;
        mode.refreshHz = real.refresh_rate > 0 ? real.refresh_rate : 60;
    }
    return mode;
}

PavoDesktopMode ReadDesktop()
{
    const char* value = std::getenv("PAVO_DESKTOP");
    if (value && *value) {
        PavoDesktopMode mode;
        if (PavoParseDesktop(value, &mode))
            return mode;
        // A set but malformed value falls back to the real desktop and says so on stderr; an empty
        // value counts as unset.
        PavoDesktopMode fallback = RealDesktop();
        std::fprintf(stderr, "PAVO_DESKTOP: malformed value \"%s\" (expected WxHxBPP@HZ); using %dx%dx%d@%d\n",
                     value, fallback.width, fallback.height, fallback.bitsPerPixel, fallback.refreshHz);
        return fallback;
    }
    return RealDesktop();
}

// A string value of HKEY_CURRENT_USER\Control Panel\Desktop, or fallback when missing.
std::string DesktopSetting(const char* name, const char* fallback)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return fallback;
    char buffer[64] = {};
    // One byte is held back so the zeroed buffer still ends in a terminator when the stored string
    // has none.
    DWORD size = sizeof buffer - 1;
    DWORD type = 0;
    LSTATUS status = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return fallback;
    // A DWORD value is turned into decimal text, so callers can atoi a setting stored either as a
    // string or as a number.
    if (type == REG_DWORD && size == 4) {
        DWORD number;
        std::memcpy(&number, buffer, 4);
        return std::to_string(number);
    }
    return std::string(buffer, strnlen(buffer, size));
}

} // namespace

namespace Pavo::Platform::User {

// Each side takes the thickest of sizing frame, dialog frame and thin border, then adds the edge
// styles; the caption and menu bar go on top. Example: WS_OVERLAPPEDWINDOW has WS_THICKFRAME and
// WS_CAPTION, so each side is 4 and the top is 4 + 19 = 23, or 42 with a menu.
RECT FrameOf(DWORD style, DWORD exStyle, bool menu)
{
    int side = 0;
    if (style & WS_THICKFRAME)
        side = kSizeFrame;
    else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        side = kFixedFrame;
    else if (style & WS_BORDER)
        side = kBorder;
    if (exStyle & WS_EX_CLIENTEDGE)
        side += kEdge;
    if (exStyle & WS_EX_STATICEDGE)
        side += kBorder;
    RECT frame = {side, side, side, side};
    // WS_CAPTION is the two bits WS_BORDER and WS_DLGFRAME together. Both must be set for a
    // caption; either one alone only chooses the frame above.
    if ((style & WS_CAPTION) == WS_CAPTION)
        frame.top += kCaption;
    if (menu)
        frame.top += kMenu;
    return frame;
}

} // namespace Pavo::Platform::User

// Accepts exactly WxHxBPP@HZ, for example "1024x768x32@60". Width and height go up to 16384, the
// rate up to 1000, the depth must be 8, 15, 16, 24 or 32, and nothing may follow the rate. A null
// mode only validates.
bool PavoParseDesktop(const char* text, PavoDesktopMode* mode)
{
    if (!text)
        return false;
    const char* p = text;
    int w = ParseNumber(p);
    if (w <= 0 || *p++ != 'x')
        return false;
    int h = ParseNumber(p);
    if (h <= 0 || *p++ != 'x')
        return false;
    int bpp = ParseNumber(p);
    if (bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
    if (*p++ != '@')
        return false;
    int hz = ParseNumber(p);
    if (hz <= 0 || *p != '\0' || w > 16384 || h > 16384 || hz > 1000)
        return false;
    if (mode)
        *mode = PavoDesktopMode{w, h, bpp, hz};
    return true;
}

// Read once, on first use, through the static's thread-safe initialization; later changes to
// PAVO_DESKTOP are not seen.
PavoDesktopMode PavoDesktop()
{
    static const PavoDesktopMode mode = ReadDesktop();
    return mode;
}

int GetSystemMetrics(int index)
{
    const PavoDesktopMode d = PavoDesktop();
    switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN: // the client width of a maximised window: the work area is the desktop
    case SM_CXVIRTUALSCREEN:
        return d.width;
    case SM_CYSCREEN:
    case SM_CYVIRTUALSCREEN:
        return d.height;
    case SM_CYFULLSCREEN:
        // The full-screen client height leaves room for one caption: 768 - 19 = 749 on the
        // headless desktop.
        return d.height - kCaption;
    case SM_XVIRTUALSCREEN:
    case SM_YVIRTUALSCREEN:
    case SM_TABLETPC:
    case SM_SWAPBUTTON:
    case SM_REMOTESESSION:
        return 0;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
        return 17;
    case SM_CYCAPTION:
        return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return kBorder;
    case SM_CXFIXEDFRAME:
    case SM_CYFIXEDFRAME:
        return kFixedFrame;
    case SM_CXSIZEFRAME:
    case SM_CYSIZEFRAME:
        return kSizeFrame;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return kEdge;
    case SM_CYMENU:
        return kMenu;
    case SM_CXSIZE:
    case SM_CYSIZE:
        return kCaption - 1;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXMIN:
        return 112;
    case SM_CYMIN:
        return kCaption + 2 * kSizeFrame;
    case SM_CXMINIMIZED:
        return 160;
    case SM_CYMINIMIZED:
        return kCaption + 2 * kFixedFrame;
    case SM_CXMAXIMIZED:
        // A maximized window's frame lies one sizing frame beyond each screen edge, for example
        // 1024 + 2 * 4 = 1032.
        return d.width + 2 * kSizeFrame;
    case SM_CYMAXIMIZED:
        return d.height + 2 * kSizeFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    case SM_MOUSEPRESENT:
    case SM_MOUSEWHEELPRESENT:
    case SM_CMONITORS:
        return 1;
    case SM_CMOUSEBUTTONS:
        return 3;
    // Each unknown index is reported only once, and its own mutex guards the set of indices
    // already seen.
    default: {
        static std::mutex reportedMutex;
        static std::set<int> reported;
        std::lock_guard<std::mutex> lock(reportedMutex);
        if (reported.insert(index).second)
            PavoUnexpectedCall(("GetSystemMetrics(" + std::to_string(index) + ")").c_str());
        return 0;
    }
    }
}

BOOL SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT)
{
    switch (action) {
    // A getter given a null pvParam breaks out of the switch and fails with
    // ERROR_INVALID_PARAMETER.
    case SPI_GETWORKAREA: {
        if (!pvParam)
            break;
        const PavoDesktopMode d = PavoDesktop();
        *static_cast<RECT*>(pvParam) = RECT{0, 0, d.width, d.height};
        return TRUE;
    }
    case SPI_GETSCREENSAVEACTIVE:
        if (!pvParam)
            break;
        *static_cast<BOOL*>(pvParam) = std::atoi(DesktopSetting("ScreenSaveActive", "0").c_str()) != 0;
        return TRUE;
    case SPI_GETSCREENSAVETIMEOUT:
        if (!pvParam)
            break;
        *static_cast<int*>(pvParam) = std::atoi(DesktopSetting("ScreenSaveTimeOut", "600").c_str());
        return TRUE;
    case SPI_GETSCREENSAVERRUNNING: {
        if (!pvParam)
            break;
        bool running;
        {
            std::lock_guard<std::mutex> lock(g_screenSaverMutex);
            running = g_screenSaverRunning;
        }
        *static_cast<BOOL*>(pvParam) = running || Pavo::Platform::User::DesktopSaverRunning();
        return TRUE;
    }
    // The previous state goes to pvParam only when one is given, and this action always returns
    // TRUE.
    case SPI_SETSCREENSAVERRUNNING: {
        bool previous;
        {
            std::lock_guard<std::mutex> lock(g_screenSaverMutex);
            previous = g_screenSaverRunning;
            g_screenSaverRunning = uiParam != 0;
        }
        if (pvParam)
            *static_cast<BOOL*>(pvParam) = previous;
        PavoTrace(std::string("screen saver running ") + (uiParam ? "on" : "off"));
        return TRUE;
    }
    default:
        // An unknown action is reported on every call and fails without setting a last error.
        PavoUnexpectedCall(("SystemParametersInfoA(" + std::to_string(action) + ")").c_str());
        return FALSE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

BOOL EnumDisplaySettingsA(LPCSTR, DWORD, DEVMODEA*)
{
    PavoUnexpectedCall("EnumDisplaySettingsA");
    return FALSE;
}

LONG ChangeDisplaySettingsA(DEVMODEA*, DWORD)
{
    PavoUnexpectedCall("ChangeDisplaySettingsA");
    return DISP_CHANGE_FAILED;
}
