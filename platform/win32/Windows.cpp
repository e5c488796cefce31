/*
 * Creates, looks up, inspects and destroys windows, all kept in the process-wide State returned by
 * S(). Windows live in S().windows keyed by handle value, top-level ones also in S().zOrder front
 * to back, and window fields are read and written under S().mutex. Functions ending in Locked
 * expect that lock to be held already. The others take it themselves and drop it before calling a
 * window procedure through CallProc, because procedures re-enter these functions. Creation
 * registers the window before sending WM_NCCREATE and WM_CREATE; destruction marks it destroying,
 * notifies it, destroys its dependents and only then removes it from every table.
 */
#include <algorithm>
#include <cstring>

#include <sys/syscall.h>
#include <unistd.h>

#include "platform/win32/SdlVideo.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinCursor.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinText.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

// Implemented with the caret and the signals.
namespace Pavo::Platform::User {
void DestroyCaretOf(HWND hwnd);
void InstallCloseSignals();
void StartBroadcastListener();
} // namespace Pavo::Platform::User

namespace {

// Position and size of a top-level window given CW_USEDEFAULT.
constexpr int kDefaultX = 64;
// Children given CW_USEDEFAULT get 0 for position and size instead.
constexpr int kDefaultY = 64;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

// The style bits that report state rather than ask for it.
constexpr DWORD kStateBits = WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED;

// Rebuilds the style callers see: the stored style has its state bits stripped, so they are
// restored from the flags. A visible, disabled window with a stored WS_CAPTION reports WS_CAPTION
// | WS_VISIBLE | WS_DISABLED.
DWORD ReportedStyle(const Window& w)
{
    DWORD style = w.style & ~kStateBits;
    if (w.visible)
        style |= WS_VISIBLE;
    if (w.minimized)
        style |= WS_MINIMIZE;
    if (w.maximized)
        style |= WS_MAXIMIZE;
    if (!w.enabled)
        style |= WS_DISABLED;
    return style;
}

// Sets ERROR_INVALID_WINDOW_HANDLE on a miss and still returns the null pointer for the caller to
// test.
std::shared_ptr<Window> FindOrFail(HWND hwnd)
{
    auto w = Find(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

template <typename Char>
HWND Create(DWORD exStyle, const void* className, const Char* windowName, DWORD style, int x, int y,
            int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    // Char selects the ANSI or wide path at compile time; className stays untyped because it may
    // hold an atom.
    constexpr bool wide = sizeof(Char) == sizeof(wchar_t);
    auto cls = FindClass(className, wide);
    if (!cls) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0;
    // A child needs an existing parent; for a top-level window, parent is stored unchecked.
    if (child && !Find(parent)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    // These setup calls run before the window is built, registered or sent any message.
    Sdl::EnsureVideo();
    InstallCloseSignals();
    NoteWindowLayerStart();

    auto w = std::make_shared<Window>();
    w->cls = cls;
    w->proc = cls->proc;
    w->unicode = wide;
    // State bits are kept apart from the style. enabled is set here, while visible, minimized and
    // maximized are left for the ShowWindow call at the end.
    w->style = style & ~kStateBits;
    w->enabled = (style & WS_DISABLED) == 0;
    w->exStyle = exStyle;
    w->parent = parent;
    w->instance = instance;
    // For a child the menu argument carries its identifier; top-level windows get 0.
    w->id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    if (windowName)
        w->title = wide ? std::wstring(reinterpret_cast<const wchar_t*>(windowName))
                        : Utf8ToWide(AnsiToUtf8(reinterpret_cast<const char*>(windowName)));
    // x alone decides the position: when x is CW_USEDEFAULT, y is replaced as well, and width
    // decides height the same way.
    if (x == CW_USEDEFAULT) {
        x = child ? 0 : kDefaultX;
        y = child ? 0 : kDefaultY;
    }
    if (width == CW_USEDEFAULT) {
        width = child ? 0 : kDefaultWidth;
        height = child ? 0 : kDefaultHeight;
    }
    // Negative sizes become an empty rectangle at (x, y); cs below still carries the unclamped
    // width and height.
    w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w->normal = w->rect;
    // A menu only counts toward the frame of a top-level window.
    w->frame = FrameOf(w->style, exStyle, menu != nullptr && !child);
    w->thread = CurrentThread();
    HWND hwnd;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // Handles advance by two under the shared lock, so each creation on any thread gets a
        // distinct value.
        hwnd = reinterpret_cast<HWND>(S().nextHandle);
        S().nextHandle += 2;
        if (reinterpret_cast<uintptr_t>(hwnd) == 0xFFFF) // never HWND_BROADCAST
            hwnd = reinterpret_cast<HWND>(S().nextHandle += 2);
        w->handle = hwnd;
        // Registered before any message is sent, so the procedure can already look the window up
        // during WM_NCCREATE.
        S().windows[reinterpret_cast<uintptr_t>(hwnd)] = w;
        if (!child) {
            // A new window goes to the front of its band (topmost windows stay in front).
            auto& z = S().zOrder;
            auto pos = z.begin();
            // A topmost window goes to the very front. Any other is placed after the run of
            // topmost windows at the front, so with z = {T1, T2, A} a new plain window lands
            // between T2 and A.
            if (!(exStyle & WS_EX_TOPMOST)) {
                while (pos != z.end()) {
                    auto other = FindLocked(*pos);
                    if (!other || !(other->exStyle & WS_EX_TOPMOST))
                        break;
                    ++pos;
                }
            }
            z.insert(pos, hwnd);
        }
        QueueLocked(w->thread);
    }
    if (!child)
        StartBroadcastListener();

    using CreateStruct = std::conditional_t<wide, CREATESTRUCTW, CREATESTRUCTA>;
    // Passed by address in lParam of WM_NCCREATE and WM_CREATE; it lives on this stack frame, so
    // it is valid only during those calls.
    CreateStruct cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = static_cast<decltype(cs.lpszClass)>(className);
    cs.dwExStyle = exStyle;
    LPARAM csParam = reinterpret_cast<LPARAM>(&cs);
    // FALSE from WM_NCCREATE, or -1 from WM_CREATE below, destroys the new window and reports
    // failure.
    if (!CallProc(hwnd, WM_NCCREATE, 0, csParam)) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (CallProc(hwnd, WM_CREATE, 0, csParam) == -1) {
        DestroyWindow(hwnd);
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // A procedure that destroyed its own window during WM_CREATE returns normally, so creation
    // then yields null.
    if (!IsWindow(hwnd)) // destroyed by its own WM_CREATE
        return nullptr;
    RECT client;
    GetClientRect(hwnd, &client);
    // WM_SIZE carries the client size and WM_MOVE the client origin; for a child, the origin is
    // relative to the parent's client area.
    CallProc(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(client.right, client.bottom));
    POINT origin = {0, 0};
    ClientToScreen(hwnd, &origin);
    if (child) {
        POINT parentOrigin = {0, 0};
        ClientToScreen(parent, &parentOrigin);
        origin.x -= parentOrigin.x;
        origin.y -= parentOrigin.y;
    }
    CallProc(hwnd, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    // Showing comes last so the window gets its creation, size and move messages first;
    // WS_MAXIMIZE is checked before WS_MINIMIZE.
    if (style & WS_VISIBLE)
        ShowWindow(hwnd, (style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : (style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : SW_SHOW);
    return hwnd;
}

// FindOrFail takes and releases the lock itself, so the lock here is taken only afterwards.
LONG_PTR GetLong(HWND hwnd, int index)
{
    auto w = FindOrFail(hwnd);
    if (!w)
        return 0;
    std::lock_guard<std::mutex> lock(S().mutex);
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
        return reinterpret_cast<LONG_PTR>(w->parent);
    case GWLP_ID:
        return w->id;
    case GWL_STYLE:
        // Style values go through LONG so that high bits sign-extend the same way the 32-bit
        // accessors see them.
        return static_cast<LONG_PTR>(static_cast<LONG>(ReportedStyle(*w)));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(static_cast<LONG>(w->exStyle));
    case GWLP_USERDATA:
        return w->userData;
    default:
        SetLastError(ERROR_INVALID_PARAMETER); // no window extra bytes
        return 0;
    }
}

LONG_PTR SetLong(HWND hwnd, int index, LONG_PTR value)
{
    auto w = FindOrFail(hwnd);
    if (!w)
        return 0;
    LONG_PTR previous = 0;
    bool enable = false, enabled = false;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        switch (index) {
        // GWLP_HWNDPARENT is not settable here and falls to the default case.
        case GWLP_WNDPROC:
            previous = reinterpret_cast<LONG_PTR>(w->proc);
            w->proc = reinterpret_cast<WNDPROC>(value);
            break;
        case GWLP_HINSTANCE:
            previous = reinterpret_cast<LONG_PTR>(w->instance);
            w->instance = reinterpret_cast<HINSTANCE>(value);
            break;
        case GWLP_ID:
            previous = w->id;
            w->id = value;
            break;
        case GWL_STYLE:
            previous = static_cast<LONG>(ReportedStyle(*w));
            // Of the state bits only WS_DISABLED is acted on, and the others in value are dropped.
            // Enabling goes through EnableWindow after the lock is released, since EnableWindow
            // takes the lock and sends WM_ENABLE.
            w->style = static_cast<DWORD>(value) & ~kStateBits;
            enable = true;
            enabled = (static_cast<DWORD>(value) & WS_DISABLED) == 0;
            break;
        case GWL_EXSTYLE:
            previous = static_cast<LONG>(w->exStyle);
            w->exStyle = static_cast<DWORD>(value);
            break;
        case GWLP_USERDATA:
            previous = w->userData;
            w->userData = value;
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
    }
    if (enable)
        EnableWindow(hwnd, enabled);
    SetLastError(ERROR_SUCCESS); // a previous value of 0 is then not mistaken for a failure
    return previous;
}

template <typename Char> int GetText(HWND hwnd, Char* buffer, int size)
{
    auto w = FindOrFail(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    std::basic_string<Char> text;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        if constexpr (sizeof(Char) == sizeof(wchar_t))
            text = w->title;
        else
            text = Utf8ToAnsi(WideToUtf8(w->title));
    }
    // Copies at most size-1 characters and always terminates: the title "Hello world" into size 5
    // gives "Hell" and returns 4. For ANSI, size counts bytes of the converted text.
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n * sizeof(Char));
    buffer[n] = 0;
    return static_cast<int>(n);
}

BOOL SetText(HWND hwnd, const std::wstring& title)
{
    auto w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    std::lock_guard<std::mutex> lock(S().mutex);
    w->title = title;
    // The new title is pushed to the video layer while the lock is still held.
    Sdl::SyncTitle(*w);
    return TRUE;
}

} // namespace

namespace Pavo::Platform::User {

State& S()
{
    // Never destroyed: a detached thread may still post while exit-time destructors run.
    static State& state = *new State;
    return state;
}

pid_t CurrentThread()
{
    // The kernel thread id, stored as each window's owner and compared by DestroyWindow.
    return static_cast<pid_t>(::syscall(SYS_gettid));
}

// Caller must hold S().mutex; calling Find while holding it would lock a non-recursive std::mutex
// twice.
std::shared_ptr<Window> FindLocked(HWND hwnd)
{
    auto it = S().windows.find(reinterpret_cast<uintptr_t>(hwnd));
    return it == S().windows.end() ? nullptr : it->second;
}

std::shared_ptr<Window> Find(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    return FindLocked(hwnd);
}

// Climbs parent links while the window is a child; if a parent handle is unknown, the last window
// found is returned.
HWND TopLevelOf(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    while (w && w->IsChild()) {
        auto parent = FindLocked(w->parent);
        if (!parent)
            break;
        w = parent;
    }
    return w ? w->handle : nullptr;
}

// Returns a snapshot in z-order, front first, leaving out windows being destroyed. Because it is a
// copy, callers can act on each window after the lock is dropped.
std::vector<HWND> TopLevelWindows(bool visibleOnly)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    std::vector<HWND> out;
    for (HWND hwnd : S().zOrder) {
        auto w = FindLocked(hwnd);
        if (w && !w->destroying && (!visibleOnly || w->visible))
            out.push_back(hwnd);
    }
    return out;
}

// The procedure is read under the lock and called without it, so it can call any of these
// functions; an unknown handle returns 0 without any call.
LRESULT CallProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC proc = nullptr;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        auto w = FindLocked(hwnd);
        if (w)
            proc = w->proc;
    }
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

} // namespace Pavo::Platform::User

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return Create<char>(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                        param);
}

HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return Create<wchar_t>(exStyle, className, windowName, style, x, y, width, height, parent, menu, instance,
                           param);
}

BOOL DestroyWindow(HWND hwnd)
{
    auto w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    // Only the thread that created the window may destroy it.
    if (w->thread != CurrentThread()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // A second call during destruction, whether from the window's own WM_DESTROY or from a
        // recursive pass, succeeds without doing anything.
        if (w->destroying)
            return TRUE;
        w->destroying = true;
        w->visible = false;
        Sdl::SyncVisibility(*w);
    }
    // Activation moves to the front-most visible top-level window that is not minimized, or to
    // none if there is no such window.
    if (GetActiveWindow() == hwnd) {
        HWND next = nullptr;
        for (HWND other : TopLevelWindows(true)) {
            if (other != hwnd && !IsIconic(other)) {
                next = other;
                break;
            }
        }
        Activate(next);
    }
    if (GetCapture() == hwnd)
        ReleaseCapture();
    if (GetFocus() == hwnd)
        SetFocus(nullptr);
    // WM_DESTROY reaches the window before its dependents are destroyed; WM_NCDESTROY comes after
    // them.
    CallProc(hwnd, WM_DESTROY, 0, 0);

    // Children and owned windows go with it.
    std::vector<HWND> dependents;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        for (const auto& entry : S().windows) {
            // parent holds both the parent of a child and the owner of a top-level window, so both
            // kinds are collected. The list is built under the lock and destroyed after it is
            // released, since DestroyWindow takes the lock itself.
            if (entry.second->parent == hwnd && !entry.second->destroying)
                dependents.push_back(entry.second->handle);
        }
    }
    for (HWND dependent : dependents)
        DestroyWindow(dependent);
    Pavo::Platform::User::DestroyCaretOf(hwnd);
    CallProc(hwnd, WM_NCDESTROY, 0, 0);

    std::lock_guard<std::mutex> lock(S().mutex);
    Sdl::DestroyWindowOf(*w);
    ThreadQueue& q = QueueLocked(w->thread);
    // Pending timers and messages for the handle are dropped so none is delivered after the window
    // is gone.
    std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
    std::erase_if(q.posted, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase_if(q.input, [&](const MSG& m) { return m.hwnd == hwnd; });
    std::erase(S().zOrder, hwnd);
    if (S().focus == hwnd)
        S().focus = nullptr;
    if (S().active == hwnd)
        S().active = nullptr;
    if (S().capture == hwnd)
        S().capture = nullptr;
    // Removed last, so lookups keep working through the whole teardown; w still holds the Window
    // until return.
    S().windows.erase(reinterpret_cast<uintptr_t>(hwnd));
    return TRUE;
}

BOOL IsWindow(HWND hwnd)
{
    auto w = Find(hwnd);
    // Windows being destroyed already count as gone.
    return w && !w->destroying;
}

BOOL IsWindowVisible(HWND hwnd)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    // Visible only when its parents are.
    while (w && w->visible && w->IsChild())
        w = FindLocked(w->parent);
    // A parent handle that no longer resolves ends the walk with null, which gives FALSE.
    return w && w->visible;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    auto w = Find(hwnd);
    return w && w->enabled;
}

BOOL IsIconic(HWND hwnd)
{
    auto w = Find(hwnd);
    return w && w->minimized;
}

BOOL IsZoomed(HWND hwnd)
{
    auto w = Find(hwnd);
    // A window that is both minimized and maximized counts only as minimized.
    return w && w->maximized && !w->minimized;
}

BOOL IsWindowUnicode(HWND hwnd)
{
    auto w = Find(hwnd);
    return w && w->unicode;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    auto w = FindOrFail(hwnd);
    if (!w)
        return FALSE;
    bool wasDisabled;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        wasDisabled = !w->enabled;
        w->enabled = enable != FALSE;
    }
    // Acts only on a change: wasDisabled equals enable exactly when the state flips, e.g. a
    // disabled window given TRUE. The return value is the earlier disabled state.
    if (wasDisabled == (enable != FALSE)) {
        // Disabling the focused window drops the focus.
        if (!enable && GetFocus() == hwnd)
            SetFocus(nullptr);
        CallProc(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    }
    return wasDisabled;
}

HWND GetParent(HWND hwnd)
{
    auto w = FindOrFail(hwnd);
    return w ? w->parent : nullptr;
}

HWND GetDesktopWindow()
{
    // A handle that names no window of ours; GetWindowRect and GetClientRect answer the desktop.
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10004));
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId)
{
    auto w = FindOrFail(hwnd);
    if (!w)
        return 0;
    if (processId)
        *processId = static_cast<DWORD>(::getpid());
    // Returns the owner's kernel thread id; the process id is the same for every window.
    return static_cast<DWORD>(w->thread);
}

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    return GetLong(hwnd, index);
}

LONG_PTR GetWindowLongPtrW(HWND hwnd, int index)
{
    return GetLong(hwnd, index);
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    return SetLong(hwnd, index, value);
}

LONG_PTR SetWindowLongPtrW(HWND hwnd, int index, LONG_PTR value)
{
    return SetLong(hwnd, index, value);
}

// The 32-bit forms truncate the pointer-sized value.
LONG GetWindowLongA(HWND hwnd, int index)
{
    return static_cast<LONG>(GetLong(hwnd, index));
}

LONG GetWindowLongW(HWND hwnd, int index)
{
    return static_cast<LONG>(GetLong(hwnd, index));
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    return static_cast<LONG>(SetLong(hwnd, index, value));
}

LONG SetWindowLongW(HWND hwnd, int index, LONG value)
{
    return static_cast<LONG>(SetLong(hwnd, index, value));
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    // A null text sets an empty title.
    return SetText(hwnd, Utf8ToWide(AnsiToUtf8(text ? text : "")));
}

BOOL SetWindowTextW(HWND hwnd, LPCWSTR text)
{
    return SetText(hwnd, text ? text : L"");
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    return GetText(hwnd, buffer, size);
}

int GetWindowTextW(HWND hwnd, LPWSTR buffer, int size)
{
    return GetText(hwnd, buffer, size);
}
