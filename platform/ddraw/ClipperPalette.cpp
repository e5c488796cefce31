/*
 * Implements the clipper and palette objects of the display layer; each is a reference-counted COM
 * object that deletes itself when its count reaches zero. The clipper only stores a window handle.
 * The palette keeps each entry twice: once as the caller's PALETTEENTRY, and once as a packed ARGB
 * word built when the entry is set. Reads and writes of the handle and of palette entries hold the
 * shared StateMutex. ClipperFrom and PaletteFrom turn interface pointers back into these classes,
 * and yield null for objects of any other class.
 */
#include "platform/ddraw/DDrawImpl.h"

#include <algorithm>

namespace Pavo::DDraw {

HRESULT Clipper::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return DDERR_INVALIDPARAMS;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDirectDrawClipper)) {
        AddRef();
        *object = static_cast<IDirectDrawClipper*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Clipper::AddRef()
{
    return ++refs_;
}

ULONG Clipper::Release()
{
    ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Clipper::GetHWnd(HWND* hwnd)
{
    if (!hwnd)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    *hwnd = hwnd_;
    return DD_OK;
}

HRESULT Clipper::IsClipListChanged(BOOL* changed)
{
    if (!changed)
        return DDERR_INVALIDPARAMS;
    *changed = FALSE;
    return DD_OK;
}

HRESULT Clipper::SetHWnd(DWORD flags, HWND hwnd)
{
    if (flags != 0)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    hwnd_ = hwnd;
    return DD_OK;
}

Palette::Palette(DWORD caps, const PALETTEENTRY* entries) : caps_(caps)
{
    // caps_ is already set by the initializer list, so SetEntries packs all 256 ARGB words with
    // the right alpha rule.
    SetEntries(0, 0, 256, const_cast<LPPALETTEENTRY>(entries));
}

HRESULT Palette::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return DDERR_INVALIDPARAMS;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDirectDrawPalette)) {
        AddRef();
        *object = static_cast<IDirectDrawPalette*>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG Palette::AddRef()
{
    return ++refs_;
}

ULONG Palette::Release()
{
    ULONG left = --refs_;
    if (left == 0)
        delete this;
    return left;
}

HRESULT Palette::GetCaps(LPDWORD caps)
{
    if (!caps)
        return DDERR_INVALIDPARAMS;
    *caps = caps_;
    return DD_OK;
}

HRESULT Palette::GetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries)
{
    // start may equal 256 only with count 0. Comparing count with 256 - start avoids overflowing
    // start + count, so start 250 accepts up to 6 entries and refuses 7.
    if (flags != 0 || !entries || start > 256 || count > 256 - start)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    std::copy(entries_ + start, entries_ + start + count, entries);
    return DD_OK;
}

HRESULT Palette::SetEntries(DWORD flags, DWORD start, DWORD count, LPPALETTEENTRY entries)
{
    if (flags != 0 || !entries || start > 256 || count > 256 - start)
        return DDERR_INVALIDPARAMS;
    std::lock_guard<std::recursive_mutex> lock(StateMutex());
    for (DWORD i = 0; i < count; ++i) {
        const PALETTEENTRY& e = entries[i];
        entries_[start + i] = e;
        // Without DDPCAPS_ALPHA the alpha byte is forced opaque, so red 0x12, green 0x34 and blue
        // 0x56 pack to 0xFF123456. With the flag, peFlags becomes the alpha byte.
        uint32_t a = (caps_ & DDPCAPS_ALPHA) ? e.peFlags : 0xFFu;
        argb_[start + i] =
            a << 24 | static_cast<uint32_t>(e.peRed) << 16 | static_cast<uint32_t>(e.peGreen) << 8 | e.peBlue;
    }
    return DD_OK;
}

Clipper* ClipperFrom(IDirectDrawClipper* clipper)
{
    return dynamic_cast<Clipper*>(clipper);
}

Palette* PaletteFrom(IDirectDrawPalette* palette)
{
    return dynamic_cast<Palette*>(palette);
}

} // namespace Pavo::DDraw
