// The desktop's own screen saver, as the stand-in plays it: once no input came for the timeout of
// HKEY_CURRENT_USER "Control Panel\Desktop" (with "ScreenSaveActive" on), the foreground window
// is asked with WM_SYSCOMMAND SC_SCREENSAVE; when it lets the request through to DefWindowProc the
// saver starts (SDL lets the real desktop's saver and blanking run meanwhile), and the next input
// ends it. A window that swallows the request keeps the saver off until the next input.
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>

#include <SDL2/SDL.h>

#include "platform/win32/SdlVideo.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinDesktop.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinInput.h"
#include "platform/win32/WinMessages.h"
#include "platform/win32/WinRegistry.h"
#include "platform/win32/WinTime.h"
#include "platform/win32/WinWindow.h"

namespace {

std::mutex g_mutex;
bool g_running = false;
// The last input time for which the foreground window was already asked.
DWORD g_askedForInput = 0;
bool g_asked = false;
// The settings are read at most once a second of clock time, not at every pump.
DWORD g_settingsReadAt = 0;
bool g_settingsRead = false;
bool g_active = false;
long long g_timeoutMs = 0;

std::string Setting(const char* name, const char* fallback)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Control Panel\\Desktop", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return fallback;
    char text[64] = {};
    DWORD type = 0;
    DWORD length = sizeof text - 1;
    LONG result = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &length);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == REG_SZ ? std::string(text) : std::string(fallback);
}

void SetRunning(bool running)
{
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (g_running == running)
            return;
        g_running = running;
    }
    if (Pavo::Platform::Sdl::EnsureVideo()) {
        if (running)
            SDL_EnableScreenSaver();
        else
            SDL_DisableScreenSaver();
    }
    PavoTrace(std::string("desktop screen saver ") + (running ? "started" : "ended"));
}

} // namespace

namespace Pavo::Platform::User {

bool DesktopSaverRunning()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_running;
}

// DefWindowProc's answer to SC_SCREENSAVE: the window let the saver start.
void StartDesktopSaver()
{
    SetRunning(true);
}

// Called from every message pump: ends the saver on input, and asks the foreground window once
// per idle stretch when the timeout has passed.
void DeliverDesktopSaver()
{
    LASTINPUTINFO input{};
    input.cbSize = sizeof input;
    if (!GetLastInputInfo(&input))
        return;
    bool asked;
    DWORD askedFor;
    bool running;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        asked = g_asked;
        askedFor = g_askedForInput;
        running = g_running;
    }
    if (asked && askedFor != input.dwTime) {
        // Input came since: the saver (if it ran) ends, and the next idle stretch asks again.
        {
            std::lock_guard<std::mutex> lock(g_mutex);
            g_asked = false;
        }
        if (running)
            SetRunning(false);
        return;
    }
    if (asked)
        return;
    const DWORD now = GetTickCount();
    bool active;
    long long timeoutMs;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!g_settingsRead || now - g_settingsReadAt >= 1000) {
            g_settingsRead = true;
            g_settingsReadAt = now;
            g_active = std::atoi(Setting("ScreenSaveActive", "0").c_str()) != 0;
            g_timeoutMs = std::atoi(Setting("ScreenSaveTimeOut", "600").c_str()) * 1000LL;
        }
        active = g_active;
        timeoutMs = g_timeoutMs;
    }
    if (!active || static_cast<long long>(now - input.dwTime) < timeoutMs)
        return;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_asked = true;
        g_askedForInput = input.dwTime;
    }
    if (HWND front = GetForegroundWindow())
        SendMessageW(front, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    else
        SetRunning(true);
}

} // namespace Pavo::Platform::User
