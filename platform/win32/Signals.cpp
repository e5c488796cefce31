#include <atomic>
#include <csignal>
#include <mutex>

#include "platform/win32/UserState.h"
#include "platform/win32/WinDebug.h"

using namespace Pavo::Platform::User;

namespace {

// Set by the handler, acted on by the next message retrieval of any thread.
volatile std::sig_atomic_t g_signalled = 0;
std::atomic<bool> g_delivered{false};

extern "C" void OnCloseSignal(int signal)
{
    // A closed terminal hangs up more than once (the shell passes its SIGHUP on to the job, and the
    // kernel sends one more when the shell is gone): a repeat is not a player who insists, and
    // ending at it would lose the save the first one started.
    if (g_signalled && signal == SIGHUP)
        return;
    if (g_signalled) {
        // The second one: the program did not get out in time, so it ends now.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
        return;
    }
    g_signalled = signal;
}

} // namespace

namespace Pavo::Platform::User {

void InstallCloseSignals()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action = {};
        action.sa_handler = OnCloseSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(SIGINT, &action, nullptr);
        sigaction(SIGTERM, &action, nullptr);
        // The terminal that started the game closed: leave as at a logout, saving what a close saves.
        // Unless the hang-up was ignored when the program started (nohup, a shell's trap ''): whoever
        // started it asked for it to outlive the terminal.
        struct sigaction hangUp = {};
        if (sigaction(SIGHUP, nullptr, &hangUp) != 0 || hangUp.sa_handler != SIG_IGN)
            sigaction(SIGHUP, &action, nullptr);
    });
}

bool CloseSignalArrived()
{
    return g_signalled != 0;
}

void DeliverCloseSignal()
{
    if (!g_signalled || g_delivered.exchange(true))
        return;
    // WM_CLOSE to the top-level window, so the program leaves through its own exit path: the
    // front visible one (the main window), else any.
    std::vector<HWND> windows = TopLevelWindows(true);
    if (windows.empty())
        windows = TopLevelWindows(false);
    if (windows.empty()) {
        g_delivered.store(false); // nobody to tell yet
        return;
    }
    const char* name = g_signalled == SIGINT ? "SIGINT" : g_signalled == SIGHUP ? "SIGHUP" : "SIGTERM";
    PavoTrace(std::string("signal ") + name + " -> WM_CLOSE");
    std::lock_guard<std::mutex> lock(S().mutex);
    PostLocked(windows.front(), WM_CLOSE, 0, 0);
}

} // namespace Pavo::Platform::User
