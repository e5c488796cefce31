/*
 * Implements the DirectDraw object. Each DirectDrawObject owns a shared Device that holds its
 * cooperative level, display mode and surfaces, and the methods here change that state under the
 * process-wide recursive StateMutex. SetCooperativeLevel must grant exclusive mode before
 * SetDisplayMode accepts a mode. A mode change, leaving exclusive mode, restoring the mode or the
 * final Release marks surfaces lost and switches the window between full-screen and windowed
 * presentation. DirectDrawCreate and DirectDrawCreateEx run one shared argument check before
 * allocating the object.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/ddraw/DDrawControls.h"
#include "platform/ddraw/D3DDevice.h"
#include "platform/ddraw/DDrawImpl.h"
#include "platform/ddraw/Presenter.h"
#include "platform/ddraw/WindowQueries.h"
#include "platform/win32/WinDebug.h"

namespace Pavo::DDraw {

namespace {

// Only one DirectDraw object at a time holds exclusive mode.
const Device* gExclusiveOwner = nullptr;

// Adjusts a primary surface's reported layout as PrimaryMaskControl asks. Rgb555 replaces only a
// 16-bit layout, so 565 becomes 0x7C00/0x03E0/0x001F. Bgr swaps the red and blue masks at any
// depth, so an X8888 red of 0xFF0000 becomes 0xFF. It returns true in every case, so PrimaryLayout
// fails only when the desktop format cannot be described.
bool ApplyPrimaryControl(PixelFormat* format)
{
    switch (PrimaryMaskControl()) {
    case PrimaryMasks::Normal:
        break;
    case PrimaryMasks::Rgb555:
        if (format->bitsPerPixel == 16)
            *format = Format555();
        break;
    case PrimaryMasks::Bgr:
        std::swap(format->red, format->blue);
        break;
    }
    return true;
}

} // namespace

// Recursive, so code that already holds the lock can take it again.
std::recursive_mutex& StateMutex()
{
    static std::recursive_mutex mutex;
    return mutex;
}

// Byte count compared with the budget by GetAvailableVidMem.
std::atomic<uint64_t>& VideoMemoryInUse()
{
    static std::atomic<uint64_t> used{0};
    return used;
}

// The set mode is used only while exclusive with a mode set; otherwise the current desktop size
// and format are used. Either way the result passes through ApplyPrimaryControl.
bool Device::PrimaryLayout(PixelFormat* format, int* width, int* height) const
{
    if (Exclusive() && modeSet) {
        *format = modeFormat;
        *width = modeWidth;
        *height = modeHeight;
    } else {
        DesktopMode desktop = Desktop();
        if (!DesktopFormat(desktop, format))
            return false;
        *width = desktop.width;
        *height = desktop.height;
    }
    return ApplyPrimaryControl(format);
}

// Only plain surfaces in system memory keep their contents; every other surface of this device is
// marked lost.
void Device::LoseVideoMemory()
{
    for (Surface* s : surfaces) {
        if (s->GetKind() != Surface::Kind::Plain || s->GetMemory() == Surface::Memory::Video)
            s->MarkLost();
    }
}

DirectDrawObject::DirectDrawObject() : device_(std::make_shared<Device>())
{
}

DirectDrawObject::~DirectDrawObject() = default;

// An IDirect3D7 request builds a separate object through MakeDirect3D instead of adding a
// reference to this one, and a null result becomes E_NOINTERFACE.
HRESULT DirectDrawObject::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return DDERR_INVALIDPARAMS;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDirectDraw)) {
        AddRef();
        *object = static_cast<IDirectDraw*>(this);
        return S_OK;
    }
    if (IsEqualIID(riid, IID_IDirectDraw7)) {
        AddRef();
        *object = static_cast<IDirectDraw7*>(this);
        return S_OK;
    }
    if (IsEqualIID(riid, IID_IDirect3D7)) {
        *object = MakeDirect3D(static_cast<IDirectDraw7*>(this));
        return *object ? S_OK : E_NOINTERFACE;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG DirectDrawObject::AddRef()
{
    return ++refs_;
}

ULONG DirectDrawObject::Release()
{
    ULONG left = --refs_;
    if (left == 0) {
        {
            // The device is torn down under the state lock before delete. device_ is a shared_ptr,
            // so any other copies of it keep the Device alive, now flagged released.
            std::lock_guard<std::recursive_mutex> lock(StateMutex());
            LeaveExclusive();
            device_->released = true;
            device_->LoseVideoMemory();
        }
        delete this;
    }
    return left;
}

// Does nothing unless the device is exclusive. Surfaces are lost only if a mode was set. The
// global owner slot is cleared only when this device holds it, and cooperativeWindow is kept for
// ShowWindowed.
void DirectDrawObject::LeaveExclusive()
{
    Device& d = *device_;
    if (!d.Exclusive())
        return;
    if (d.modeSet)
        d.LoseVideoMemory();
    d.modeSet = false;
    d.cooperativeFlags = 0;
    if (gExclusiveOwner == &d)
        gExclusiveOwner = nullptr;
    ShowWindowed(d.cooperativeWindow);
}

HRESULT DirectDrawObject::SetCooperativeLevel(HWND hwnd, DWORD flags)
{
    if (HRESULT injected = InjectedFailure(FailCall::CooperativeLevel); FAILED(injected))
        return injected;
    const bool normal = flags & DDSCL_NORMAL;
    const bool exclusive = flags & DDSCL_EXCLUSIVE;
    const bool fullscreen = flags & DDSCL_FULLSCREEN;
    // Exactly one of NORMAL and EXCLUSIVE must be set, FULLSCREEN must match EXCLUSIVE, and
    // exclusive needs a window. For example, EXCLUSIVE alone and NORMAL|FULLSCREEN are both
    // rejected.
    if (normal == exclusive || exclusive != fullscreen || (exclusive && !hwnd))
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    Device& d = *device_;
    // Only another device holding exclusive mode blocks this call; the same device may ask again.
    if (exclusive && gExclusiveOwner && gExclusiveOwner != &d)
        return DDERR_EXCLUSIVEMODEALREADYSET;
    // This runs before the flags are overwritten, because LeaveExclusive tests the current flags
    // to decide whether there is anything to undo.
    if (normal)
        LeaveExclusive();
    d.cooperativeWindow = hwnd;
    d.cooperativeFlags = flags;
    if (exclusive)
        gExclusiveOwner = &d;
    return DD_OK;
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel)
{
    if (HRESULT injected = InjectedFailure(FailCall::DisplayMode); FAILED(injected))
        return injected;
    // Sizes run from 1 to 8192 on each side; only 16 bits (565) and 32 bits (X8888) are accepted.
    if (width == 0 || height == 0 || width > 8192 || height > 8192)
        return DDERR_INVALIDMODE;
    PixelFormat format;
    if (bitsPerPixel == 16)
        format = Format565();
    else if (bitsPerPixel == 32)
        format = FormatX8888();
    else
        return DDERR_INVALIDMODE;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    Device& d = *device_;
    if (!d.Exclusive())
        return DDERR_NOEXCLUSIVEMODE;
    // Surfaces are lost only when size or format differs from the current mode, so setting the
    // same mode again keeps them.
    bool changed = !d.modeSet || d.modeWidth != static_cast<int>(width) ||
                   d.modeHeight != static_cast<int>(height) || !(d.modeFormat == format);
    if (changed)
        d.LoseVideoMemory();
    d.modeSet = true;
    d.modeWidth = static_cast<int>(width);
    d.modeHeight = static_cast<int>(height);
    d.modeFormat = format;
    ShowFullScreen(d.cooperativeWindow, d.modeWidth, d.modeHeight);
    return DD_OK;
}

HRESULT DirectDrawObject::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate,
                                         DWORD flags)
{
    // The desktop's refresh stays as it is.
    if (flags != 0 || (refreshRate != 0 && static_cast<int>(refreshRate) != Desktop().refresh))
        return DDERR_INVALIDMODE;
    // Passes only with flags 0 and a refresh rate of 0 or the desktop's current rate.
    return SetDisplayMode(width, height, bitsPerPixel);
}

HRESULT DirectDrawObject::RestoreDisplayMode()
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    Device& d = *device_;
    if (d.modeSet) {
        d.LoseVideoMemory();
        d.modeSet = false;
        ShowWindowed(d.cooperativeWindow);
    }
    return DD_OK;
}

HRESULT DirectDrawObject::GetMonitorFrequency(LPDWORD frequency)
{
    if (!frequency)
        return DDERR_INVALIDPARAMS;
    *frequency = static_cast<DWORD>(std::max(Desktop().refresh, 0));
    return DD_OK;
}

HRESULT DirectDrawObject::GetAvailableVidMem(LPDDSCAPS2 caps, LPDWORD total, LPDWORD free)
{
    if (!caps || (!total && !free))
        return DDERR_INVALIDPARAMS;
    if (caps->dwCaps & DDSCAPS_SYSTEMMEMORY)
        return DDERR_INVALIDCAPS;
    uint64_t budget = VideoMemoryBudget();
    uint64_t used = VideoMemoryInUse().load();
    if (total)
        *total = static_cast<DWORD>(budget);
    if (free)
        *free = static_cast<DWORD>(used >= budget ? 0 : budget - used);
    return DD_OK;
}

HRESULT DirectDrawObject::TestCooperativeLevel()
{
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    const Device& d = *device_;
    // Exclusive mode counts as lost only while its window is minimised.
    if (d.Exclusive() && WindowIsIconic(d.cooperativeWindow))
        return DDERR_NOEXCLUSIVEMODE;
    return DD_OK;
}

HRESULT DirectDrawObject::GetDeviceIdentifier(LPDDDEVICEIDENTIFIER2 identifier, DWORD flags)
{
    if (!identifier || (flags & ~DDGDI_GETHOSTIDENTIFIER))
        return DDERR_INVALIDPARAMS;
    // The structure is zeroed first, so fields not set here read zero, and snprintf truncates the
    // strings to their field sizes.
    std::memset(identifier, 0, sizeof(*identifier));
    const DisplayIdentity id = DescribeDisplay();
    std::snprintf(identifier->szDriver, sizeof(identifier->szDriver), "%s", id.driver.c_str());
    std::snprintf(identifier->szDescription, sizeof(identifier->szDescription), "%s", id.description.c_str());
    // The top 16 bits hold 7, the next 16 hold 1 and the low 32 bits are 0.
    identifier->liDriverVersion.QuadPart = (7ll << 48) | (1ll << 32);
    identifier->guidDeviceIdentifier = id.guid;
    return DD_OK;
}

HRESULT DirectDrawObject::WaitForVerticalBlank(DWORD, HANDLE)
{
    PavoUnexpectedCall("IDirectDraw::WaitForVerticalBlank");
    return DDERR_UNSUPPORTED;
}

HRESULT DirectDrawObject::FlipToGDISurface()
{
    Surface* front = nullptr;
    {
        std::lock_guard<std::recursive_mutex> lock(StateMutex());
        Device& d = *device_;
        // A parity of 0 returns at once without flipping.
        if (!d.primary || d.flipParity == 0)
            return DD_OK;
        front = d.primary;
        // The extra reference keeps the surface alive after the lock is released and while Flip
        // runs.
        front->AddRef();
    }
    HRESULT hr = front->Flip(static_cast<IDirectDrawSurface7*>(nullptr), DDFLIP_NOVSYNC);
    front->Release();
    return hr;
}

HRESULT DirectDrawObject::CreateClipper(DWORD flags, LPDIRECTDRAWCLIPPER* clipper, IUnknown* outer)
{
    if (!clipper || flags != 0)
        return DDERR_INVALIDPARAMS;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    *clipper = new (std::nothrow) Clipper();
    return *clipper ? DD_OK : DDERR_OUTOFMEMORY;
}

HRESULT DirectDrawObject::CreatePalette(DWORD flags, LPPALETTEENTRY entries, LPDIRECTDRAWPALETTE* palette,
                                        IUnknown* outer)
{
    if (!palette || !entries)
        return DDERR_INVALIDPARAMS;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    const DWORD known = DDPCAPS_8BIT | DDPCAPS_ALPHA | DDPCAPS_ALLOW256 | DDPCAPS_INITIALIZE;
    // DDPCAPS_8BIT is required, and no flag outside the four listed is allowed.
    if (!(flags & DDPCAPS_8BIT) || (flags & ~known))
        return DDERR_INVALIDPARAMS;
    *palette = new (std::nothrow) Palette(flags, entries);
    return *palette ? DD_OK : DDERR_OUTOFMEMORY;
}

} // namespace Pavo::DDraw

using Pavo::DDraw::DirectDrawObject;
using Pavo::DDraw::FailCall;

namespace {

HRESULT CheckCreateArguments(GUID* driver, void* out, IUnknown* outer)
{
    if (!out)
        return DDERR_INVALIDPARAMS;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    // Null, DDCREATE_HARDWAREONLY (1) and DDCREATE_EMULATIONONLY (2) all name the one display.
    if (reinterpret_cast<uintptr_t>(driver) > 2 && !IsEqualGUID(*driver, Pavo::DDraw::DescribeDisplay().guid))
        return DDERR_INVALIDDIRECTDRAWGUID;
    // When nothing is injected, the success code comes from InjectedFailure itself.
    return Pavo::DDraw::InjectedFailure(FailCall::Create);
}

} // namespace

HRESULT DirectDrawCreate(GUID* driver, LPDIRECTDRAW* directDraw, IUnknown* outer)
{
    HRESULT hr = CheckCreateArguments(driver, directDraw, outer);
    if (FAILED(hr)) {
        // On failure the caller's pointer is set to null, if one was given.
        if (directDraw)
            *directDraw = nullptr;
        return hr;
    }
    *directDraw = static_cast<IDirectDraw*>(new DirectDrawObject());
    return DD_OK;
}

HRESULT DirectDrawCreateEx(GUID* driver, LPVOID* directDraw, REFIID iid, IUnknown* outer)
{
    HRESULT hr = CheckCreateArguments(driver, directDraw, outer);
    // The Ex form also insists on IID_IDirectDraw7, and that failure nulls the output as well.
    if (SUCCEEDED(hr) && !IsEqualIID(iid, IID_IDirectDraw7))
        hr = DDERR_INVALIDPARAMS;
    if (FAILED(hr)) {
        if (directDraw)
            *directDraw = nullptr;
        return hr;
    }
    *directDraw = static_cast<IDirectDraw7*>(new DirectDrawObject());
    return DD_OK;
}
