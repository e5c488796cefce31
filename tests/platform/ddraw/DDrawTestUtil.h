// Shared helpers of the display stand-in's tests.
#pragma once

#include "tests/support/ScopedEnv.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ddraw/DDraw.h"

namespace ddtest {

// Sets an environment variable for the life of the object.
using PavoTest::ScopedEnv;

// Holds one reference and releases it at the end of scope.
template <typename T> class Ref
{
public:
    // Holds one COM reference and releases it when the holder is reset or destroyed.
    Ref() = default;
    explicit Ref(T* p) : p_(p) {}
    // Copying is deleted, so each reference is released exactly once.
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    ~Ref() { Reset(); }
    void Reset()
    {
        if (p_)
            p_->Release();
        p_ = nullptr;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    // Releases any held reference before handing out the slot, so reusing a Ref as a creation
    // out-parameter does not leak the previous object.
    T** out()
    {
        Reset();
        return &p_;
    }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};

inline DDPIXELFORMAT RgbFormat(DWORD bits, DWORD r, DWORD g, DWORD b, DWORD a = 0)
{
    DDPIXELFORMAT f{};
    f.dwSize = sizeof(f);
    // DDPF_ALPHAPIXELS is set only when an alpha mask is given. The X8888 variant therefore
    // reports no alpha even though it has 32 bits.
    f.dwFlags = DDPF_RGB | (a ? DDPF_ALPHAPIXELS : 0);
    f.dwRGBBitCount = bits;
    f.dwRBitMask = r;
    f.dwGBitMask = g;
    f.dwBBitMask = b;
    f.dwRGBAlphaBitMask = a;
    return f;
}
inline DDPIXELFORMAT Format565()
{
    return RgbFormat(16, 0xF800, 0x07E0, 0x001F);
}
inline DDPIXELFORMAT Format555()
{
    return RgbFormat(16, 0x7C00, 0x03E0, 0x001F);
}
inline DDPIXELFORMAT FormatX8888()
{
    return RgbFormat(32, 0xFF0000, 0xFF00, 0xFF);
}
inline DDPIXELFORMAT FormatA8888()
{
    return RgbFormat(32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000u);
}

// A DirectDraw 7 object at the normal cooperative level.
inline IDirectDraw7* MakeDirectDraw()
{
    void* dd = nullptr;
    // The EXPECT is non-fatal, so a failed creation returns null. The cooperative level is set
    // only when an object exists. The caller owns the returned reference.
    EXPECT_EQ(DirectDrawCreateEx(nullptr, &dd, IID_IDirectDraw7, nullptr), DD_OK);
    auto* dd7 = static_cast<IDirectDraw7*>(dd);
    if (dd7) {
        EXPECT_EQ(dd7->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    }
    return dd7;
}

// When result is supplied, the caller checks the creation result itself, for tests that expect
// failure. Otherwise DD_OK is expected. The default caps request an offscreen surface in system
// memory.
inline IDirectDrawSurface7* MakeSurface(IDirectDraw7* dd, int width, int height, const DDPIXELFORMAT& format,
                                        DWORD caps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_SYSTEMMEMORY,
                                        HRESULT* result = nullptr)
{
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddpfPixelFormat = format;
    desc.ddsCaps.dwCaps = caps;
    IDirectDrawSurface7* s = nullptr;
    HRESULT hr = dd->CreateSurface(&desc, &s, nullptr);
    if (result) {
        *result = hr;
    } else {
        EXPECT_EQ(hr, DD_OK);
    }
    return s;
}

// Surface pixels in memory: reads and writes through a lock.
struct Pixels
{
    // bytes is bytes per pixel from the locked description. Each value holds one pixel's raw bytes
    // in a zeroed 32-bit word.
    int width = 0, height = 0, bytes = 0;
    std::vector<uint32_t> values; // row-major
    uint32_t at(int x, int y) const { return values[static_cast<size_t>(y) * width + x]; }
};

inline Pixels Read(IDirectDrawSurface7* s)
{
    Pixels p;
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    // Locks the whole surface read-only. Rows are stepped by lPitch, which may exceed width ×
    // bytes.
    EXPECT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr), DD_OK);
    p.width = static_cast<int>(d.dwWidth);
    p.height = static_cast<int>(d.dwHeight);
    p.bytes = static_cast<int>(d.ddpfPixelFormat.dwRGBBitCount / 8);
    for (int y = 0; y < p.height; ++y) {
        const auto* row = static_cast<const uint8_t*>(d.lpSurface) + static_cast<ptrdiff_t>(y) * d.lPitch;
        for (int x = 0; x < p.width; ++x) {
            uint32_t v = 0;
            std::memcpy(&v, row + x * p.bytes, static_cast<size_t>(p.bytes));
            p.values.push_back(v);
        }
    }
    EXPECT_EQ(s->Unlock(nullptr), DD_OK);
    return p;
}

// Fills every pixel with f(x, y).
template <typename F> void Fill(IDirectDrawSurface7* s, F f)
{
    DDSURFACEDESC2 d{};
    d.dwSize = sizeof(d);
    // ASSERT_EQ returns from this function if the lock fails, so nothing is written.
    ASSERT_EQ(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
    const int bytes = static_cast<int>(d.ddpfPixelFormat.dwRGBBitCount / 8);
    for (int y = 0; y < static_cast<int>(d.dwHeight); ++y) {
        auto* row = static_cast<uint8_t*>(d.lpSurface) + static_cast<ptrdiff_t>(y) * d.lPitch;
        for (int x = 0; x < static_cast<int>(d.dwWidth); ++x) {
            uint32_t v = f(x, y);
            // Only the first bytes-per-pixel bytes of each value are copied into the pixel.
            std::memcpy(row + x * bytes, &v, static_cast<size_t>(bytes));
        }
    }
    ASSERT_EQ(s->Unlock(nullptr), DD_OK);
}

// A deterministic pattern that touches every bit of every channel.
inline uint32_t Noise(int x, int y, uint32_t seed = 1)
{
    // Mixes x, y and seed with multiplies, then xor-shift steps. The same inputs always give the
    // same value, and a different seed gives a different pattern.
    uint32_t h = static_cast<uint32_t>(x) * 0x9E3779B1u ^ static_cast<uint32_t>(y) * 0x85EBCA77u ^ seed * 0xC2B2AE3Du;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

} // namespace ddtest

#include "platform/win32/WinWindow.h"

namespace ddtest {

// A top-level popup window whose client area is (x, y, width, height) on the desktop, shown.
inline HWND MakeWindow(int x, int y, int width, int height, const char* title = "ddraw test")
{
    // The static initializer registers the window class once per process, however many windows are
    // made.
    static const ATOM cls = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = DefWindowProcA;
        c.lpszClassName = "PavoDDrawTest";
        return RegisterClassA(&c);
    }();
    EXPECT_NE(cls, 0);
    // WS_POPUP has no border or caption, so the window rectangle is the client area. The window is
    // shown before it is returned.
    HWND hwnd = CreateWindowExA(0, "PavoDDrawTest", title, WS_POPUP, x, y, width, height, nullptr, nullptr,
                                nullptr, nullptr);
    EXPECT_NE(hwnd, nullptr);
    ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

} // namespace ddtest
