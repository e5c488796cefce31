#include <atomic>
#include <cstdio>
#include <functional>
#include <mutex>
#include <vector>

#include <SDL2/SDL.h>

#include "platform/win32/MessageBoxSdl.h"
#include "platform/win32/SdlVideo.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinMessageBox.h"
#include "platform/win32/WinSdlWindow.h"
#include "platform/win32/WinText.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

namespace {

std::once_flag g_videoOnce;
std::atomic<bool> g_video{false};
std::atomic<bool> g_real{false};
std::atomic<pid_t> g_videoThread{0};

std::mutex g_listenerMutex;
std::vector<PavoSdlWindowDestroyed>& Listeners()
{
    static auto& listeners = *new std::vector<PavoSdlWindowDestroyed>;
    return listeners;
}

// Boxes with a display are owned by the owner's SDL window (when it has one).
int PresentBox(HWND owner, const std::string& text, const std::string& caption, UINT type)
{
    SDL_Window* parent = nullptr;
    if (owner && Sdl::VideoThread() == CurrentThread())
        parent = PavoSdlWindowOf(TopLevelOf(owner));
    return PavoShowSdlMessageBox(parent, text, caption, type);
}

void InitVideo()
{
    // The window layer turns SIGINT and SIGTERM into WM_CLOSE itself.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A click that focuses the window is also a click, as on Windows.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    const bool headless = PavoIsHeadless();
    if (headless)
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "window layer: SDL video could not start (%s); windows stay virtual\n", SDL_GetError());
        return;
    }
    g_videoThread.store(CurrentThread());
    g_video.store(true);
    const char* driver = SDL_GetCurrentVideoDriver();
    g_real.store(!headless && driver && std::string(driver) != "dummy" && std::string(driver) != "offscreen");
    if (g_real.load() && std::string(driver) == "x11")
        Sdl::WatchDisplayLoss();
    if (g_real.load())
        PavoSetMessageBoxPresenter(&PresentBox);
}

Uint32 WindowFlags(const Window& w)
{
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if ((w.style & WS_CAPTION) != WS_CAPTION)
        flags |= SDL_WINDOW_BORDERLESS;
    if (w.style & WS_THICKFRAME)
        flags |= SDL_WINDOW_RESIZABLE;
    if (w.exStyle & WS_EX_TOPMOST)
        flags |= SDL_WINDOW_ALWAYS_ON_TOP;
    return flags;
}

} // namespace

namespace Pavo::Platform::Sdl {

bool EnsureVideo()
{
    std::call_once(g_videoOnce, InitVideo);
    return g_video.load();
}

bool HasRealWindows()
{
    return g_real.load();
}

pid_t VideoThread()
{
    return g_videoThread.load();
}

// The window's own SDL calls are for the video thread only, and for no one once the display went
// away: showing and hiding wait for the server's answer, which a dead connection never gives.
namespace {
bool SdlWindowReachable(const Window& w)
{
    return w.sdl && VideoThread() == CurrentThread() && !PavoDisplayLost();
}
} // namespace

void CreateWindowFor(Window& w)
{
    if (!HasRealWindows() || w.sdl || w.IsChild() || VideoThread() != CurrentThread())
        return;
    RECT c = ClientScreenLocked(w);
    const std::string title = WideToUtf8(w.title);
    const int width = std::max<int>(c.right - c.left, 1), height = std::max<int>(c.bottom - c.top, 1);
    // Made for OpenGL from the start, as the display's renderer will want it: SDL would otherwise
    // make the native window anew for the renderer, at the place the window system last reported,
    // which can be a window manager's placement the stand-in is still putting right (the window
    // then opens lower by the frame's title, start after start) or miss a move just made. Without
    // OpenGL the window is made plain.
    SDL_Window* sdl =
        SDL_CreateWindow(title.c_str(), c.left, c.top, width, height, WindowFlags(w) | SDL_WINDOW_OPENGL);
    if (!sdl)
        sdl = SDL_CreateWindow(title.c_str(), c.left, c.top, width, height, WindowFlags(w));
    if (!sdl) {
        std::fprintf(stderr, "window layer: no SDL window for \"%s\" (%s)\n", title.c_str(), SDL_GetError());
        return;
    }
    w.sdl = sdl;
    w.sdlId = SDL_GetWindowID(sdl);
    KeepRunningOnDisplayLoss(sdl);
    NoteRequestedPosition(w.sdlId, c.left, c.top);
}

void DestroyWindowOf(Window& w)
{
    if (!w.sdl)
        return;
    std::vector<PavoSdlWindowDestroyed> listeners;
    {
        std::lock_guard<std::mutex> lock(g_listenerMutex);
        listeners = Listeners();
    }
    for (const auto& listener : listeners)
        listener(w.handle, w.sdl);
    ForgetWindow(w.sdlId);
    // Once the display is lost there is nothing left on the server to free, and SDL's destroy
    // first hides a window it may think mapped, waiting for an UnmapNotify that a dead connection
    // never delivers (Xlib's event wait spins on it): the program would hang on its way out. SDL
    // keeps the window in its own list; the program is leaving.
    if (!PavoDisplayLost())
        SDL_DestroyWindow(w.sdl);
    w.sdl = nullptr;
    w.sdlId = 0;
}

void SyncGeometry(Window& w)
{
    if (!SdlWindowReachable(w))
        return;
    const Uint32 flags = SDL_GetWindowFlags(w.sdl);
    if (flags & SDL_WINDOW_FULLSCREEN)
        return; // the display stand-in owns it while it is full screen
    if (w.minimized) {
        if (!(flags & SDL_WINDOW_MINIMIZED))
            SDL_MinimizeWindow(w.sdl);
        return;
    }
    if (flags & SDL_WINDOW_MINIMIZED)
        SDL_RestoreWindow(w.sdl);
    RECT c = ClientScreenLocked(w);
    SDL_SetWindowSize(w.sdl, std::max<int>(c.right - c.left, 1), std::max<int>(c.bottom - c.top, 1));
    NoteRequestedPosition(w.sdlId, c.left, c.top);
    SDL_SetWindowPosition(w.sdl, c.left, c.top);
}

void SyncVisibility(Window& w)
{
    if (!SdlWindowReachable(w))
        return;
    SDL_SetWindowAlwaysOnTop(w.sdl, (w.exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
    if (w.visible) {
        SDL_ShowWindow(w.sdl);
        if (w.minimized)
            SDL_MinimizeWindow(w.sdl);
    } else {
        SDL_HideWindow(w.sdl);
    }
}

void SyncTitle(Window& w)
{
    if (!SdlWindowReachable(w))
        return;
    SDL_SetWindowTitle(w.sdl, WideToUtf8(w.title).c_str());
}

void Raise(Window& w)
{
    if (!SdlWindowReachable(w))
        return;
    SDL_RaiseWindow(w.sdl);
}

} // namespace Pavo::Platform::Sdl

SDL_Window* PavoSdlWindowOf(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    return w ? w->sdl : nullptr;
}

HWND PavoWindowOfSdlId(uint32_t sdlWindowId)
{
    if (sdlWindowId == 0)
        return nullptr;
    std::lock_guard<std::mutex> lock(S().mutex);
    for (const auto& entry : S().windows) {
        if (entry.second->sdlId == sdlWindowId)
            return entry.second->handle;
    }
    return nullptr;
}

void PavoAddSdlWindowDestroyedListener(PavoSdlWindowDestroyed listener)
{
    std::lock_guard<std::mutex> lock(g_listenerMutex);
    Listeners().push_back(std::move(listener));
}
