// Blt, BltFast and Flip, and presenting what reaches the primary.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/ddraw/DDrawControls.h"
#include "platform/ddraw/DDrawImpl.h"
#include "platform/ddraw/Presenter.h"
#include "platform/ddraw/WindowQueries.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinTime.h"

namespace Pavo::DDraw {

namespace {

bool Inside(const RECT& r, int width, int height)
{
    return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= height && r.left < r.right &&
           r.top < r.bottom;
}

bool Intersect(const RECT& a, const RECT& b, RECT* out)
{
    // out is written even when the rectangles miss, and BltCore relies on that to get the clipped
    // area and bounds.
    RECT r = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    *out = r;
    return r.left < r.right && r.top < r.bottom;
}

// Milliseconds from `now` to the next vertical blank of a display refreshing `hz` times a second.
DWORD UntilVerticalBlank(DWORD now, int hz)
{
    // A rate of zero, which Flip uses for DDFLIP_NOVSYNC, means no wait.
    if (hz <= 0)
        return 0;
    // The current frame number plus one is the next blank. Its time is rounded up, so the wait
    // never ends early. For example, at now 1000 and 60 Hz, frame is 61 and at is (61000 + 59) /
    // 60 = 1017, so the result is 17; when now falls exactly on a blank, the wait runs to the next
    // one.
    uint64_t frame = static_cast<uint64_t>(now) * static_cast<uint64_t>(hz) / 1000 + 1;
    uint64_t at = (frame * 1000 + static_cast<uint64_t>(hz) - 1) / static_cast<uint64_t>(hz);
    return static_cast<DWORD>(at - now);
}

} // namespace

HRESULT Surface::Blt(LPRECT destRect, IDirectDrawSurface* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx)
{
    return DoBlt(destRect, source, sourceRect, flags, fx);
}

HRESULT Surface::Blt(LPRECT destRect, IDirectDrawSurface7* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx)
{
    return DoBlt(destRect, source, sourceRect, flags, fx);
}

HRESULT Surface::BltFast(DWORD x, DWORD y, IDirectDrawSurface* source, LPRECT sourceRect, DWORD flags)
{
    return DoBltFast(x, y, source, sourceRect, flags);
}

HRESULT Surface::BltFast(DWORD x, DWORD y, IDirectDrawSurface7* source, LPRECT sourceRect, DWORD flags)
{
    return DoBltFast(x, y, source, sourceRect, flags);
}

HRESULT Surface::Flip(IDirectDrawSurface* target, DWORD flags)
{
    return DoFlip(target, flags);
}

HRESULT Surface::Flip(IDirectDrawSurface7* target, DWORD flags)
{
    return DoFlip(target, flags);
}

HRESULT Surface::DoBlt(LPRECT destRect, IUnknown* source, LPRECT sourceRect, DWORD flags, LPDDBLTFX fx)
{
    if (HRESULT injected = InjectedFailure(FailCall::Blt); FAILED(injected))
        return injected;
    // The wait and async flags are accepted, but the blit always finishes before Blt returns.
    const DWORD known = DDBLT_WAIT | DDBLT_ASYNC | DDBLT_DONOTWAIT | DDBLT_KEYSRC | DDBLT_DDFX;
    if (flags & ~known) {
        PavoUnexpectedCall("IDirectDrawSurface::Blt (fill, raster operation, destination key or override)");
        return DDERR_UNSUPPORTED;
    }
    bool linearY = false;
    if (flags & DDBLT_DDFX) {
        if (!fx || fx->dwSize != sizeof(DDBLTFX))
            return DDERR_INVALIDPARAMS;
        // DDBLTFX_NOTEARING is accepted without effect, and only ARITHSTRETCHY changes the blit.
        if (fx->dwDDFX & ~(DDBLTFX_ARITHSTRETCHY | DDBLTFX_NOTEARING)) {
            PavoUnexpectedCall("IDirectDrawSurface::Blt (mirroring effects)");
            return DDERR_UNSUPPORTED;
        }
        linearY = (fx->dwDDFX & DDBLTFX_ARITHSTRETCHY) != 0;
    }
    Surface* src = SurfaceFrom(source);
    if (!src)
        return source ? DDERR_INVALIDOBJECT : DDERR_INVALIDPARAMS;
    // Missing rectangles mean whole surfaces, so rectangles of different sizes stretch.
    RECT d = destRect ? *destRect : RECT{0, 0, width_, height_};
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, src->width_, src->height_};
    return BltCore(d, src, s, /*clip*/ true, (flags & DDBLT_KEYSRC) != 0, linearY);
}

HRESULT Surface::DoBltFast(DWORD x, DWORD y, IUnknown* source, LPRECT sourceRect, DWORD flags)
{
    if (flags & ~(DDBLTFAST_SRCCOLORKEY | DDBLTFAST_WAIT | DDBLTFAST_DONOTWAIT)) {
        PavoUnexpectedCall("IDirectDrawSurface::BltFast (destination key)");
        return DDERR_UNSUPPORTED;
    }
    Surface* src = SurfaceFrom(source);
    if (!src)
        return source ? DDERR_INVALIDOBJECT : DDERR_INVALIDPARAMS;
    {
        std::lock_guard<std::recursive_mutex> lock(StateMutex());
        // BltFast never clips, so it is refused on a surface with a clipper.
        if (clipper_)
            return DDERR_BLTFASTCANTCLIP;
    }
    RECT s = sourceRect ? *sourceRect : RECT{0, 0, src->width_, src->height_};
    // Only the origin is checked here. The destination takes the source's size, and an overhang is
    // rejected by BltCore's unclipped check; for example, x 600 with a 64-wide source on a
    // 640-wide surface gives right 664 and DDERR_INVALIDRECT.
    if (x > static_cast<DWORD>(width_) || y > static_cast<DWORD>(height_))
        return DDERR_INVALIDRECT;
    RECT d = {static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x) + (s.right - s.left),
              static_cast<LONG>(y) + (s.bottom - s.top)};
    return BltCore(d, src, s, /*clip*/ false, (flags & DDBLTFAST_SRCCOLORKEY) != 0, false);
}

HRESULT Surface::BltCore(const RECT& dst, Surface* src, const RECT& srcRect, bool clip, bool key, bool linearY)
{
    BltJob job;
    RECT area;
    std::vector<uint8_t> copy; // the source, when it overlaps the destination on one surface
    {
        std::lock_guard<std::recursive_mutex> lock(StateMutex());
        // The checks and the job are built under the lock; the pixel work happens after it is
        // released.
        if (CheckLost() || src->CheckLost())
            return DDERR_SURFACELOST;
        if (locked_ || dc_ || src->locked_ || src->dc_)
            return DDERR_SURFACEBUSY;
        if (!Inside(srcRect, src->width_, src->height_))
            return DDERR_INVALIDRECT;
        // A non-empty destination may hang off the surface only when a clipper trims it below.
        if (dst.left >= dst.right || dst.top >= dst.bottom)
            return DDERR_INVALIDRECT;
        RECT bounds = {0, 0, width_, height_};
        if (clip && clipper_) {
            // A clipper with a window keeps primary blits inside the window's client area.
            RECT client;
            // For a primary whose clipper has a window, the bounds shrink to the client rectangle
            // on the desktop. If the window and surface do not overlap, nothing is drawn and the
            // call still succeeds.
            if (kind_ == Kind::Primary && clipper_->Window() &&
                WindowClientOnDesktop(clipper_->Window(), &client) && !Intersect(bounds, client, &bounds))
                return DD_OK;
            if (!Intersect(dst, bounds, &area))
                return DD_OK;
        } else {
            if (!Inside(dst, width_, height_))
                return DDERR_INVALIDRECT;
            area = dst;
        }
        if (key && !src->hasSourceKey_)
            return DDERR_NOCOLORKEY;
        // A palettized destination needs palettized source indices. A palettized source onto a
        // direct-colour destination needs a palette to expand through.
        if (format_.palettized && !src->format_.palettized)
            return DDERR_INVALIDPIXELFORMAT;
        if (src->format_.palettized && !format_.palettized && !src->palette_)
            return DDERR_NOPALETTEATTACHED;

        const int64_t sw = srcRect.right - srcRect.left, sh = srcRect.bottom - srcRect.top;
        const int64_t dw = dst.right - dst.left, dh = dst.bottom - dst.top;
        job.dst = View();
        job.dstX = area.left;
        job.dstY = area.top;
        job.width = area.right - area.left;
        job.height = area.bottom - area.top;
        job.src = src->View();
        // Source pixels per destination pixel in 16.16 fixed point. For example, 320 source
        // columns into 640 give 320 × 65536 / 640 = 32768, which is half a source pixel each.
        job.du = sw * 0x10000 / dw;
        job.dv = sh * 0x10000 / dh;
        // When clipping cut into the left or top edge, the start moves on by the skipped
        // destination pixels times the step, so the visible part lines up with the unclipped
        // picture.
        job.u0 = static_cast<int64_t>(srcRect.left) * 0x10000 + (area.left - dst.left) * job.du;
        job.v0 = static_cast<int64_t>(srcRect.top) * 0x10000 + (area.top - dst.top) * job.dv;
        if (linearY && sh != dh) {
            // Filter positions at pixel centres, so the picture neither shifts nor reads past its rows.
            job.linearY = true;
            // For a 2× stretch dv is 32768, so v0 moves back (32768 − 65536) / 2 = 16384, a
            // quarter of a source pixel, and firstRow and lastRow keep filtering inside the source
            // rows.
            job.v0 += (job.dv - 0x10000) / 2;
            job.firstRow = srcRect.top;
            job.lastRow = srcRect.bottom - 1;
        }
        if (key) {
            job.colorKey = true;
            job.keyLow = src->sourceKey_.dwColorSpaceLowValue;
            job.keyHigh = src->sourceKey_.dwColorSpaceHighValue;
        }
        RECT overlap;
        // The source rectangle is copied into a tight buffer and the start, rows and view are
        // rebased onto it, so the blit never reads pixels it has already overwritten.
        if (src == this && Intersect(srcRect, area, &overlap)) {
            const int bpp = format_.BytesPerPixel();
            const size_t rowBytes = static_cast<size_t>(sw) * static_cast<size_t>(bpp);
            copy.resize(rowBytes * static_cast<size_t>(sh));
            for (int64_t y = 0; y < sh; ++y)
                std::memcpy(copy.data() + y * rowBytes,
                            job.src.Row(static_cast<int>(srcRect.top + y)) + srcRect.left * bpp, rowBytes);
            job.src.bits = copy.data();
            job.src.pitch = static_cast<int>(rowBytes);
            job.src.width = static_cast<int>(sw);
            job.src.height = static_cast<int>(sh);
            job.u0 -= static_cast<int64_t>(srcRect.left) * 0x10000;
            job.v0 -= static_cast<int64_t>(srcRect.top) * 0x10000;
            job.firstRow -= srcRect.top;
            job.lastRow -= srcRect.top;
        }
    }
    // A blit onto the primary presents at once (the kept frame moves on); any other write first
    // copies out a kept frame lying here.
    if (kind_ != Kind::Primary || device_->released)
        BeforeSurfaceChanges(pixels_.data());
    // BltPixels runs after the lock is released, working on the views captured above.
    BltPixels(job);
    // Each blit that reaches the primary is shown at once.
    if (kind_ == Kind::Primary)
        Present();
    return DD_OK;
}

HRESULT Surface::DoFlip(IUnknown* target, DWORD flags)
{
    if (HRESULT injected = InjectedFailure(FailCall::Flip); FAILED(injected))
        return injected;
    int refresh = 0;
    {
        std::lock_guard<std::recursive_mutex> lock(StateMutex());
        // Only a primary with a back buffer flips, and an explicit target must be that back
        // buffer.
        if (kind_ != Kind::Primary || !backBuffer_)
            return DDERR_NOTFLIPPABLE;
        if (target && SurfaceFrom(target) != backBuffer_)
            return DDERR_INVALIDPARAMS;
        if (CheckLost() || backBuffer_->CheckLost())
            return DDERR_SURFACELOST;
        if (locked_ || dc_ || backBuffer_->locked_ || backBuffer_->dc_)
            return DDERR_SURFACEBUSY;
        // DDFLIP_NOVSYNC leaves the refresh rate at zero, so no wait follows.
        if (!(flags & DDFLIP_NOVSYNC))
            refresh = Desktop().refresh;
    }
    // The flip lands on the next vertical blank; on the platform clock, so a manual clock stays exact.
    if (DWORD wait = UntilVerticalBlank(timeGetTime(), refresh))
        Sleep(wait);
    {
        std::lock_guard<std::recursive_mutex> lock(StateMutex());
        // This is checked again because the lock was released during the sleep.
        if (!backBuffer_)
            return DDERR_NOTFLIPPABLE;
        SwapPixelsWith(*backBuffer_);
        // flipParity toggles with each completed flip.
        device_->flipParity ^= 1;
    }
    Present();
    return DD_OK;
}

void Surface::Present()
{
    HWND hwnd = nullptr;
    RECT area = {0, 0, width_, height_};
    bool fullScreen = false;
    PixelView view;
    {
        std::lock_guard<std::recursive_mutex> lock(StateMutex());
        const Device& d = *device_;
        // After the device is released nothing is shown.
        if (d.released)
            return;
        fullScreen = d.Exclusive();
        hwnd = d.cooperativeWindow;
        // A clipper's window takes precedence over the cooperative window.
        if (clipper_ && clipper_->Window())
            hwnd = clipper_->Window();
        // In a window the desktop area under the client rectangle is shown. Without a window or
        // client rectangle the whole surface is shown; in full screen the whole surface is always
        // shown.
        if (!fullScreen) {
            RECT client;
            if (hwnd && WindowClientOnDesktop(hwnd, &client))
                area = client;
        }
        // The view is taken under the lock, and PresentFrame is called after it is released.
        view = View();
    }
    PresentFrame(hwnd, view, area, fullScreen);
}

} // namespace Pavo::DDraw
