// PAVO_CLOSE_AT=<ms>: WM_CLOSE reaches the program's front window once the platform clock has
// moved that far since the process started, so a whole-program test ends through the program's
// own exit path after a set amount of (manual or real) time.
// PAVO_HOLD_AT=<ms>: at that clock time the program says so on stderr and waits, in real time,
// for a close signal from outside (SIGTERM, SIGINT, SIGHUP), so a test can send one at an exact
// moment of a run on the manual clock.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win32/UserState.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinTime.h"

using namespace Pavo::Platform::User;

namespace {

const ULONGLONG gProcessStart = GetTickCount64();

// The time a setting asks for, or -1 when it is absent or malformed.
long long MillisecondsSetting(const char* name)
{
    const char* text = std::getenv(name);
    if (!text || !*text)
        return -1LL;
    char* end = nullptr;
    long long ms = std::strtoll(text, &end, 10);
    if (*end != '\0' || ms < 0) {
        std::fprintf(stderr, "%s: malformed value \"%s\" (expected milliseconds); ignored\n", name, text);
        return -1LL;
    }
    return ms;
}

long long CloseAtSetting()
{
    static const long long value = MillisecondsSetting("PAVO_CLOSE_AT");
    return value;
}

std::atomic<bool> gClosePosted{false};
std::atomic<bool> gHeld{false};
// A test that never sends its signal must not leave the program waiting for ever.
const auto kLongestHold = std::chrono::minutes(5);

} // namespace

namespace Pavo::Platform::User {

bool CloseSignalArrived();

void HoldAtForSignal()
{
    static const long long at = MillisecondsSetting("PAVO_HOLD_AT");
    if (at < 0 || gHeld.load() || GetTickCount64() - gProcessStart < static_cast<ULONGLONG>(at))
        return;
    if (gHeld.exchange(true))
        return;
    std::fprintf(stderr, "PAVO_HOLD_AT: held at %lld ms\n", at);
    std::fflush(stderr);
    // Real time: the manual clock moves only when the program sleeps, and it must stand still here.
    const auto deadline = std::chrono::steady_clock::now() + kLongestHold;
    while (!CloseSignalArrived() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (!CloseSignalArrived())
        std::fprintf(stderr, "PAVO_HOLD_AT: no signal came; going on\n");
}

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
