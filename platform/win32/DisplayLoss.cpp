// The X server going away under the program. Xlib tells its I/O error handler, then ends the
// process with exit() unless the connection's exit handler returns: the program would stop in the
// middle of a step, its statics destroyed under it and nothing saved. The connection SDL draws on
// gets an exit handler that returns instead; Xlib then keeps the connection marked dead (every
// later request on it does nothing), and the window layer posts WM_CLOSE, so the program leaves
// through its own exit path and saves what a close saves.
//
// A message box is shown by a copy of the process that SDL forks, on a connection of its own. When
// the server goes while a box is up, or answers one of the copy's requests with an error, that copy
// must end at once, without the program's exit handlers and static destructors (they are the
// program's, run in a copy: they would write its log and files over the running program's); the
// program itself then finds its box unanswered, goes on, and loses its own connection as above. A
// server on its way out may first answer the program's next requests with errors (a drawable it has
// destroyed): Xlib's default error handler would end the program there, so on the program's
// connection an error is told and passed over: the frame is drawn in software, and a failed request
// loses at most one presented frame.
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

#include <unistd.h>

#include "platform/win32/SdlVideo.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinDebug.h"

// Last: Xlib's macros (None, Bool, Status, ...) and its Window type stay out of the headers above.
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

using namespace Pavo::Platform::User;

namespace {

std::atomic<bool> g_lost{false};
std::atomic<bool> g_closePosted{false};
// The connection of the program's windows: only its loss can be survived (SDL opens others of
// its own, a message box's, whose exit handler stays Xlib's).
std::atomic<Display*> g_kept{nullptr};
// The program's own process: any other that reaches the handler is a copy forked for a box.
std::atomic<pid_t> g_program{0};

extern "C" void KeepRunningAfterLoss(Display*, void*) {}

XErrorHandler g_xlibErrorHandler = nullptr;

// The box's copy: any pid but the program's, once the program's is known.
bool InBoxCopy()
{
    return g_program.load() != 0 && ::getpid() != g_program.load();
}

extern "C" int OnXError(Display* display, XErrorEvent* event)
{
    char text[160] = "";
    if (InBoxCopy()) {
        // Xlib's default handler would end the copy with exit(), running the program's exit handlers
        // in it; its parent sees the box fail either way.
        XGetErrorText(display, event->error_code, text, sizeof text);
        std::fprintf(stderr, "window layer: X error under a message box: %s (request %d.%d); the box ends\n",
                     text, event->request_code, event->minor_code);
        ::_exit(1);
    }
    if (display != g_kept.load())
        return g_xlibErrorHandler ? g_xlibErrorHandler(display, event) : 0;
    XGetErrorText(display, event->error_code, text, sizeof text);
    std::fprintf(stderr, "window layer: X error on the program's connection passed over: %s (request %d.%d)\n", text,
                 event->request_code, event->minor_code);
    return 0;
}

extern "C" int OnDisplayLost(Display* display)
{
    if (InBoxCopy())
        ::_exit(1); // the box's copy: its parent sees the box fail and goes on
    g_lost.store(true);
    if (display == g_kept.load()) {
        std::fprintf(stderr, "window layer: the X server %s went away; the program closes\n", DisplayString(display));
    } else {
        // Xlib ends the process when this returns; the statics do not depend on each other.
        std::fprintf(stderr, "window layer: the X server %s went away under a connection of SDL's own; "
                     "the program ends now\n", DisplayString(display));
    }
    return 0;
}

} // namespace

namespace Pavo::Platform::Sdl {

void WatchDisplayLoss()
{
    g_program.store(::getpid());
    XSetIOErrorHandler(&OnDisplayLost);
    XErrorHandler previous = XSetErrorHandler(&OnXError);
    if (previous != &OnXError)
        g_xlibErrorHandler = previous;
}

void KeepRunningOnDisplayLoss(SDL_Window* window)
{
    if (g_kept.load())
        return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11 || !info.info.x11.display)
        return;
    XSetIOErrorExitHandler(info.info.x11.display, &KeepRunningAfterLoss, nullptr);
    g_kept.store(info.info.x11.display);
}

} // namespace Pavo::Platform::Sdl

namespace Pavo::Platform::User {

void DeliverDisplayLost()
{
    if (!g_lost.load() || g_closePosted.load())
        return;
    std::vector<HWND> windows = TopLevelWindows(true);
    if (windows.empty())
        windows = TopLevelWindows(false);
    if (windows.empty() || g_closePosted.exchange(true))
        return; // nobody to tell yet, or told already
    PavoTrace("display lost -> WM_CLOSE");
    std::lock_guard<std::mutex> lock(S().mutex);
    PostLocked(windows.front(), WM_CLOSE, 0, 0);
}

} // namespace Pavo::Platform::User

bool PavoDisplayLost()
{
    return g_lost.load();
}
