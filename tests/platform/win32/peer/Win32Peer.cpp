// A second process for the window layer's tests (started by test_win32):
//   first <ready-file> <name> <stop-file> <padding> [peer-uid]
//       registers <padding> other messages first (so its number for <name> differs from a fresh
//       process's; -1: does not register <name> at all), holds the mutex "<name>Mutex", makes a
//       top-level window, writes <ready-file>, and waits: exit 0 printing the registered message
//       it received, or exit 3 once <stop-file> exists.
//   second <name>
//       as the program's second instance: finds the mutex taken, broadcasts <name> with
//       wParam 5 and lParam 7 and exits 0 (2 when the mutex was free).
//   signals <ready-file> <close-file> <stubborn>
//       a shown window; WM_CLOSE writes <close-file> and, unless stubborn, destroys the window so
//       the loop ends with exit 0.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/win32/Win32.h"

namespace {

UINT g_message = 0;
std::string g_closeFile;
bool g_stubborn = false;

std::wstring Wide(const char* s)
{
    return std::wstring(s, s + std::string(s).size());
}

bool Exists(const std::string& path)
{
    return std::ifstream(path).good();
}

LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE && !g_closeFile.empty()) {
        std::ofstream(g_closeFile) << "close\n";
        if (!g_stubborn)
            DestroyWindow(hwnd);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

HWND MakeWindow()
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = &Proc;
    wc.lpszClassName = L"PeerWindow";
    RegisterClassW(&wc);
    return CreateWindowExW(0, L"PeerWindow", L"Peer", WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
}

int First(char** argv)
{
    const std::string ready = argv[2], stop = argv[4];
    const int padding = std::atoi(argv[5]);
    for (int i = 0; i < padding; ++i)
        RegisterWindowMessageW((L"PeerPadding" + std::to_wstring(i)).c_str());
    if (padding >= 0)
        g_message = RegisterWindowMessageW(Wide(argv[3]).c_str());
    CreateMutexW(nullptr, TRUE, (Wide(argv[3]) + L"Mutex").c_str());
    if (argv[6])
        PavoSetBroadcastPeerUidForTest(std::atol(argv[6]));
    HWND hwnd = MakeWindow();
    SetTimer(hwnd, 1, 20, nullptr);
    std::ofstream(ready) << "ready\n";
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (g_message && msg.message == g_message) {
            std::printf("received %#x wParam=%lu lParam=%ld\n", msg.message, static_cast<unsigned long>(msg.wParam),
                        static_cast<long>(msg.lParam));
            return 0;
        }
        if (msg.message == WM_TIMER && Exists(stop)) {
            std::printf("nothing\n");
            return 3;
        }
        DispatchMessageW(&msg);
    }
    return 4;
}

int Second(char** argv)
{
    const UINT message = RegisterWindowMessageW(Wide(argv[2]).c_str());
    HANDLE mutex = CreateMutexW(nullptr, TRUE, (Wide(argv[2]) + L"Mutex").c_str());
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        PostMessageW(HWND_BROADCAST, message, 5, 7);
        return 0; // at once: the broadcast is out already
    }
    return 2;
}

int Signals(char** argv)
{
    g_closeFile = argv[3];
    g_stubborn = std::atoi(argv[4]) != 0;
    HWND hwnd = MakeWindow();
    ShowWindow(hwnd, SW_SHOW);
    std::ofstream(argv[2]) << "ready\n";
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    std::printf("closed\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "first" && argc >= 6)
        return First(argv);
    if (mode == "second" && argc == 3)
        return Second(argv);
    if (mode == "signals" && argc == 5)
        return Signals(argv);
    std::fprintf(stderr, "usage: win32_peer first|second|signals ...\n");
    return 64;
}
