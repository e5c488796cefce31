// The desktop the program sees: its mode, the system metrics (with the one fixed set of frame
// metrics the window layer uses) and the system parameters.
//
// PAVO_DESKTOP=WxHxBPP@HZ sets the mode (bpp 15 is 16-bit 5-5-5, 16 is 5-6-5; 8, 24 and 32 are
// accepted too).  Unset, the desktop is the real display's at 32 bpp when there is a display, and
// 1024x768x32@60 headless.  A malformed value is refused with one stderr line naming it, and the
// default is used.  The real display mode is never changed.
#pragma once

#include "platform/win32/WinTypes.h"

struct PavoDesktopMode
{
    int width;
    int height;
    int bitsPerPixel; // 8, 15 (5-5-5), 16 (5-6-5), 24 or 32
    int refreshHz;
};
// The desktop mode, read once (the first call decides; later changes of PAVO_DESKTOP are ignored).
PavoDesktopMode PavoDesktop();
// Parses a PAVO_DESKTOP value; false when it is malformed.
bool PavoParseDesktop(const char* text, PavoDesktopMode* mode);

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXFIXEDFRAME = 7;
constexpr int SM_CYFIXEDFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXFULLSCREEN = 16;
constexpr int SM_CYFULLSCREEN = 17;
constexpr int SM_MOUSEPRESENT = 19;
constexpr int SM_SWAPBUTTON = 23;
constexpr int SM_CXMIN = 28;
constexpr int SM_CYMIN = 29;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;
constexpr int SM_CXSIZEFRAME = 32;
constexpr int SM_CYSIZEFRAME = 33;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_CMOUSEBUTTONS = 43;
constexpr int SM_CXEDGE = 45;
constexpr int SM_CYEDGE = 46;
constexpr int SM_CXMINIMIZED = 57;
constexpr int SM_CYMINIMIZED = 58;
constexpr int SM_CXMAXIMIZED = 61;
constexpr int SM_CYMAXIMIZED = 62;
constexpr int SM_MOUSEWHEELPRESENT = 75;
constexpr int SM_XVIRTUALSCREEN = 76;
constexpr int SM_YVIRTUALSCREEN = 77;
constexpr int SM_CXVIRTUALSCREEN = 78;
constexpr int SM_CYVIRTUALSCREEN = 79;
constexpr int SM_CMONITORS = 80;
constexpr int SM_TABLETPC = 86;
constexpr int SM_REMOTESESSION = 0x1000;
// An index the program never asks for answers 0, as documented, and is reported once as an
// "unexpected call".
int GetSystemMetrics(int index);

constexpr UINT SPI_GETSCREENSAVETIMEOUT = 0x000E;
constexpr UINT SPI_GETSCREENSAVEACTIVE = 0x0010;
constexpr UINT SPI_GETWORKAREA = 0x0030;
constexpr UINT SPI_SETSCREENSAVERRUNNING = 0x0061;
constexpr UINT SPI_GETSCREENSAVERRUNNING = 0x0072;
constexpr UINT SPIF_UPDATEINIFILE = 0x0001;
constexpr UINT SPIF_SENDCHANGE = 0x0002;
// SPI_GETWORKAREA: the whole desktop (there is no task bar).  The screen-saver queries answer from
// HKEY_CURRENT_USER "Control Panel\Desktop" of the registry stand-in ("ScreenSaveActive" "0"/"1",
// inactive when missing; "ScreenSaveTimeOut" in seconds, 600 when missing);
// SPI_SETSCREENSAVERRUNNING is recorded (and traced); SPI_GETSCREENSAVERRUNNING answers it, and is
// also on while the desktop's own saver runs: started once no input came for its timeout and the
// foreground window let WM_SYSCOMMAND SC_SCREENSAVE through to DefWindowProc, ended by input.
BOOL SystemParametersInfoA(UINT action, UINT uiParam, PVOID pvParam, UINT winIni);

// Display settings: the program never enumerates or changes modes, so these report an
// "unexpected call" and fail without touching the real desktop.
struct DEVMODEA
{
    BYTE dmDeviceName[32];
    WORD dmSpecVersion;
    WORD dmDriverVersion;
    WORD dmSize;
    WORD dmDriverExtra;
    DWORD dmFields;
    BYTE dmUnion[16];
    short dmColor;
    short dmDuplex;
    short dmYResolution;
    short dmTTOption;
    short dmCollate;
    BYTE dmFormName[32];
    WORD dmLogPixels;
    DWORD dmBitsPerPel;
    DWORD dmPelsWidth;
    DWORD dmPelsHeight;
    DWORD dmDisplayFlags;
    DWORD dmDisplayFrequency;
};
constexpr DWORD ENUM_CURRENT_SETTINGS = 0xFFFFFFFFu;
constexpr LONG DISP_CHANGE_SUCCESSFUL = 0;
constexpr LONG DISP_CHANGE_FAILED = -1;
BOOL EnumDisplaySettingsA(LPCSTR deviceName, DWORD modeNumber, DEVMODEA* mode);
LONG ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags);
