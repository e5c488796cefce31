/*
 * Hands out device contexts for windows and tracks which part of each window needs repainting.
 * GetDC registers a DeviceContext and records its handle in g_handed, so ReleaseDC frees only DCs
 * obtained that way; BeginPaint and EndPaint pair those two calls around a paint. Invalidation
 * state lives on the Window under S().mutex as one rectangle plus invalid and erase flags.
 * InvalidateRect grows that state, and BeginPaint or ValidateRect clears it. Window procedures are
 * called only after the lock is released, since they may call back into these functions.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <set>

#include "platform/win32/DeviceContext.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinDesktop.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinGdi.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

namespace {

constexpr int kDefaultDpi = 96;
// Shared by LOGPIXELSX and LOGPIXELSY; atomic so GetDeviceCaps can read it without S().mutex.
std::atomic<int> g_logPixels{kDefaultDpi};

// The DCs GetDC handed out: only these are ReleaseDC's to forget.
std::mutex g_handedMutex;
std::set<HDC> g_handed;

// Disjoint or merely touching rectangles give all zeros: {0,0,10,10} with {10,0,20,10} yields left
// 10 and right 10, so RECT{0,0,0,0}.
RECT Intersect(const RECT& a, const RECT& b)
{
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top)
        return RECT{0, 0, 0, 0};
    return r;
}

// Bounding box of both, e.g. {0,0,10,10} and {20,20,30,30} give {0,0,30,30}; empty inputs are not
// skipped.
RECT Union(const RECT& a, const RECT& b)
{
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool Empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The client area moved to its own origin, so a screen client of {100,50,740,530} becomes
// {0,0,640,480}. Caller holds S().mutex.
RECT ClientLocked(const Window& w)
{
    RECT c = ClientScreenLocked(w);
    return RECT{0, 0, c.right - c.left, c.bottom - c.top};
}

} // namespace

HDC GetDC(HWND hwnd)
{
    // A null window asks for a DC not tied to any window and is allowed.
    if (hwnd && !IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    auto dc = std::make_shared<DeviceContext>();
    dc->window = hwnd;
    HDC handle = AddDeviceContext(std::move(dc));
    std::lock_guard<std::mutex> lock(g_handedMutex);
    g_handed.insert(handle);
    return handle;
}

int ReleaseDC(HWND, HDC dc)
{
    {
        std::lock_guard<std::mutex> lock(g_handedMutex);
        // erase returns 0 for a handle not handed out here, so such a DC, or one already released,
        // is left alone and 0 is returned.
        if (!g_handed.erase(dc))
            return 0;
    }
    RemoveHandle(dc);
    return 1;
}

int GetDeviceCaps(HDC dc, int index)
{
    auto context = FindDeviceContext(dc);
    if (!context) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    const PavoDesktopMode d = PavoDesktop();
    switch (index) {
    case BITSPIXEL:
        // A DC drawing into a bitmap that has its own depth reports that depth; otherwise the
        // desktop depth is used, with 15-bit modes reported as 16.
        if (context->target.bits && context->target.bitsPerPixel)
            return context->target.bitsPerPixel;
        return d.bitsPerPixel == 15 ? 16 : d.bitsPerPixel;
    case PLANES:
        return 1;
    case HORZRES:
    case DESKTOPHORZRES:
        return d.width;
    case VERTRES:
    case DESKTOPVERTRES:
        return d.height;
    case VREFRESH:
        return d.refreshHz;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return g_logPixels.load();
    case HORZSIZE: // millimetres at the reported resolution
        // Inches times 25.4: a 1920-pixel desktop at 96 dpi gives 1920*254/960 = 508 mm.
        return d.width * 254 / (g_logPixels.load() * 10);
    case VERTSIZE:
        return d.height * 254 / (g_logPixels.load() * 10);
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case NUMCOLORS:
        return d.bitsPerPixel <= 8 ? 256 : -1;
    case SIZEPALETTE:
        return d.bitsPerPixel <= 8 ? 256 : 0;
    case COLORRES:
        return d.bitsPerPixel <= 8 ? 18 : 24;
    case RASTERCAPS:
        return RC_BITBLT | RC_STRETCHBLT;
    case DRIVERVERSION:
        return 0x4000;
    default:
        return 0;
    }
}

void PavoSetLogPixelsY(int dotsPerInch)
{
    // Also changes the X value, since both share g_logPixels; zero or a negative value restores
    // 96.
    g_logPixels.store(dotsPerInch > 0 ? dotsPerInch : kDefaultDpi);
}

HDC BeginPaint(HWND hwnd, LPPAINTSTRUCT paint)
{
    if (!paint) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // Cleared first so every failing return leaves a zeroed structure.
    std::memset(paint, 0, sizeof *paint);
    bool erase;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        auto w = FindLocked(hwnd);
        if (!w) {
            SetLastError(ERROR_INVALID_WINDOW_HANDLE);
            return nullptr;
        }
        paint->rcPaint = w->invalid ? Intersect(w->invalidRect, ClientLocked(*w)) : RECT{0, 0, 0, 0};
        erase = w->invalid && w->erase;
        // The request is cleared before painting, so an InvalidateRect made during WM_PAINT starts
        // a new request instead of being lost.
        w->invalid = false;
        w->erase = false;
    }
    // Called after the lock is released, because GetDC checks the window through IsWindow, which
    // takes S().mutex, and std::mutex is not recursive.
    HDC dc = GetDC(hwnd);
    paint->hdc = dc;
    // A TRUE answer means the background was erased.
    paint->fErase = erase && !CallProc(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    if (!paint)
        return FALSE;
    // A DC not obtained from GetDC makes ReleaseDC do nothing; TRUE is returned either way.
    ReleaseDC(hwnd, paint->hdc);
    return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    if (!hwnd) {
        // The whole screen: every window of ours.
        for (HWND top : TopLevelWindows(true))
            InvalidateRect(top, nullptr, erase);
        return TRUE;
    }
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    // Without a rectangle the whole client area is invalidated.
    RECT area = rect ? Intersect(*rect, ClientLocked(*w)) : ClientLocked(*w);
    // A rectangle lying outside a non-empty client area adds nothing; a window whose client area
    // is empty is still marked invalid.
    if (Empty(area) && !Empty(ClientLocked(*w)))
        return TRUE;
    w->invalidRect = w->invalid ? Union(w->invalidRect, area) : area;
    w->invalid = true;
    w->erase = w->erase || erase;
    // Wakes the owning thread's queue so a thread waiting there sees the new paint request.
    QueueLocked(w->thread).wake.notify_all();
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (!rect) {
        w->invalid = false;
        w->erase = false;
        return TRUE;
    }
    // One rectangle is kept: validating a part that covers it ends the request.
    RECT covered = Intersect(w->invalidRect, *rect);
    // Partial validation does not shrink the rectangle: with {0,0,100,100} pending, validating
    // {0,0,50,100} leaves the request unchanged.
    if (covered.left == w->invalidRect.left && covered.top == w->invalidRect.top &&
        covered.right == w->invalidRect.right && covered.bottom == w->invalidRect.bottom) {
        w->invalid = false;
        w->erase = false;
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL)
{
    std::lock_guard<std::mutex> lock(S().mutex);
    auto w = FindLocked(hwnd);
    if (!w)
        return FALSE;
    // The third argument is ignored; with nothing pending the output is all zeros and FALSE is
    // returned.
    RECT area = w->invalid ? Intersect(w->invalidRect, ClientLocked(*w)) : RECT{0, 0, 0, 0};
    if (rect)
        *rect = area;
    return w->invalid && !Empty(area);
}

BOOL UpdateWindow(HWND hwnd)
{
    auto w = Find(hwnd);
    if (!w) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    bool pending;
    {
        std::lock_guard<std::mutex> lock(S().mutex);
        // Only the window's own visible flag is checked, not its parents'. WM_PAINT is then sent
        // directly, outside the lock.
        pending = w->invalid && w->visible;
    }
    if (pending)
        CallProc(hwnd, WM_PAINT, 0, 0);
    return TRUE;
}
