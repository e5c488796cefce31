// Internal state of the window layer: window classes, windows, per-thread message queues and the
// activation, focus and capture of the process.  Only the platform layer includes this.
//
// One mutex guards it all.  Window procedures are never called while it is held.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <sys/types.h>

#include "platform/win32/WinMessages.h"
#include "platform/win32/WinWindow.h"

struct SDL_Window;

namespace Pavo::Platform::User {

struct WindowClass
{
    std::wstring name; // as registered
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    bool unicode = false;
};

struct Window
{
    HWND handle = nullptr;
    std::shared_ptr<WindowClass> cls;
    WNDPROC proc = nullptr;
    bool unicode = false;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr; // the parent of a child, the owner of a top-level window
    HINSTANCE instance = nullptr;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::wstring title;
    RECT rect{};   // window rectangle: screen coordinates, or the parent's client coordinates for a child
    RECT frame{};  // thickness of the non-client area on each side
    RECT normal{}; // the restored rectangle while minimised or maximised
    bool visible = false;
    bool minimized = false;
    bool maximized = false;
    bool enabled = true;
    bool destroying = false;
    bool invalid = false; // has an area waiting for WM_PAINT
    bool erase = false;
    RECT invalidRect{}; // client coordinates
    pid_t thread = 0;
    SDL_Window* sdl = nullptr;
    uint32_t sdlId = 0;

    bool IsChild() const { return (style & WS_CHILD) != 0; }
};

struct Timer
{
    HWND hwnd;
    UINT_PTR id;
    UINT interval;
    ULONGLONG due; // GetTickCount64 time
    TIMERPROC proc;
};

struct ThreadQueue
{
    pid_t thread = 0;
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quit = false;
    int quitCode = 0;
    std::vector<Timer> timers;
    UINT_PTR nextThreadTimer = 1;
    std::condition_variable wake;
    MSG last{}; // the message last retrieved
};

struct State
{
    std::mutex mutex;
    std::map<uintptr_t, std::shared_ptr<Window>> windows;
    std::vector<HWND> zOrder; // top-level windows, front first
    std::vector<std::shared_ptr<WindowClass>> classes;
    std::map<pid_t, std::shared_ptr<ThreadQueue>> queues;
    uintptr_t nextHandle = 0x10010;
    ATOM nextAtom = 0xC000;
    HWND active = nullptr;
    HWND focus = nullptr;
    HWND capture = nullptr;
};
State& S();

pid_t CurrentThread();

// A registered class by name or atom (narrow names in the ANSI code page), or null.
std::shared_ptr<WindowClass> FindClass(const void* name, bool wide);

// Lookups; the Locked forms expect the caller to hold S().mutex.
std::shared_ptr<Window> Find(HWND hwnd);
std::shared_ptr<Window> FindLocked(HWND hwnd);
ThreadQueue& QueueLocked(pid_t thread);

// Geometry (Locked: the caller holds the mutex).
RECT ClientScreenLocked(const Window& w); // the client area in screen coordinates
POINT OriginOfParentLocked(const Window& w); // screen position of the coordinate space of w.rect
RECT FrameOf(DWORD style, DWORD exStyle, bool menu);

// Calls the window procedure (same thread); 0 for an unknown window.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Queues a message: posted (program) or input (converted from SDL, SetCursorPos).
bool PostLocked(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Activation: makes hwnd the active window (null: the application loses activation), sending the
// documented messages.
void Activate(HWND hwnd);
// The top-level window above hwnd (hwnd itself when it is top-level).
HWND TopLevelOf(HWND hwnd);
// Visible top-level windows of the process, front first (for signals and broadcasts: all of them).
std::vector<HWND> TopLevelWindows(bool visibleOnly);
// Minimise, maximise, restore (with WM_SIZE, WM_MOVE through WM_WINDOWPOSCHANGED); fromSdl: the SDL
// window is there already, do not tell it.
void SetShowState(HWND hwnd, int command, bool fromSdl);
// Moves and sizes a window (fromSdl: the SDL window moved by itself).
void MoveTo(HWND hwnd, const RECT& rect, bool fromSdl, bool frameChanged);

// Last input time (GetTickCount) for GetLastInputInfo: an input event, or the first window.
void NoteInput();
void NoteWindowLayerStart();
// The desktop's own screen saver (DesktopSaver.cpp): whether it runs, and DefWindowProc's start.
bool DesktopSaverRunning();
void StartDesktopSaver();

} // namespace Pavo::Platform::User
