#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include <SDL2/SDL.h>

#include "platform/win32/InputState.h"
#include "platform/win32/SdlVideo.h"
#include "platform/win32/UserState.h"
#include "platform/win32/WinCursor.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinDesktop.h"
#include "platform/win32/WinSdlWindow.h"
#include "platform/win32/WinError.h"
#include "platform/win32/WinWindow.h"

using namespace Pavo::Platform;
using namespace Pavo::Platform::User;

namespace {

constexpr uint32_t kTransparent = 0x00000000u;
constexpr uint32_t kBlack = 0xFF000000u;
constexpr uint32_t kWhite = 0xFFFFFFFFu;

struct SystemCursor
{
    WORD resource;
    SDL_SystemCursor sdl;
    const char* name;
};
constexpr SystemCursor kSystemCursors[] = {
    {32512, SDL_SYSTEM_CURSOR_ARROW, "IDC_ARROW"},       {32513, SDL_SYSTEM_CURSOR_IBEAM, "IDC_IBEAM"},
    {32514, SDL_SYSTEM_CURSOR_WAIT, "IDC_WAIT"},         {32515, SDL_SYSTEM_CURSOR_CROSSHAIR, "IDC_CROSS"},
    {32516, SDL_SYSTEM_CURSOR_ARROW, "IDC_UPARROW"},     {32642, SDL_SYSTEM_CURSOR_SIZENWSE, "IDC_SIZENWSE"},
    {32643, SDL_SYSTEM_CURSOR_SIZENESW, "IDC_SIZENESW"}, {32644, SDL_SYSTEM_CURSOR_SIZEWE, "IDC_SIZEWE"},
    {32645, SDL_SYSTEM_CURSOR_SIZENS, "IDC_SIZENS"},     {32646, SDL_SYSTEM_CURSOR_SIZEALL, "IDC_SIZEALL"},
    {32648, SDL_SYSTEM_CURSOR_NO, "IDC_NO"},             {32649, SDL_SYSTEM_CURSOR_HAND, "IDC_HAND"},
    {32650, SDL_SYSTEM_CURSOR_WAITARROW, "IDC_APPSTARTING"},
};

struct CursorObject
{
    const SystemCursor* system = nullptr; // null: made by CreateCursor
    PavoCursorImage image;
    SDL_Cursor* sdl = nullptr;
    int number = 0; // made cursors are numbered for the trace
};

struct CursorState
{
    std::mutex mutex;
    std::map<uintptr_t, CursorObject> cursors;
    std::map<WORD, HCURSOR> systemHandles;
    uintptr_t nextHandle = 0x30000;
    int made = 0;
    std::vector<SDL_Cursor*> toFree; // freed by the video thread
    bool dirty = false;               // SDL's cursor must follow the state
};

CursorState& Cursors()
{
    static CursorState& state = *new CursorState;
    return state;
}

std::atomic<HCURSOR> g_current{nullptr};
std::atomic<int> g_showCount{0};
std::atomic<uint64_t> g_position{0};

HICON const kApplicationIcon = reinterpret_cast<HICON>(static_cast<uintptr_t>(0x2FFF0));

uint64_t Pack(POINT p)
{
    return (static_cast<uint64_t>(static_cast<uint32_t>(p.x)) << 32) | static_cast<uint32_t>(p.y);
}

POINT Unpack(uint64_t v)
{
    return POINT{static_cast<LONG>(static_cast<uint32_t>(v >> 32)), static_cast<LONG>(static_cast<uint32_t>(v))};
}

const SystemCursor* SystemCursorOf(const void* name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    const WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    for (const SystemCursor& c : kSystemCursors) {
        if (c.resource == id)
            return &c;
    }
    return nullptr;
}

HCURSOR Load(HINSTANCE instance, const void* name)
{
    const SystemCursor* system = instance ? nullptr : SystemCursorOf(name);
    if (!system) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND); // the program carries no cursor resources
        return nullptr;
    }
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto found = s.systemHandles.find(system->resource);
    if (found != s.systemHandles.end())
        return found->second;
    HCURSOR handle = reinterpret_cast<HCURSOR>(s.nextHandle);
    s.nextHandle += 4;
    s.cursors[reinterpret_cast<uintptr_t>(handle)].system = system;
    s.systemHandles[system->resource] = handle;
    return handle;
}

std::string NameLocked(CursorState& s, HCURSOR cursor)
{
    if (!cursor)
        return "none";
    auto it = s.cursors.find(reinterpret_cast<uintptr_t>(cursor));
    if (it == s.cursors.end())
        return "unknown";
    if (it->second.system)
        return it->second.system->name;
    return "custom " + std::to_string(it->second.number);
}

SDL_Cursor* SdlCursorLocked(CursorObject& c)
{
    if (c.sdl)
        return c.sdl;
    if (c.system) {
        c.sdl = SDL_CreateSystemCursor(c.system->sdl);
        return c.sdl;
    }
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(c.image.pixels.data(), c.image.width, c.image.height, 32,
                                           c.image.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (surface) {
        c.sdl = SDL_CreateColorCursor(surface, c.image.hotX, c.image.hotY);
        SDL_FreeSurface(surface);
    }
    return c.sdl;
}

// Makes SDL show what the state says (video thread, real windows only).
void ApplyLocked(CursorState& s)
{
    s.dirty = true;
    if (!Sdl::HasRealWindows() || Sdl::VideoThread() != CurrentThread())
        return;
    s.dirty = false;
    HCURSOR current = g_current.load();
    const bool visible = current && g_showCount.load() >= 0;
    if (visible) {
        auto it = s.cursors.find(reinterpret_cast<uintptr_t>(current));
        if (it != s.cursors.end()) {
            if (SDL_Cursor* sdl = SdlCursorLocked(it->second))
                SDL_SetCursor(sdl);
        }
    }
    SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
    for (SDL_Cursor* old : s.toFree)
        SDL_FreeCursor(old);
    s.toFree.clear();
}

// The mouse move Windows makes when the cursor is put somewhere: to the capturing window, else to
// the window under the point.
void QueueMove(POINT screen)
{
    HWND target = GetCapture();
    const bool captured = target != nullptr;
    if (!target)
        target = WindowFromPoint(screen);
    if (!target)
        return;
    POINT client = screen;
    ScreenToClient(target, &client);
    RECT c;
    GetClientRect(target, &c);
    const bool inClient = client.x >= 0 && client.y >= 0 && client.x < c.right && client.y < c.bottom;
    if (!captured && !inClient)
        return; // over the frame: a non-client move, which the program does not look at
    if (!captured)
        CallProc(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    WPARAM flags = 0;
    if (Input::AsyncDown(0x01))
        flags |= MK_LBUTTON;
    if (Input::AsyncDown(0x02))
        flags |= MK_RBUTTON;
    if (Input::AsyncDown(0x04))
        flags |= MK_MBUTTON;
    if (Input::AsyncDown(0x10))
        flags |= MK_SHIFT;
    if (Input::AsyncDown(0x11))
        flags |= MK_CONTROL;
    PostInput(target, WM_MOUSEMOVE, flags, MAKELPARAM(client.x, client.y));
}

// The window pixel (along one axis) to warp to for a logical coordinate. SDL hands mouse events
// on as the truncated SDL_RenderWindowToLogical of their window pixel, and SDL_RenderLogicalToWindow
// truncates too, so at a scale that is no whole number its pixel often comes back one short, and a
// program stepping the pointer from where it is drifts to the top-left. This is the first pixel
// at or past the logical point, which comes back as the point itself whenever the scale is 1 or
// more (scaled down, some points have no pixel of their own: the next one that has).
int WindowPixelOf(SDL_Renderer* renderer, int logical, bool horizontal, int windowSize)
{
    const auto toLogical = [&](int pixel) {
        float x = 0.0f, y = 0.0f;
        SDL_RenderWindowToLogical(renderer, horizontal ? pixel : 0, horizontal ? 0 : pixel, &x, &y);
        return horizontal ? x : y;
    };
    int x = 0, y = 0;
    SDL_RenderLogicalToWindow(renderer, horizontal ? static_cast<float>(logical) : 0.0f,
                              horizontal ? 0.0f : static_cast<float>(logical), &x, &y);
    int pixel = std::clamp(horizontal ? x : y, 0, std::max(windowSize - 1, 0));
    // The guess is off by a pixel or two at most; the bounds keep a degenerate renderer finite.
    while (pixel < windowSize - 1 && toLogical(pixel) < static_cast<float>(logical))
        ++pixel;
    while (pixel > 0 && toLogical(pixel - 1) >= static_cast<float>(logical))
        --pixel;
    return pixel;
}

// Moves the real pointer (video thread, real windows only).
void Warp(POINT screen)
{
    if (!Sdl::HasRealWindows() || Sdl::VideoThread() != CurrentThread())
        return;
    HWND top = WindowFromPoint(screen);
    if (top)
        top = TopLevelOf(top);
    SDL_Window* sdl = top ? PavoSdlWindowOf(top) : nullptr;
    if (!sdl) {
        SDL_WarpMouseGlobal(screen.x, screen.y);
        return;
    }
    POINT client = screen;
    ScreenToClient(top, &client);
    int x = client.x, y = client.y;
    // A renderer scaling a logical size (full screen) maps window pixels to logical ones.
    if (SDL_Renderer* renderer = SDL_GetRenderer(sdl)) {
        int lw = 0, lh = 0;
        SDL_RenderGetLogicalSize(renderer, &lw, &lh);
        if (lw > 0 && lh > 0) {
            int ww = 0, wh = 0;
            SDL_GetWindowSize(sdl, &ww, &wh);
            x = WindowPixelOf(renderer, client.x, true, ww);
            y = WindowPixelOf(renderer, client.y, false, wh);
        }
    }
    SDL_WarpMouseInWindow(sdl, x, y);
}

} // namespace

namespace Pavo::Platform::Input {

POINT CursorPosition()
{
    return Unpack(g_position.load());
}

void SetCursorPosition(POINT p)
{
    g_position.store(Pack(p));
}

void ApplyCursorIfChanged()
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.dirty)
        ApplyLocked(s);
}

} // namespace Pavo::Platform::Input

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    return Load(instance, name);
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name)
{
    return Load(instance, name);
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    if (!instance && IS_INTRESOURCE(name) && reinterpret_cast<uintptr_t>(name) == 32512)
        return kApplicationIcon;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HICON LoadIconW(HINSTANCE instance, LPCWSTR name)
{
    return LoadIconA(instance, reinterpret_cast<LPCSTR>(name));
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height, const void* andPlane,
                     const void* xorPlane)
{
    if (width <= 0 || height <= 0 || width > 256 || height > 256 || !andPlane || !xorPlane) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    CursorObject c;
    c.image.width = width;
    c.image.height = height;
    c.image.hotX = std::clamp(xHotSpot, 0, width - 1);
    c.image.hotY = std::clamp(yHotSpot, 0, height - 1);
    c.image.pixels.resize(static_cast<size_t>(width) * height);
    const int rowBytes = (width + 15) / 16 * 2; // rows are padded to whole 16-bit words
    const auto* andBits = static_cast<const BYTE*>(andPlane);
    const auto* xorBits = static_cast<const BYTE*>(xorPlane);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int byte = y * rowBytes + x / 8;
            const int bit = 7 - x % 8;
            const bool a = (andBits[byte] >> bit) & 1;
            const bool b = (xorBits[byte] >> bit) & 1;
            // AND keeps the screen, XOR flips it: 0/0 black, 0/1 white, 1/0 the screen, 1/1 the
            // screen inverted, which SDL cannot show: black.
            c.image.pixels[static_cast<size_t>(y) * width + x] = a ? (b ? kBlack : kTransparent) : (b ? kWhite : kBlack);
        }
    }
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.mutex);
    c.number = ++s.made;
    HCURSOR handle = reinterpret_cast<HCURSOR>(s.nextHandle);
    s.nextHandle += 4;
    s.cursors[reinterpret_cast<uintptr_t>(handle)] = std::move(c);
    return handle;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.cursors.find(reinterpret_cast<uintptr_t>(cursor));
    if (it == s.cursors.end()) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return FALSE;
    }
    if (it->second.system)
        return TRUE; // shared cursors stay
    if (it->second.sdl)
        s.toFree.push_back(it->second.sdl);
    s.cursors.erase(it);
    HCURSOR expected = cursor;
    g_current.compare_exchange_strong(expected, nullptr);
    ApplyLocked(s);
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (cursor && !s.cursors.count(reinterpret_cast<uintptr_t>(cursor))) {
        SetLastError(ERROR_INVALID_CURSOR_HANDLE);
        return g_current.load();
    }
    HCURSOR previous = g_current.exchange(cursor);
    if (previous != cursor) {
        PavoTrace("cursor " + NameLocked(s, cursor));
        ApplyLocked(s);
    }
    return previous;
}

HCURSOR GetCursor()
{
    return g_current.load();
}

int ShowCursor(BOOL show)
{
    const int count = show ? g_showCount.fetch_add(1) + 1 : g_showCount.fetch_sub(1) - 1;
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.mutex);
    ApplyLocked(s);
    return count;
}

BOOL GetCursorPos(POINT* point)
{
    if (!point) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *point = Input::CursorPosition();
    return TRUE;
}

BOOL SetCursorPos(int x, int y)
{
    const PavoDesktopMode d = PavoDesktop();
    const POINT p = {std::clamp(x, 0, d.width - 1), std::clamp(y, 0, d.height - 1)};
    // A program moving the player's pointer is something the player sees.
    PavoTrace("setcursorpos " + std::to_string(p.x) + "," + std::to_string(p.y));
    Input::SetCursorPosition(p);
    Warp(p);
    QueueMove(p);
    return TRUE;
}

bool PavoGetCursorImage(HCURSOR cursor, PavoCursorImage* image)
{
    CursorState& s = Cursors();
    std::lock_guard<std::mutex> lock(s.mutex);
    auto it = s.cursors.find(reinterpret_cast<uintptr_t>(cursor));
    if (it == s.cursors.end() || it->second.system)
        return false;
    if (image)
        *image = it->second.image;
    return true;
}

bool PavoCursorVisible()
{
    return g_current.load() && g_showCount.load() >= 0;
}
