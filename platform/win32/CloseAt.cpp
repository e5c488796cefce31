// PAVO_CLOSE_AT=<ms>: WM_CLOSE reaches the program's front window once the platform clock has
// moved that far since the process started, so a whole-program test ends through the program's
// own exit path after a set amount of (manual or real) time.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

#include "platform/win32/UserState.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinTime.h"

using namespace Pavo::Platform::User;

namespace {

const ULONGLONG gProcessStart = GetTickCount64();

// The time asked for, or -1 when the setting is absent or malformed.
long long CloseAtSetting()
{
    static const long long value = [] {
        const char* text = std::getenv("PAVO_CLOSE_AT");
        if (!text || !*text)
            return -1LL;
        char* end = nullptr;
        long long ms = std::strtoll(text, &end, 10);
        if (*end != '\0' || ms < 0) {
            std::fprintf(stderr, "PAVO_CLOSE_AT: malformed value \"%s\" (expected milliseconds); ignored\n", text);
            return -1LL;
        }
        return ms;
    }();
    return value;
}

std::atomic<bool> gClosePosted{false};

} // namespace

namespace Pavo::Platform::User {

void DeliverCloseAt()
{
    const long long at = CloseAtSetting();
    if (at < 0 || gClosePosted.load())
        return;
    if (GetTickCount64() - gProcessStart < static_cast<ULONGLONG>(at))
        return;
    std::vector<HWND> windows = TopLevelWindows(true);
    if (windows.empty())
        return; // nobody to tell yet
    if (gClosePosted.exchange(true))
        return;
    PavoTrace("close at " + std::to_string(at) + " ms -> WM_CLOSE");
    std::lock_guard<std::mutex> lock(S().mutex);
    PostLocked(windows.front(), WM_CLOSE, 0, 0);
}

} // namespace Pavo::Platform::User
