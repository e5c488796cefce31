// Surfaces: creation, descriptions, locks, device contexts, colour keys, clipper and palette.
// Blt, BltFast and Flip are in SurfaceBlt.cpp.
#include <algorithm>
#include <new>

#include "platform/ddraw/DDrawControls.h"
#include "platform/ddraw/DDrawImpl.h"
#include "platform/ddraw/Presenter.h"
#include "platform/ddraw/WindowQueries.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinSurfaceDC.h"

namespace Pavo::DDraw {

namespace {

// Creates DirectDraw surfaces and handles their descriptions, locks, device contexts, colour keys,
// clippers, palettes and attached back buffers. The older 108-byte description is widened so both
// creation calls share CreateSurfaceFrom. That function builds either the primary, with at most
// one back buffer for a flip chain, or a plain surface; a plain surface is checked against size
// limits and the video-memory budget and falls back to system memory. Each surface owns a
// zero-filled pixel vector whose pitch is 16-byte aligned, and Lock and GetDC hand out access to
// it but never both at once. Before those pixels are written other than by a presenting blit or
// flip, or are freed, BeforeSurfaceChanges lets the presenter copy out a kept frame still lying in
// them.
constexpr int kMaxSide = 16384;
// Caps pitch times height for non-primary surfaces. With both sides at kMaxSide and 4 bytes per
// pixel, the pitch is 65536 and 65536 × 16384 is exactly 1 << 30, which still passes.
constexpr uint64_t kMaxBytes = 1ull << 30;

// Rounds the row size up to a multiple of 16. For example, 100 pixels at 3 bytes per pixel gives
// 300 bytes, and (300 + 15) & ~15 is 304.
int PitchOf(int width, const PixelFormat& format)
{
    int bytes = width * format.BytesPerPixel();
    return (bytes + 15) & ~15; // rows start 16-byte aligned, as display memory does
}

// A 108-byte description widened to the 124-byte one: the fields both have.
DDSURFACEDESC2 Widen(const DDSURFACEDESC& d)
{
    DDSURFACEDESC2 w{};
    // dwSize is set to the wider size so later size checks see a 124-byte description. Only dwCaps
    // is copied, so dwCaps2 stays zero for callers of the older interface.
    w.dwSize = sizeof(DDSURFACEDESC2);
    w.dwFlags = d.dwFlags;
    w.dwHeight = d.dwHeight;
    w.dwWidth = d.dwWidth;
    w.lPitch = d.lPitch;
    w.dwBackBufferCount = d.dwBackBufferCount;
    w.dwMipMapCount = d.dwMipMapCount;
    w.dwAlphaBitDepth = d.dwAlphaBitDepth;
    w.lpSurface = d.lpSurface;
    w.ddckCKDestOverlay = d.ddckCKDestOverlay;
    w.ddckCKDestBlt = d.ddckCKDestBlt;
    w.ddckCKSrcOverlay = d.ddckCKSrcOverlay;
    w.ddckCKSrcBlt = d.ddckCKSrcBlt;
    w.ddpfPixelFormat = d.ddpfPixelFormat;
    w.ddsCaps.dwCaps = d.ddsCaps.dwCaps;
    return w;
}

// The older description has no second caps word, so caps2 is dropped here; the two overloads let
// the Describe template set caps on either description type.
void SetCaps(DDSURFACEDESC* d, DWORD caps, DWORD)
{
    d->ddsCaps.dwCaps = caps;
}
void SetCaps(DDSURFACEDESC2* d, DWORD caps, DWORD caps2)
{
    d->ddsCaps.dwCaps = caps;
    d->ddsCaps.dwCaps2 = caps2;
}

} // namespace

// --- creation ---

HRESULT DirectDrawObject::CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface, IUnknown* outer)
{
    // dwSize must equal this interface's own description size exactly. The output pointer is
    // cleared once it is known to be writable, so it reads null after any later failure.
    if (!surface || !desc || desc->dwSize != sizeof(DDSURFACEDESC))
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    Surface* made = nullptr;
    HRESULT hr = CreateSurfaceFrom(Widen(*desc), &made);
    if (SUCCEEDED(hr))
        *surface = static_cast<IDirectDrawSurface*>(made);
    return hr;
}

// Same checks as the older overload, but the 124-byte description is passed on unchanged and
// dwCaps2 is kept.
HRESULT DirectDrawObject::CreateSurface(LPDDSURFACEDESC2 desc, LPDIRECTDRAWSURFACE7* surface, IUnknown* outer)
{
    if (!surface || !desc || desc->dwSize != sizeof(DDSURFACEDESC2))
        return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    Surface* made = nullptr;
    HRESULT hr = CreateSurfaceFrom(*desc, &made);
    if (SUCCEEDED(hr))
        *surface = static_cast<IDirectDrawSurface7*>(made);
    return hr;
}

// An injected failure is returned before any check or lock. Caps are read only when DDSD_CAPS is
// set, so a description without caps makes a plain surface.
HRESULT DirectDrawObject::CreateSurfaceFrom(const DDSURFACEDESC2& desc, Surface** made)
{
    if (HRESULT injected = InjectedFailure(FailCall::CreateSurface); FAILED(injected))
        return injected;
    const DWORD caps = (desc.dwFlags & DDSD_CAPS) ? desc.ddsCaps.dwCaps : 0;
    const DWORD caps2 = (desc.dwFlags & DDSD_CAPS) ? desc.ddsCaps.dwCaps2 : 0;
    if ((caps & DDSCAPS_SYSTEMMEMORY) && (caps & DDSCAPS_VIDEOMEMORY))
        return DDERR_INVALIDCAPS;
    if (caps & (DDSCAPS_ZBUFFER | DDSCAPS_OVERLAY | DDSCAPS_MIPMAP)) {
        PavoUnexpectedCall("IDirectDraw::CreateSurface (z-buffer, overlay or mip-map)");
        return DDERR_UNSUPPORTED;
    }
    // StateMutex is recursive, so Surface::Make and SetColorKey can take it again while it is held
    // here.
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    Device& d = *device_;
    // No surface is made before a cooperative level has been set on the device.
    if (d.cooperativeFlags == 0)
        return DDERR_NOCOOPERATIVELEVELSET;

    // The primary takes its size and format from the device's PrimaryLayout, so a caller giving
    // width, height or pixel format is rejected.
    if (caps & DDSCAPS_PRIMARYSURFACE) {
        if (desc.dwFlags & (DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT))
            return DDERR_INVALIDPARAMS;
        if (d.primary)
            return DDERR_PRIMARYSURFACEALREADYEXISTS;
        const bool chain = (caps & DDSCAPS_FLIP) != 0;
        // A flip chain needs DDSCAPS_COMPLEX, a nonzero back-buffer count and exclusive mode, and
        // only a count of exactly one is built.
        if (chain) {
            if (!(caps & DDSCAPS_COMPLEX) || !(desc.dwFlags & DDSD_BACKBUFFERCOUNT) || desc.dwBackBufferCount == 0)
                return DDERR_INVALIDCAPS;
            if (!d.Exclusive())
                return DDERR_NOEXCLUSIVEMODE;
            if (desc.dwBackBufferCount != 1) {
                PavoUnexpectedCall("IDirectDraw::CreateSurface (more than one back buffer)");
                return DDERR_UNSUPPORTED;
            }
        }
        PixelFormat format;
        int width = 0, height = 0;
        if (!d.PrimaryLayout(&format, &width, &height))
            return DDERR_INVALIDPIXELFORMAT;
        // DDSCAPS_3DDEVICE is the only caller cap carried over to the front; the rest of its caps
        // are fixed here.
        DWORD frontCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM | DDSCAPS_VISIBLE |
                          (caps & DDSCAPS_3DDEVICE);
        if (chain)
            frontCaps |= DDSCAPS_FRONTBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX;
        Surface* front = nullptr;
        HRESULT hr = Surface::Make(device_, Surface::Kind::Primary, Surface::Memory::Video, width, height, format,
                                   frontCaps, 0, &front);
        if (FAILED(hr))
            return hr;
        if (chain) {
            DWORD backCaps = DDSCAPS_BACKBUFFER | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_VIDEOMEMORY |
                             DDSCAPS_LOCALVIDMEM | (caps & DDSCAPS_3DDEVICE);
            Surface* back = nullptr;
            hr = Surface::Make(device_, Surface::Kind::BackBuffer, Surface::Memory::Video, width, height, format,
                               backCaps, 0, &back);
            // The device's primary is not set yet, so releasing the front undoes everything made
            // so far.
            if (FAILED(hr)) {
                front->Release();
                return hr;
            }
            // The front keeps the reference Make returned for the back buffer; the back buffer is
            // not returned to the caller.
            front->AttachBackBuffer(back);
        }
        d.primary = front;
        // A new primary starts its flip parity at zero.
        d.flipParity = 0;
        *made = front;
        return DD_OK;
    }

    if (!(desc.dwFlags & DDSD_WIDTH) || !(desc.dwFlags & DDSD_HEIGHT))
        return DDERR_INVALIDPARAMS;
    if (desc.dwWidth == 0 || desc.dwHeight == 0)
        return DDERR_INVALIDPARAMS;
    // Both sides are checked against kMaxSide before the casts to int below, so the width times
    // bytes per pixel in PitchOf stays small.
    if (desc.dwWidth > kMaxSide)
        return DDERR_TOOBIGWIDTH;
    if (desc.dwHeight > kMaxSide)
        return DDERR_TOOBIGHEIGHT;
    PixelFormat format;
    // Without an explicit pixel format, a plain surface takes the primary's format.
    if (desc.dwFlags & DDSD_PIXELFORMAT) {
        if (!FromDDPixelFormat(desc.ddpfPixelFormat, &format))
            return DDERR_INVALIDPIXELFORMAT;
    } else {
        int w = 0, h = 0;
        if (!d.PrimaryLayout(&format, &w, &h))
            return DDERR_INVALIDPIXELFORMAT;
    }
    const int width = static_cast<int>(desc.dwWidth), height = static_cast<int>(desc.dwHeight);
    if (static_cast<uint64_t>(PitchOf(width, format)) * static_cast<uint64_t>(height) > kMaxBytes)
        return DDERR_TOOBIGSIZE;
    // A system-memory request wins. A texture asking for either manage cap is Managed. Everything
    // else tries video memory first.
    Surface::Memory memory = Surface::Memory::Video;
    if (caps & DDSCAPS_SYSTEMMEMORY)
        memory = Surface::Memory::System;
    else if ((caps & DDSCAPS_TEXTURE) && (caps2 & (DDSCAPS2_TEXTUREMANAGE | DDSCAPS2_D3DTEXTUREMANAGE)))
        memory = Surface::Memory::Managed;
    // The memory bits are stripped because Make adds them back for the memory actually used, which
    // differs from the request after a fall back to system memory.
    DWORD outCaps = (caps & ~(DDSCAPS_SYSTEMMEMORY | DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM));
    // Surfaces that are neither textures nor back buffers are reported as plain off-screen
    // surfaces.
    if (!(outCaps & (DDSCAPS_TEXTURE | DDSCAPS_BACKBUFFER)))
        outCaps |= DDSCAPS_OFFSCREENPLAIN;
    HRESULT hr = Surface::Make(device_, Surface::Kind::Plain, memory, width, height, format, outCaps, caps2, made);
    // Video memory is tried first when the caller did not say, as drivers do.
    if (hr == DDERR_OUTOFVIDEOMEMORY && !(caps & DDSCAPS_VIDEOMEMORY) && memory == Surface::Memory::Video)
        hr = Surface::Make(device_, Surface::Kind::Plain, Surface::Memory::System, width, height, format, outCaps,
                           caps2, made);
    // A source key in the description goes through SetColorKey, so it is masked and range-checked
    // like one set later.
    if (SUCCEEDED(hr) && (desc.dwFlags & DDSD_CKSRCBLT))
        (*made)->SetColorKey(DDCKEY_SRCBLT, const_cast<LPDDCOLORKEY>(&desc.ddckCKSrcBlt));
    return hr;
}

// Make adds the memory caps, allocates the pixels and registers the surface with its device. Each
// failure path releases the half-made surface through its destructor.
HRESULT Surface::Make(std::shared_ptr<Device> device, Kind kind, Memory memory, int width, int height,
                      const PixelFormat& format, DWORD caps, DWORD caps2, Surface** made)
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    if (memory == Memory::System || memory == Memory::Managed)
        caps |= DDSCAPS_SYSTEMMEMORY;
    else
        caps |= DDSCAPS_VIDEOMEMORY | DDSCAPS_LOCALVIDMEM;
    // Allocation failure is reported as DDERR_OUTOFMEMORY instead of throwing.
    Surface* s = new (std::nothrow) Surface(std::move(device), kind, memory, width, height, format, caps, caps2);
    if (!s)
        return DDERR_OUTOFMEMORY;
    const uint64_t bytes = static_cast<uint64_t>(s->pitch_) * static_cast<uint64_t>(height);
    // The primary is the screen itself; everything else in video memory counts against the budget.
    if (memory == Memory::Video && kind != Kind::Primary) {
        // On this failure budgetBytes_ is still zero, so the destructor run by Release gives
        // nothing back to the budget.
        if (VideoMemoryInUse().load() + bytes > VideoMemoryBudget()) {
            s->Release();
            return DDERR_OUTOFVIDEOMEMORY;
        }
        // Recording the charge on the surface lets the destructor subtract exactly what was added
        // here.
        s->budgetBytes_ = bytes;
        VideoMemoryInUse() += bytes;
    }
    try {
        // A failed allocation after the charge is undone by the destructor, which subtracts
        // budgetBytes_.
        s->pixels_.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        s->Release();
        return memory == Memory::Video ? DDERR_OUTOFVIDEOMEMORY : DDERR_OUTOFMEMORY;
    }
    // The surface joins the device's list only after every step has succeeded.
    s->device_->surfaces.push_back(s);
    *made = s;
    return DD_OK;
}

Surface::Surface(std::shared_ptr<Device> device, Kind kind, Memory memory, int width, int height,
                 const PixelFormat& format, DWORD caps, DWORD caps2)
    : device_(std::move(device)), kind_(kind), memory_(memory), width_(width), height_(height), format_(format),
      caps_(caps), caps2_(caps2), pitch_(PitchOf(width, format))
{
}

// The destructor undoes what Make and CreateSurfaceFrom set up, under the lock.
Surface::~Surface()
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    // This runs first so a kept frame still pointing into pixels_ is copied out before the vector
    // is freed.
    BeforeSurfaceChanges(pixels_.data());
    if (dc_)
        PavoDeleteSurfaceDC(dc_);
    if (backBuffer_) {
        // The back buffer's pointer to this front is cleared first, so it never points at a
        // deleted surface, and then the chain's reference to it is dropped.
        backBuffer_->front_ = nullptr;
        backBuffer_->Release();
    }
    if (clipper_)
        clipper_->Release();
    if (palette_)
        palette_->Release();
    // This is zero for the primary, for system and managed surfaces, and for surfaces whose
    // creation failed before the charge.
    VideoMemoryInUse() -= budgetBytes_;
    Device& d = *device_;
    d.surfaces.erase(std::remove(d.surfaces.begin(), d.surfaces.end(), this), d.surfaces.end());
    // Clearing the device's primary lets a new primary be created afterwards.
    if (d.primary == this)
        d.primary = nullptr;
}

// Takes over the caller's reference to back; front_ is a plain back-pointer that holds no
// reference.
void Surface::AttachBackBuffer(Surface* back)
{
    backBuffer_ = back;
    back->front_ = this;
}

Surface* SurfaceFrom(IUnknown* unknown)
{
    // Both interface pointers of a surface lead here; anything else is not ours.
    if (!unknown)
        return nullptr;
    // Any object that is not a Surface casts to null and is rejected by callers as an invalid
    // object.
    if (auto* s = dynamic_cast<Surface*>(unknown))
        return s;
    return nullptr;
}

// --- COM ---

HRESULT Surface::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return DDERR_INVALIDPARAMS;
    // IUnknown is answered with the older surface interface.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDirectDrawSurface)) {
        AddRef();
        *object = static_cast<IDirectDrawSurface*>(this);
        return S_OK;
    }
    if (IsEqualIID(riid, IID_IDirectDrawSurface7)) {
        AddRef();
        *object = static_cast<IDirectDrawSurface7*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Surface::AddRef()
{
    return ++refs_;
}

ULONG Surface::Release()
{
    // The count is copied before a possible delete, so the returned value never reads freed
    // memory.
    ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

// --- state ---

bool Surface::CheckLost()
{
    // Loss is sticky: Restore is unsupported, so a lost surface stays lost.
    if (lost_)
        return true;
    // Only video-memory surfaces are ever lost. They are lost when the device is released, or when
    // it is in exclusive mode and its cooperative window is minimised.
    if (memory_ != Memory::Video)
        return false;
    const Device& d = *device_;
    if (d.released || (d.Exclusive() && WindowIsIconic(d.cooperativeWindow)))
        lost_ = true;
    return lost_;
}

HRESULT Surface::IsLost()
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    return CheckLost() ? DDERR_SURFACELOST : DD_OK;
}

HRESULT Surface::Restore()
{
    PavoUnexpectedCall("IDirectDrawSurface::Restore");
    return DDERR_UNSUPPORTED;
}

// The view aliases pixels_ and may write through it. palette is null when no palette is attached.
PixelView Surface::View() const
{
    PixelView v;
    v.bits = const_cast<uint8_t*>(pixels_.data());
    v.pitch = pitch_;
    v.width = width_;
    v.height = height_;
    v.format = format_;
    v.palette = palette_ ? palette_->Argb() : nullptr;
    return v;
}

// Only the buffers are exchanged. Width, pitch and format stay with each surface, so both must
// share one layout, as the flip chain built in CreateSurfaceFrom does.
void Surface::SwapPixelsWith(Surface& other)
{
    pixels_.swap(other.pixels_);
}

template <typename Desc> void Surface::Describe(Desc* desc) const
{
    // The caller's dwSize is saved, the whole description is zeroed and then dwSize is restored,
    // so no stale caller fields survive.
    DWORD size = desc->dwSize;
    *desc = Desc{};
    desc->dwSize = size;
    desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(width_);
    desc->dwHeight = static_cast<DWORD>(height_);
    desc->lPitch = pitch_;
    if (backBuffer_) {
        desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
        desc->dwBackBufferCount = 1;
    }
    if (hasSourceKey_) {
        desc->dwFlags |= DDSD_CKSRCBLT;
        desc->ddckCKSrcBlt = sourceKey_;
    }
    ToDDPixelFormat(format_, &desc->ddpfPixelFormat);
    SetCaps(desc, caps_, caps2_);
}

template <typename Desc> HRESULT Surface::DescribeAs(Desc* desc)
{
    // The size must match the description type, so a 124-byte description passed to the older
    // overload is rejected.
    if (!desc || desc->dwSize != sizeof(Desc))
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    Describe(desc);
    return DD_OK;
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC desc)
{
    return DescribeAs(desc);
}

HRESULT Surface::GetSurfaceDesc(LPDDSURFACEDESC2 desc)
{
    return DescribeAs(desc);
}

HRESULT Surface::GetPixelFormat(LPDDPIXELFORMAT format)
{
    if (!format)
        return DDERR_INVALIDPARAMS;
    ToDDPixelFormat(format_, format);
    return DD_OK;
}

// --- Lock and Unlock ---

template <typename Desc> HRESULT Surface::LockAs(LPRECT rect, Desc* desc, DWORD flags)
{
    // Lock hands out a pointer into pixels_. One lock can be held at a time, and never while a
    // device context is out.
    if (!desc || desc->dwSize != sizeof(Desc))
        return DDERR_INVALIDPARAMS;
    if ((flags & DDLOCK_READONLY) && (flags & DDLOCK_WRITEONLY))
        return DDERR_INVALIDPARAMS;
    if (HRESULT injected = InjectedFailure(FailCall::Lock); FAILED(injected))
        return injected;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    if (CheckLost())
        return DDERR_SURFACELOST;
    if (locked_ || dc_)
        return DDERR_SURFACEBUSY;
    // With no rectangle the whole surface is locked.
    RECT r = {0, 0, width_, height_};
    if (rect) {
        r = *rect;
        // The rectangle must be non-empty and lie inside the surface; right and bottom are
        // exclusive, so {0, 0, 640, 480} on a 640 by 480 surface passes.
        if (r.left < 0 || r.top < 0 || r.right > width_ || r.bottom > height_ || r.left >= r.right ||
            r.top >= r.bottom)
            return DDERR_INVALIDRECT;
    }
    // A read-only lock leaves a kept frame where it is because the pixels will not change.
    if (!(flags & DDLOCK_READONLY))
        BeforeSurfaceChanges(pixels_.data());
    Describe(desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    // lpSurface points at the rectangle's top-left corner while lPitch stays the full row pitch.
    // For example, left 10 and top 2 with pitch 1280 at 2 bytes per pixel gives an offset of 2 ×
    // 1280 + 20 = 2580.
    desc->lpSurface = pixels_.data() + static_cast<ptrdiff_t>(r.top) * pitch_ + r.left * format_.BytesPerPixel();
    locked_ = true;
    return DD_OK;
}

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE)
{
    return LockAs(rect, desc, flags);
}

HRESULT Surface::Lock(LPRECT rect, LPDDSURFACEDESC2 desc, DWORD flags, HANDLE)
{
    return LockAs(rect, desc, flags);
}

HRESULT Surface::DoUnlock()
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    if (!locked_)
        return DDERR_NOTLOCKED;
    locked_ = false;
    // A texture's decoded texels are rebuilt because the lock may have changed its pixels.
    if (IsTexture())
        DecodeTexels();
    // Unlocking gives the pixels back even when the surface was lost meanwhile; the loss shows on
    // the next call.
    return DD_OK;
}

// The argument is ignored; the lock does not remember its rectangle.
HRESULT Surface::Unlock(LPVOID)
{
    return DoUnlock();
}

HRESULT Surface::Unlock(LPRECT)
{
    return DoUnlock();
}

// --- device contexts ---

HRESULT Surface::GetDC(HDC* dc)
{
    if (!dc)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    if (CheckLost())
        return DDERR_SURFACELOST;
    // Only one device context is handed out at a time, and never while the surface is locked,
    // because both write the same pixels.
    if (dc_)
        return DDERR_DCALREADYCREATED;
    if (locked_)
        return DDERR_SURFACEBUSY;
    BeforeSurfaceChanges(pixels_.data());
    PavoDCTarget target;
    target.bits = pixels_.data();
    target.pitch = pitch_;
    target.width = width_;
    target.height = height_;
    target.bitsPerPixel = format_.bitsPerPixel;
    target.redMask = format_.red;
    target.greenMask = format_.green;
    target.blueMask = format_.blue;
    // The device context draws straight into pixels_ in the surface's own bit depth and colour
    // masks.
    dc_ = PavoCreateSurfaceDC(target);
    *dc = dc_;
    return DD_OK;
}

HRESULT Surface::ReleaseDC(HDC dc)
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    if (!dc_)
        return DDERR_NODC;
    // Only the handle GetDC gave out can be released.
    if (dc != dc_)
        return DDERR_INVALIDPARAMS;
    PavoDeleteSurfaceDC(dc_);
    dc_ = nullptr;
    return DD_OK;
}

// --- colour key, clipper, palette ---

HRESULT Surface::SetColorKey(DWORD flags, LPDDCOLORKEY key)
{
    // DDCKEY_COLORSPACE is stripped before the kind is compared, so a ranged source key is
    // accepted too.
    const DWORD kind = flags & ~DDCKEY_COLORSPACE;
    if (kind != DDCKEY_SRCBLT) {
        PavoUnexpectedCall("IDirectDrawSurface::SetColorKey (other than a source blit key)");
        return DDERR_UNSUPPORTED;
    }
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    if (CheckLost())
        return DDERR_SURFACELOST;
    // A null key removes the source key.
    if (!key) {
        hasSourceKey_ = false;
        return DD_OK;
    }
    // Both ends are masked to the bits the format holds.
    const uint32_t mask = format_.ValueMask();
    DDCOLORKEY k = *key;
    k.dwColorSpaceLowValue &= mask;
    // Without DDCKEY_COLORSPACE the high end is set equal to the low end, so the key matches a
    // single value.
    k.dwColorSpaceHighValue = (flags & DDCKEY_COLORSPACE) ? (k.dwColorSpaceHighValue & mask) : k.dwColorSpaceLowValue;
    // An inverted range is rejected and leaves the previous key in place.
    if (k.dwColorSpaceHighValue < k.dwColorSpaceLowValue)
        return DDERR_INVALIDPARAMS;
    sourceKey_ = k;
    hasSourceKey_ = true;
    return DD_OK;
}

HRESULT Surface::GetColorKey(DWORD flags, LPDDCOLORKEY key)
{
    // The flags must be exactly DDCKEY_SRCBLT, since that is the only key kept.
    if (!key || flags != DDCKEY_SRCBLT)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    if (!hasSourceKey_)
        return DDERR_NOCOLORKEY;
    *key = sourceKey_;
    return DD_OK;
}

HRESULT Surface::SetClipper(LPDIRECTDRAWCLIPPER clipper)
{
    Clipper* c = nullptr;
    if (clipper && !(c = ClipperFrom(clipper)))
        return DDERR_INVALIDOBJECT;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    // The new clipper is referenced before the old one is released, so setting the same clipper
    // again never drops it to zero references. A null clipper detaches.
    if (c)
        c->AddRef();
    if (clipper_)
        clipper_->Release();
    clipper_ = c;
    return DD_OK;
}

HRESULT Surface::GetClipper(LPDIRECTDRAWCLIPPER* clipper)
{
    if (!clipper)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    *clipper = clipper_;
    if (!clipper_)
        return DDERR_NOCLIPPERATTACHED;
    clipper_->AddRef();
    return DD_OK;
}

HRESULT Surface::SetPalette(LPDIRECTDRAWPALETTE palette)
{
    Palette* p = nullptr;
    if (palette && !(p = PaletteFrom(palette)))
        return DDERR_INVALIDOBJECT;
    // Only a palettized surface takes a palette. This check and the object check above run before
    // the lock is taken.
    if (!format_.palettized)
        return DDERR_NOTPALETTIZED;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    if (CheckLost())
        return DDERR_SURFACELOST;
    // The same reference order as in SetClipper applies here.
    if (p)
        p->AddRef();
    if (palette_)
        palette_->Release();
    palette_ = p;
    // A texture's texels are rebuilt so they use the new palette colours.
    if (IsTexture())
        DecodeTexels();
    return DD_OK;
}

void Surface::DecodeTexels()
{
    auto texels = std::make_shared<D3DTexels>();
    // This zeroed 256-entry table is used when no palette is attached, so palettized texels decode
    // to zero.
    static const uint32_t kBlack[256] = {};
    PixelView view = View();
    Pavo::DDraw::DecodeTexels(view.bits, view.pitch, view.width, view.height, view.format,
                              view.palette ? view.palette : kBlack, texels.get());
    // A new shared object replaces the old one, so anyone holding texels from Texels keeps an
    // unchanged snapshot.
    texels_ = std::move(texels);
}

std::shared_ptr<const D3DTexels> Surface::Texels()
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    // Texels are decoded on first request and afterwards only on Unlock or SetPalette.
    if (!texels_)
        DecodeTexels();
    return texels_;
}

HRESULT Surface::GetPalette(LPDIRECTDRAWPALETTE* palette)
{
    if (!palette)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    *palette = palette_;
    if (!palette_)
        return DDERR_NOPALETTEATTACHED;
    palette_->AddRef();
    return DD_OK;
}

// --- attached surfaces ---

Surface* Surface::Attached(DWORD caps)
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    // Only the back buffer can be found. The caps must include BACKBUFFER or FLIP and nothing
    // outside the listed chain bits, so DDSCAPS_BACKBUFFER finds it while DDSCAPS_TEXTURE does
    // not.
    if (!backBuffer_ || !(caps & (DDSCAPS_BACKBUFFER | DDSCAPS_FLIP)) || (caps & ~(DDSCAPS_BACKBUFFER | DDSCAPS_FLIP |
                                                                                     DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY |
                                                                                     DDSCAPS_LOCALVIDMEM | DDSCAPS_COMPLEX)))
        return nullptr;
    // The caller receives its own reference.
    backBuffer_->AddRef();
    return backBuffer_;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS caps, IDirectDrawSurface** attached)
{
    if (!caps || !attached)
        return DDERR_INVALIDPARAMS;
    Surface* s = Attached(caps->dwCaps);
    *attached = s;
    return s ? DD_OK : DDERR_NOTFOUND;
}

HRESULT Surface::GetAttachedSurface(LPDDSCAPS2 caps, IDirectDrawSurface7** attached)
{
    if (!caps || !attached)
        return DDERR_INVALIDPARAMS;
    Surface* s = Attached(caps->dwCaps);
    *attached = s;
    return s ? DD_OK : DDERR_NOTFOUND;
}

} // namespace Pavo::DDraw
