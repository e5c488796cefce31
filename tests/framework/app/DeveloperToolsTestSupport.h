// An application with a headless display of a chosen depth, for the developer tools' tests, and
// ImageMagick as the outside decoder of the files they write.
#pragma once

#include "AppTestSupport.h"

#include "framework/base/StrUtil.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/DDImage.h"
#include "platform/win32/Win32.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace DevTest {

// Passes every message to DefWindowProcW, so the test window behaves as a plain default window.
inline LRESULT CALLBACK PlainProc(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    return DefWindowProcW(hwnd, message, w, l);
}

// Builds a popup window, a PavoAppBase of the given size and a DDInterface initialised on that
// window. The init result is kept in mResult rather than asserted, so each test checks it and can
// print mErrorString. While the object lives, PAVO_DESKTOP holds the desktop string and the user
// data folder points into the scratch area.
class AppWithDisplay
{
public:
    // autoDetect3D: the display runs the device test first and draws in 3-D when it recommends it.
    explicit AppWithDisplay(const char* desktop, int32_t width = 64, int32_t height = 48, bool autoDetect3D = false)
        : mDesktop("PAVO_DESKTOP", desktop)
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &PlainProc;
        wc.lpszClassName = L"DeveloperToolsTestWindow";
        RegisterClassW(&wc);
        mWindow = CreateWindowExW(0, L"DeveloperToolsTestWindow", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                  nullptr, nullptr);
        mApp = std::make_unique<Pavo::PavoAppBase>();
        mApp->mWidth = width;
        mApp->mHeight = height;
        mApp->mAutoDetect3D = autoDetect3D;
        mDisplay = std::make_unique<Pavo::DDInterface>(mApp.get());
        mResult = mDisplay->InitDisplay(mWindow, true);
        mApp->mDDInterface = mDisplay.get();
        Pavo::SetUserDataFolder(Pavo::StringToWString(mScratch.Root() + "/user/"));
    }
    // Teardown runs in reverse order. The overlays are released and the app's display pointer is
    // cleared while the display still exists, then the display, the app and finally the window are
    // destroyed.
    ~AppWithDisplay()
    {
        mApp->mOverlays.Release();
        mApp->mDDInterface = nullptr;
        mDisplay.reset();
        mApp.reset();
        DestroyWindow(mWindow);
    }

    // Builds a path under the same "/user/" folder the constructor set as the user data folder.
    std::string User(const std::string& relative) const { return mScratch.Root() + "/user/" + relative; }

    AppScratch mScratch;
    PavoTest::ScopedEnv mDesktop;
    HWND mWindow = nullptr;
    std::unique_ptr<Pavo::PavoAppBase> mApp;
    std::unique_ptr<Pavo::DDInterface> mDisplay;
    int32_t mResult = -1;
};

// The screen surface's pixels as opaque 0xAARRGGBB, each channel's field moved to the top of its
// byte (what a 5- or 6-bit field reads as).
inline std::vector<uint32_t> ScreenPixels(Pavo::DDInterface& display)
{
    std::vector<uint32_t> out;
    IDirectDrawSurface* surface = display.mScreenImage->mSurface;
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof desc;
    if (!surface || FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr)))
        return out;
    const DDPIXELFORMAT& pf = desc.ddpfPixelFormat;
    // Finds the mask's shift by stripping trailing zero bits and its width by counting the ones
    // that follow. It then moves the field so its top bit lands on bit 7. Example: an R5G6B5 red
    // mask of 0xF800 gives shift 11 and width 5, so a field value of 31 becomes 31<<3 = 248.
    auto channel = [](uint32_t value, uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++shift;
        }
        int bits = 0;
        for (uint32_t m = mask; m & 1; m >>= 1)
            ++bits;
        return ((value >> shift) & mask) << (8 - bits);
    };
    // Rows are stepped by lPitch, not by width times pixel size, because a surface row can be
    // longer than its visible pixels.
    for (uint32_t y = 0; y < desc.dwHeight; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(desc.lpSurface) + static_cast<intptr_t>(y) * desc.lPitch;
        for (uint32_t x = 0; x < desc.dwWidth; ++x) {
            uint32_t v = 0;
            // Only a 32-bit surface is read 4 bytes a pixel; any other depth is read as 16-bit
            // pixels.
            if (pf.dwRGBBitCount == 32)
                std::memcpy(&v, row + x * 4, 4);
            else {
                uint16_t h;
                std::memcpy(&h, row + x * 2, 2);
                v = h;
            }
            out.push_back(0xFF000000u | (channel(v, pf.dwRBitMask) << 16) | (channel(v, pf.dwGBitMask) << 8) |
                          channel(v, pf.dwBBitMask));
        }
    }
    surface->Unlock(nullptr);
    return out;
}

// The file decoded by ImageMagick as 0xAARRGGBB pixels; empty when it cannot be read.
inline std::vector<uint32_t> DecodeWithImageMagick(const std::string& path, int& width, int& height)
{
    width = height = 0;
    // identify prints the width and height. A missing tool, an unreadable file or output that does
    // not parse leaves both at 0, and an empty vector is returned. The path is wrapped in single
    // quotes for the shell.
    std::string cmd = "identify -format '%w %h' '" + path + "' 2>/dev/null";
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        if (fscanf(pipe, "%d %d", &width, &height) != 2)
            width = height = 0;
        pclose(pipe);
    }
    std::vector<uint32_t> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    // convert writes raw 8-bit RGBA. Each complete 4-byte group is repacked as ARGB, and a
    // trailing partial group is dropped.
    cmd = "convert '" + path + "' -depth 8 rgba:- 2>/dev/null";
    if (FILE* pipe = popen(cmd.c_str(), "r")) {
        unsigned char rgba[4];
        while (fread(rgba, 1, 4, pipe) == 4)
            pixels.push_back((uint32_t(rgba[3]) << 24) | (uint32_t(rgba[0]) << 16) | (uint32_t(rgba[1]) << 8) | rgba[2]);
        pclose(pipe);
    }
    return pixels;
}

} // namespace DevTest
