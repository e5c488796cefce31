#include "platform/ddraw/Presenter.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include "platform/ddraw/WindowQueries.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinSdlWindow.h"

namespace Pavo::DDraw {

namespace {

// --- the kept frame ---

// A present only remembers where its frame lies: the pixels are copied when the frame is read, or
// before the surface holding them changes other than by the next present (or goes), so a run that
// presents thousands of frames copies one.
struct KeptFrame
{
    std::mutex mutex;
    bool valid = false;
    bool scaled = false; // shown scaled (letterboxed full screen) rather than pixel for pixel
    int width = 0, height = 0;
    PixelFormat format;
    std::vector<uint8_t> pixels; // rows of width pixels, tightly packed
    // While set, the frame is still `area` of `source`, not yet copied into `pixels`.
    bool inSource = false;
    PixelView source;
    RECT area{};
};

KeptFrame& Kept()
{
    static KeptFrame frame;
    return frame;
}

// The folder the program started in: a relative PAVO_FRAME_DUMP names a file there, although the
// program changes its current folder to its own during start-up.
const std::string gStartFolder = [] {
    std::error_code error;
    return std::filesystem::current_path(error).string();
}();

std::string FrameDumpPath()
{
    const char* path = std::getenv("PAVO_FRAME_DUMP");
    if (!path || !*path)
        return std::string();
    return path[0] == '/' ? std::string(path) : gStartFolder + "/" + path;
}

void WriteDumpAtExit()
{
    const std::string path = FrameDumpPath();
    if (!path.empty() && !WriteLastFrame(path))
        std::fprintf(stderr, "PAVO_FRAME_DUMP: no frame written to %s\n", path.c_str());
}

// Copies `area` of the surface into `out` (tightly packed rows); what lies off the surface is zero.
void CopyArea(const PixelView& view, const RECT& area, uint8_t* out, int outPitch)
{
    const int bpp = view.format.BytesPerPixel();
    const int w = area.right - area.left, h = area.bottom - area.top;
    for (int y = 0; y < h; ++y)
        std::memset(out + static_cast<ptrdiff_t>(y) * outPitch, 0, static_cast<size_t>(w) * bpp);
    const int x0 = std::max<int>(area.left, 0), x1 = std::min<int>(area.right, view.width);
    const int y0 = std::max<int>(area.top, 0), y1 = std::min<int>(area.bottom, view.height);
    if (x0 >= x1 || y0 >= y1)
        return;
    for (int y = y0; y < y1; ++y)
        std::memcpy(out + static_cast<ptrdiff_t>(y - area.top) * outPitch + (x0 - area.left) * bpp,
                    view.Row(y) + x0 * bpp, static_cast<size_t>(x1 - x0) * bpp);
}

// Copies the kept frame out of its surface. The caller holds the kept frame's lock.
void CopyKeptFrame(KeptFrame& k)
{
    if (!k.inSource)
        return;
    const int pitch = k.width * k.format.BytesPerPixel();
    k.pixels.resize(static_cast<size_t>(pitch) * static_cast<size_t>(k.height));
    CopyArea(k.source, k.area, k.pixels.data(), pitch);
    k.inSource = false;
    ++KeptFrameCopies();
}

void KeepFrame(const PixelView& view, const RECT& area, bool scaled)
{
    KeptFrame& k = Kept();
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(WriteDumpAtExit); });
    std::lock_guard<std::mutex> lock(k.mutex);
    k.width = area.right - area.left;
    k.height = area.bottom - area.top;
    k.format = view.format;
    k.scaled = scaled;
    k.source = view;
    k.area = area;
    k.inSource = true;
    k.valid = true;
}

// --- the held frame (PAVO_FRAME_HOLD) ---

// Once the file PAVO_FRAME_HOLD names exists, the picture stops changing: the frame presented then
// is presented again in place of every later one (and is the one PAVO_FRAME_DUMP writes), so a
// test can photograph the window of a board that animates.  That frame is also written as PNG
// beside the hold file ("<file>.png"): the picture the screen must come to show.
struct HeldFrame
{
    std::vector<uint8_t> pixels;
    PixelView view;
};

const std::string& HoldPath()
{
    static const std::string path = [] {
        const char* hold = std::getenv("PAVO_FRAME_HOLD");
        if (!hold || !*hold)
            return std::string();
        return hold[0] == '/' ? std::string(hold) : gStartFolder + "/" + hold;
    }();
    return path;
}

bool HoldRequested()
{
    struct stat info;
    return !HoldPath().empty() && ::stat(HoldPath().c_str(), &info) == 0;
}

// The frame to show in place of `primary`'s `area`: the held one once the hold has begun.
// `began` is set on the present that starts the hold.
bool HoldFrame(const PixelView& primary, const RECT& area, PixelView& view, RECT& viewArea, bool& began)
{
    static HeldFrame held;
    began = false;
    if (!held.view.bits) {
        if (!HoldRequested())
            return false;
        began = true;
        const int w = area.right - area.left, h = area.bottom - area.top;
        const int pitch = w * primary.format.BytesPerPixel();
        held.pixels.resize(static_cast<size_t>(pitch) * static_cast<size_t>(h));
        CopyArea(primary, area, held.pixels.data(), pitch);
        held.view.bits = held.pixels.data();
        held.view.pitch = pitch;
        held.view.width = w;
        held.view.height = h;
        held.view.format = primary.format;
        held.view.palette = primary.palette;
    }
    view = held.view;
    viewArea = RECT{0, 0, held.view.width, held.view.height};
    return true;
}

// --- SDL ---

struct WindowPresenter
{
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    Uint32 textureFormat = 0;
    int textureWidth = 0, textureHeight = 0;
};

// Keyed by SDL window id (ids are never reused, so a destroyed window's entry is recognised).
std::map<Uint32, WindowPresenter>& Presenters()
{
    static std::map<Uint32, WindowPresenter> presenters;
    return presenters;
}

WindowPresenter* PresenterOf(SDL_Window* window)
{
    auto& all = Presenters();
    // Entries of windows that are gone (their renderer went with them) are forgotten.
    for (auto it = all.begin(); it != all.end();) {
        SDL_Window* w = SDL_GetWindowFromID(it->first);
        it = (!w || SDL_GetRenderer(w) != it->second.renderer) ? all.erase(it) : std::next(it);
    }
    Uint32 id = SDL_GetWindowID(window);
    auto found = all.find(id);
    if (found != all.end())
        return &found->second;
    SDL_Renderer* renderer = SDL_GetRenderer(window);
    if (!renderer) {
        // Letterboxed full screen scales; smooth unless a test asks for nearest through the
        // environment (which takes precedence over a default).
        SDL_SetHintWithPriority(SDL_HINT_RENDER_SCALE_QUALITY, "linear", SDL_HINT_DEFAULT);
        renderer = SDL_CreateRenderer(window, -1, 0);
    }
    if (!renderer) {
        static std::once_flag warned;
        std::call_once(warned, [] { std::fprintf(stderr, "display: no SDL renderer: %s\n", SDL_GetError()); });
        return nullptr;
    }
    WindowPresenter& p = all[id];
    p.renderer = renderer;
    return &p;
}

void SetFullScreen(SDL_Window* window, WindowPresenter* p, bool on, int width, int height)
{
    const bool isOn = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (isOn != on)
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    if (p) {
        int w = 0, h = 0;
        SDL_RenderGetLogicalSize(p->renderer, &w, &h);
        if (on && (w != width || h != height))
            SDL_RenderSetLogicalSize(p->renderer, width, height);
        else if (!on && (w || h))
            SDL_RenderSetLogicalSize(p->renderer, 0, 0);
    }
}

} // namespace

std::atomic<int>& KeptFrameCopies()
{
    static std::atomic<int> copies{0};
    return copies;
}

void BeforeSurfaceChanges(const uint8_t* bits)
{
    KeptFrame& k = Kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (k.inSource && k.source.bits == bits)
        CopyKeptFrame(k);
}

void ShowFullScreen(HWND hwnd, int width, int height)
{
    if (SDL_Window* window = PavoSdlWindowOf(hwnd))
        SetFullScreen(window, PresenterOf(window), true, width, height);
}

void ShowWindowed(HWND hwnd)
{
    if (SDL_Window* window = PavoSdlWindowOf(hwnd))
        SetFullScreen(window, PresenterOf(window), false, 0, 0);
}

void PresentFrame(HWND hwnd, const PixelView& shown, const RECT& shownArea, bool fullScreen)
{
    PixelView held;
    RECT heldArea;
    bool holdBegan = false;
    const bool holding = HoldFrame(shown, shownArea, held, heldArea, holdBegan);
    const PixelView& primary = holding ? held : shown;
    const RECT& area = holding ? heldArea : shownArea;
    const int w = area.right - area.left, h = area.bottom - area.top;
    if (w <= 0 || h <= 0)
        return;
    if (!FrameDumpPath().empty() || holdBegan) {
        const DesktopMode desktop = Desktop();
        KeepFrame(primary, area, fullScreen && (w != desktop.width || h != desktop.height));
    }
    if (holdBegan) {
        // The held frame is written beside the hold file before the trace announces it, so a
        // test that saw the trace can wait for the screen to show exactly that picture.
        const std::string png = HoldPath() + ".png";
        if (!WriteLastFrame(png))
            std::fprintf(stderr, "PAVO_FRAME_HOLD: no frame written to %s\n", png.c_str());
        PavoTrace("display: frame held");
    }
    SDL_Window* window = PavoSdlWindowOf(hwnd);
    if (!window)
        return;
    WindowPresenter* p = PresenterOf(window);
    if (!p)
        return;
    SetFullScreen(window, p, fullScreen, w, h);
    const PixelFormat& f = primary.format;
    Uint32 format = SDL_MasksToPixelFormatEnum(f.bitsPerPixel, f.red, f.green, f.blue, 0);
    if (!p->texture || p->textureFormat != format || p->textureWidth != w || p->textureHeight != h) {
        if (p->texture)
            SDL_DestroyTexture(p->texture);
        p->texture = SDL_CreateTexture(p->renderer, format, SDL_TEXTUREACCESS_STREAMING, w, h);
        p->textureFormat = format;
        p->textureWidth = w;
        p->textureHeight = h;
        if (!p->texture)
            return;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(p->texture, nullptr, &pixels, &pitch) != 0)
        return;
    CopyArea(primary, area, static_cast<uint8_t*>(pixels), pitch);
    SDL_UnlockTexture(p->texture);
    SDL_SetRenderDrawColor(p->renderer, 0, 0, 0, 255);
    SDL_RenderClear(p->renderer);
    SDL_RenderCopy(p->renderer, p->texture, nullptr, nullptr);
    SDL_RenderPresent(p->renderer);
}

bool LastFrame(std::vector<uint32_t>* argb, int* width, int* height)
{
    KeptFrame& k = Kept();
    std::lock_guard<std::mutex> lock(k.mutex);
    if (!k.valid)
        return false;
    CopyKeptFrame(k);
    *width = k.width;
    *height = k.height;
    argb->resize(static_cast<size_t>(k.width) * static_cast<size_t>(k.height));
    // Widened by SDL's own converters, the ones its renderer uses to put a streaming texture of
    // another layout on a 32-bit screen, so the dump shows exactly the colours the window showed:
    // pixel for pixel it takes the blitter of SDL_ConvertPixels, scaled the per-pixel one of
    // SDL_GetRGB (the two differ in the low bits of 16-bit green).
    const PixelFormat& f = k.format;
    const Uint32 from = SDL_MasksToPixelFormatEnum(f.bitsPerPixel, f.red, f.green, f.blue, 0);
    const int bpp = f.BytesPerPixel(), pitch = k.width * bpp;
    if (!k.scaled) {
        if (SDL_ConvertPixels(k.width, k.height, from, k.pixels.data(), pitch, SDL_PIXELFORMAT_RGB888,
                              argb->data(), k.width * 4) != 0)
            return false;
    } else {
        SDL_PixelFormat* format = SDL_AllocFormat(from);
        if (!format)
            return false;
        for (size_t i = 0; i < argb->size(); ++i) {
            Uint8 r, g, b;
            SDL_GetRGB(ReadPixel(k.pixels.data() + i * bpp, bpp), format, &r, &g, &b);
            (*argb)[i] = uint32_t(r) << 16 | uint32_t(g) << 8 | b;
        }
        SDL_FreeFormat(format);
    }
    for (uint32_t& v : *argb)
        v |= 0xFF000000u;
    return true;
}

} // namespace Pavo::DDraw
