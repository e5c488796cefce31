// Running as a screen saver ("-screensaver"): a filter in front of the window procedure that
// ends the run on the first real sign of the user; and, in a window, the idle check that stops
// updating and drawing shortly before the desktop's own screen saver is due, so it can start.
#include "framework/app/PavoAppBase.h"

#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <algorithm>

namespace Pavo {

namespace {

// A fourth mouse move ends the screen saver; a nudged mouse or a shaking table does not.
constexpr int32_t kMovesToEnd = 4;
constexpr DWORD kMonitorPowerGraceMs = 1000;
constexpr DWORD kSaverSettingsEveryMs = 10000;

using VerifyPasswordFn = BOOL (*)(HWND);

int32_t TimeDiff(DWORD later, DWORD earlier)
{
    return static_cast<int32_t>(later - earlier);
}

bool IsDeactivation(UINT message, WPARAM wParam)
{
    return (message == WM_ACTIVATE || message == WM_ACTIVATEAPP || message == WM_NCACTIVATE) && LOWORD(wParam) == 0;
}

// The password option of the old consumer Windows line, where the saver asks for it itself.
FARPROC LoadPasswordCheck()
{
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version) || version.dwPlatformId != VER_PLATFORM_WIN32_WINDOWS)
        return nullptr;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return nullptr;
    uint8_t value[4] = {};
    DWORD type = REG_NONE;
    DWORD length = sizeof value;
    bool usePassword = RegQueryValueExA(key, "ScreenSaveUsePassword", nullptr, &type, value, &length) ==
                           ERROR_SUCCESS &&
                       length == 4 && (value[0] | value[1] | value[2] | value[3]) != 0;
    RegCloseKey(key);
    if (!usePassword)
        return nullptr;
    HMODULE module = LoadLibraryA("PASSWORD.CPL");
    FARPROC check = module ? GetProcAddress(module, "VerifyScreenSavePwd") : nullptr;
    if (check)
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 1, nullptr, 0);
    return check;
}

} // namespace

bool PavoAppBase::ScreenSaverFilter(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (mSaverFinished || mSaverBusy)
        return false;
    // The main window's user data is set after its creation, so WM_CREATE may come unseen; the
    // first message seen stands in for it.
    if (!mSaverCreated) {
        mSaverCreated = true;
        GetCursorPos(&mSaverReference);
        mSaverPasswordCheck = LoadPasswordCheck();
    }
    bool end = false;
    switch (message) {
    case WM_CREATE:
        return false;
    case WM_SYSCOMMAND: {
        WPARAM command = wParam & 0xFFF0;
        if (command == SC_NEXTWINDOW || command == SC_PREVWINDOW || command == SC_CLOSE || command == SC_SCREENSAVE) {
            result = 0;
            return true;
        }
        return false;
    }
    case WM_MOUSEMOVE: {
        POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &at);
        if (at.x != mSaverReference.x || at.y != mSaverReference.y) {
            ++mSaverMoves;
            mSaverReference = at;
        }
        if (mSaverMoves >= kMovesToEnd) {
            end = true;
            break;
        }
        result = 0;
        return true;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_CLOSE:
        end = true;
        break;
    default:
        end = IsDeactivation(message, wParam);
        break;
    }
    if (!end || window != mHWnd)
        return false;

    bool ignorable = message == WM_MOUSEMOVE || message == WM_CLOSE || message == WM_ACTIVATE ||
                     message == WM_ACTIVATEAPP || message == WM_NCACTIVATE;
    // Turning the monitor off and on again sends these; they are not the user.
    if (ignorable && mMonitorPowerRequested && TimeDiff(GetTickCount(), mMonitorPowerTime) < int32_t(kMonitorPowerGraceMs))
        return false;

    if (mSaverPasswordCheck && mInitialized) {
        if (mDDInterface && mDDInterface->mDD) {
            mDDInterface->mDD->FlipToGDISurface();
            mSystemBoxShowing = true;
        }
        mSaverBusy = true;
        bool accepted = reinterpret_cast<VerifyPasswordFn>(mSaverPasswordCheck)(window) != FALSE;
        mSaverBusy = false;
        mSystemBoxShowing = false;
        ResetFrameTiming();
        if (!accepted) {
            GetCursorPos(&mSaverReference);
            mSaverMoves = 0;
            return false;
        }
        SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, 0, nullptr, 0);
        mSaverPasswordCheck = nullptr;
    }
    mSaverFinished = true;
    PostMessageW(window, WM_CLOSE, 0, 0);
    return false;
}

void PavoAppBase::IdleScreenSaverCheck(DWORD now)
{
    if (mScreenSaverMode || !mIsWindowed)
        return;
    if (!mSaverSettingsRead || TimeDiff(now, mLastSaverSettingsRead) > int32_t(kSaverSettingsEveryMs)) {
        mSaverSettingsRead = true;
        mLastSaverSettingsRead = now;
        int timeout = 0;
        BOOL active = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVETIMEOUT, 0, &timeout, 0);
        SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
        mSaverIdleLimit = static_cast<DWORD>(std::max(timeout - 2, 1)) * 1000;
        mSystemSaverEnabled = active != FALSE;
        if (!mSystemSaverEnabled)
            mDisplayIdle = false;
    }
    if (mGetLastInputInfo) {
        LASTINPUTINFO info{};
        info.cbSize = sizeof info;
        if (reinterpret_cast<BOOL (*)(PLASTINPUTINFO)>(mGetLastInputInfo)(&info))
            mLastInputTime = TimeDiff(info.dwTime, now) < 0 ? info.dwTime : now;
    }
    if (!mSystemSaverEnabled)
        return;
    if (mDisplayIdle) {
        BOOL running = FALSE;
        SystemParametersInfoA(SPI_GETSCREENSAVERRUNNING, 0, &running, 0);
        if (!running) {
            mDisplayIdle = false;
            if (mWidgetManager)
                mWidgetManager->InvalidateAll();
        }
    } else if (TimeDiff(now, mLastInputTime) > static_cast<int32_t>(mSaverIdleLimit)) {
        mDisplayIdle = true;
    }
}

} // namespace Pavo
