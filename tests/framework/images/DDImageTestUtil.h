// A display device over the DirectDraw stand-in for surface-image tests: a full-screen mode of the
// asked depth (5-6-5, 5-5-5 or 32-bit), its primary, and an image host answering with the display.
#pragma once

#include "tests/support/ScopedEnv.h"
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/DDInterface.h"
#include "framework/images/DDImage.h"
#include "framework/images/ImageHost.h"

namespace DDTest {

using namespace Pavo;

using EnvSetting = PavoTest::ScopedEnv;

// Memory images made while it lives premultiply for the display's layout.
class DisplayHost : public DefaultImageHost
{
public:
    // Keeps the display pointer without owning it; the TestDisplay that owns the display outlives
    // this host.
    explicit DisplayHost(const NativeDisplay* d) : mDisplay(d) {}
    const NativeDisplay* GetNativeDisplay() const override { return mDisplay; }

private:
    const NativeDisplay* mDisplay;
};

// Members are built in declaration order: the primary-layout setting before the display, and owner
// before dd, which is given its address.
struct TestDisplay
{
    std::unique_ptr<EnvSetting> primaryMasks;
    DisplayOwnerDefaults owner;
    std::unique_ptr<DDInterface> dd;
    std::unique_ptr<DisplayHost> host;

    // layout: "565", "555" or "32".
    explicit TestDisplay(const std::string& layout)
    {
        // Only the "555" layout sets the primary mask value; "565" and "32" pass nullptr.
        primaryMasks = std::make_unique<EnvSetting>("PAVO_DDRAW_PRIMARY", layout == "555" ? "555" : nullptr);
        dd = std::make_unique<DDInterface>(&owner);
        host = std::make_unique<DisplayHost>(dd.get());
        // Installed before any image is made, so that images created later, including
        // default-constructed ones, see this display.
        SetImageHost(host.get());
        const HWND window = reinterpret_cast<HWND>(0x5151);
        EXPECT_EQ(DirectDrawCreateEx(nullptr, reinterpret_cast<void**>(&dd->mDD7), IID_IDirectDraw7, nullptr), DD_OK);
        // Both the seventh- and first-generation interfaces are held, so a test can drop mDD7 and
        // still make surfaces through mDD.
        EXPECT_EQ(dd->mDD7->QueryInterface(IID_IDirectDraw, reinterpret_cast<void**>(&dd->mDD)), DD_OK);
        dd->mHWnd = window;
        EXPECT_EQ(dd->mDD->SetCooperativeLevel(window, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
        // "565" and "555" both use a 16-bit mode; their masks come from the primary.
        EXPECT_EQ(dd->mDD->SetDisplayMode(1024, 768, layout == "32" ? 32 : 16), DD_OK);
        DDSURFACEDESC2 desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_CAPS;
        desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
        EXPECT_EQ(dd->CreateSurfaceLocked(&desc, &dd->mPrimarySurface), DD_OK);
        DDSURFACEDESC pd{};
        pd.dwSize = sizeof(pd);
        pd.dwFlags = DDSD_PIXELFORMAT;
        // The primary's pixel format is read back and drives the conversion tables, so the images
        // convert to the same masks the surfaces use.
        EXPECT_EQ(dd->mPrimarySurface->GetSurfaceDesc(&pd), DD_OK);
        dd->SetPixelFormatAndTables(int32_t(pd.ddpfPixelFormat.dwRGBBitCount), pd.ddpfPixelFormat.dwRBitMask,
                                    pd.ddpfPixelFormat.dwGBitMask, pd.ddpfPixelFormat.dwBBitMask);
    }
    ~TestDisplay()
    {
        // The display is destroyed while the host is still installed; the global host is cleared
        // only afterwards.
        dd.reset();
        SetImageHost(nullptr);
    }

    // A surface image made from ARGB pixels (no surface yet).
    std::unique_ptr<DDImage> Image(const std::vector<uint32_t>& argb, int w, int h)
    {
        auto img = std::make_unique<DDImage>(dd.get());
        img->SetPixels(argb.data(), w, h, true);
        return img;
    }
    std::unique_ptr<MemoryImage> Memory(const std::vector<uint32_t>& argb, int w, int h)
    {
        auto img = std::make_unique<MemoryImage>();
        img->SetPixels(argb.data(), w, h, true);
        return img;
    }
};

// The surface's pixels, read through a plain lock.
inline std::vector<uint32_t> SurfacePixels(IDirectDrawSurface* s)
{
    // Reads the whole surface, one uint32_t per pixel, widening 16-bit pixels. A failed lock gives
    // an empty vector.
    DDSURFACEDESC d{};
    d.dwSize = sizeof(d);
    std::vector<uint32_t> out;
    if (FAILED(s->Lock(nullptr, &d, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        return out;
    for (DWORD y = 0; y < d.dwHeight; ++y)
        for (DWORD x = 0; x < d.dwWidth; ++x) {
            // Rows are found through lPitch, so any padding at the end of a row is skipped.
            const uint8_t* p = static_cast<const uint8_t*>(d.lpSurface) + y * d.lPitch;
            if (d.ddpfPixelFormat.dwRGBBitCount == 32) {
                uint32_t v;
                std::memcpy(&v, p + x * 4, 4);
                out.push_back(v);
            } else {
                uint16_t v;
                std::memcpy(&v, p + x * 2, 2);
                out.push_back(v);
            }
        }
    s->Unlock(nullptr);
    return out;
}

} // namespace DDTest
