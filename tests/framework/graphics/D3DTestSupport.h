// A display in 3-D over the DirectDraw and Direct3D stand-ins and a real (headless) window, with a
// private registry, for the renderer, texture-set and device-test tests.
#pragma once

#include "tests/support/ScopedEnv.h"
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/DDImage.h"
#include "framework/images/ImageHost.h"
#include "platform/win32/WinWindow.h"

#include <unistd.h>

namespace D3DTest {

using namespace Pavo;

inline LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(hwnd, message, w, l);
}

inline HWND MakeWindow()
{
    static bool registered = false;
    if (!registered) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = L"D3DTestWindow";
        RegisterClassW(&wc);
        registered = true;
    }
    return CreateWindowExW(0, L"D3DTestWindow", L"", WS_POPUP, 0, 0, 1024, 768, nullptr, nullptr, nullptr, nullptr);
}

// A private registry folder for the test's lifetime.
class ScopedRegistry
{
public:
    ScopedRegistry()
    {
        char pattern[] = "/tmp/pavo-d3d-XXXXXX";
        mDir = mkdtemp(pattern);
        mEnv = std::make_unique<PavoTest::ScopedEnv>("PAVO_REGISTRY_DIR", mDir.c_str());
    }
    ~ScopedRegistry()
    {
        mEnv.reset();
        std::string cmd = "rm -rf '" + mDir + "'";
        if (std::system(cmd.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << mDir;
    }
    const std::string& Dir() const { return mDir; }

private:
    std::string mDir;
    std::unique_ptr<PavoTest::ScopedEnv> mEnv;
};

// Images made while a Display3D lives answer to it: its layout and its 3-D flag.
class DisplayHost : public DefaultImageHost
{
public:
    explicit DisplayHost(const DDInterface* d) : mDisplay(d) {}
    const NativeDisplay* GetNativeDisplay() const override { return mDisplay; }
    bool DisplayDrawsIn3D() const override { return mDisplay->mIs3D; }

private:
    const DDInterface* mDisplay;
};

// Full screen at the desktop's 1024 x 768 with 16- or 32-bit surfaces, drawing in 3-D.
struct Display3D
{
    ScopedRegistry registry;
    DisplayOwnerDefaults owner;
    HWND hwnd = nullptr;
    std::unique_ptr<DDInterface> dd;
    std::unique_ptr<DisplayHost> host;

    // autoDetect: the device test runs and its recommendation decides.
    explicit Display3D(int32_t bits = 32, bool is3D = true, bool autoDetect = false)
    {
        owner.mFullscreenBits = bits;
        owner.mAutoDetect3D = autoDetect;
        owner.mRegKey = "PavoTest\\D3D";
        hwnd = MakeWindow();
        dd = std::make_unique<DDInterface>(&owner);
        host = std::make_unique<DisplayHost>(dd.get());
        SetImageHost(host.get());
        dd->mIs3D = is3D;
        result = dd->InitDisplay(hwnd, false);
    }
    ~Display3D()
    {
        dd.reset();
        SetImageHost(nullptr);
        DestroyWindow(hwnd);
    }
    D3DInterface& R() { return *dd->mD3DInterface; }
    int32_t result = -1;

    // The draw surface as 0xRRGGBB (16-bit pixels widened by bit repetition).
    std::vector<uint32_t> Pixels() const { return SurfacePixels(dd->mDrawSurface); }

    static std::vector<uint32_t> SurfacePixels(IDirectDrawSurface* s)
    {
        DDSURFACEDESC d{};
        d.dwSize = sizeof(d);
        std::vector<uint32_t> out;
        if (FAILED(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
            return out;
        out.resize(size_t(d.dwWidth) * d.dwHeight);
        for (DWORD y = 0; y < d.dwHeight; ++y) {
            const auto* row = static_cast<const uint8_t*>(d.lpSurface) + size_t(y) * d.lPitch;
            for (DWORD x = 0; x < d.dwWidth; ++x) {
                uint32_t p;
                if (d.ddpfPixelFormat.dwRGBBitCount == 32) {
                    p = reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
                } else {
                    const uint32_t v = reinterpret_cast<const uint16_t*>(row)[x];
                    const uint32_t r = (v >> 11) & 31, g = (v >> 5) & 63, b = v & 31;
                    p = ((r << 3 | r >> 2) << 16) | ((g << 2 | g >> 4) << 8) | (b << 3 | b >> 2);
                }
                out[size_t(y) * d.dwWidth + x] = p;
            }
        }
        s->Unlock(nullptr);
        return out;
    }
};

// Largest per-channel difference of two 0xRRGGBB values.
inline int ChannelDistance(uint32_t a, uint32_t b)
{
    int worst = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF));
        worst = d > worst ? d : worst;
    }
    return worst;
}

} // namespace D3DTest
