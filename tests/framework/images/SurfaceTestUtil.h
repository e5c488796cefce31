// Shared pieces of the surface-kernel tests: surfaces of every layout with a guard frame, and
// sources whose premultiplied copy and run tables come from a real MemoryImage.
#pragma once

#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "BlitTestUtil.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "framework/images/SurfaceKernels.h"

namespace SurfaceTest {

using namespace Pavo;

struct LayoutCase
{
    const char* name;
    int bpp;
    uint32_t r, g, b;
    bool rgbOrdered;
};

// Every layout the kernels tell apart: 32-bit both ways round, the packed 16-bit layouts with red
// on top and at the bottom, and a 16-bit layout with other masks.
inline const std::vector<LayoutCase>& Layouts()
{
    static const std::vector<LayoutCase> kAll = {
        {"x8r8g8b8", 32, 0xFF0000, 0xFF00, 0xFF, true},    {"x8b8g8r8", 32, 0xFF, 0xFF00, 0xFF0000, false},
        {"r5g6b5", 16, 0xF800, 0x07E0, 0x001F, true},       {"x1r5g5b5", 16, 0x7C00, 0x03E0, 0x001F, true},
        {"b5g6r5", 16, 0x001F, 0x07E0, 0xF800, false},      {"x4r4g4b4", 16, 0x0F00, 0x00F0, 0x000F, true},
    };
    return kAll;
}

// The layout of that name (the names of Layouts()).
inline const LayoutCase& Layout(const char* name)
{
    for (const LayoutCase& l : Layouts())
        if (std::string(l.name) == name)
            return l;
    throw std::runtime_error(name);
}

// A display of one layout and the kernels' view of it.
struct Display
{
    NativeDisplay native;
    Surface::Format format;
    explicit Display(const LayoutCase& l)
    {
        native.SetPixelFormat(l.bpp, l.r, l.g, l.b);
        native.mRGBOrdered = l.rgbOrdered;
        format = Surface::Format::Of(native);
    }
};

// A locked-surface stand-in: width x height pixels of bpp bits, rows padded and framed by guard
// bytes so that writes outside show up.
struct Surf
{
    int width, height, bpp, pitch, pad;
    std::vector<uint8_t> bytes;
    static constexpr uint8_t kGuard = 0xA5;

    Surf(int w, int h, int bits, int padding = 8)
        : width(w), height(h), bpp(bits), pitch((w * bits / 8 + 2 * padding + 3) & ~3), pad(padding),
          bytes(static_cast<size_t>(pitch) * (h + 2), kGuard)
    {
    }
    uint8_t* First() { return bytes.data() + pitch + pad; }
    Surface::Target T() { return Surface::Target{First(), pitch, width, height}; }
    uint32_t Get(int x, int y) const
    {
        const uint8_t* p = bytes.data() + static_cast<size_t>(y + 1) * pitch + pad + x * bpp / 8;
        if (bpp == 32) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return v;
        }
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    void Set(int x, int y, uint32_t v)
    {
        uint8_t* p = bytes.data() + static_cast<size_t>(y + 1) * pitch + pad + x * bpp / 8;
        if (bpp == 32)
            std::memcpy(p, &v, 4);
        else {
            const uint16_t s = static_cast<uint16_t>(v);
            std::memcpy(p, &s, 2);
        }
    }
    void Fill(uint32_t v)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, v);
    }
    void FillRandom(std::mt19937& rng)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                Set(x, y, rng());
    }
    bool GuardIntact() const
    {
        for (int y = -1; y <= height; ++y)
            for (int i = 0; i < pitch; ++i) {
                const bool inside = y >= 0 && y < height && i >= pad && i < pad + width * bpp / 8;
                if (!inside && bytes[static_cast<size_t>(y + 1) * pitch + i] != kGuard)
                    return false;
            }
        return true;
    }
    bool operator==(const Surf& o) const { return bytes == o.bytes; }
};

// A source picture drawn through the same derived buffers the blitters read: the premultiplied
// copy in the display's layout and the alpha and additive run tables, made by a MemoryImage.
struct Picture
{
    std::unique_ptr<DefaultImageHost> host = std::make_unique<DefaultImageHost>();
    std::unique_ptr<MemoryImage> image;
    Picture(const Display& d, const std::vector<uint32_t>& argb, int w, int h)
    {
        image = std::make_unique<MemoryImage>(host.get());
        image->SetPixels(argb.data(), w, h, true);
        image->GetPremultipliedPixels(&d.native);
        image->GetAlphaRunTable();
        image->GetAdditiveRunTable(&d.native);
    }
    Surface::NativeSource Alpha(int x = 0, int y = 0) const { return At(image->mRLAlpha, x, y); }
    Surface::NativeSource Additive(int x = 0, int y = 0) const { return At(image->mRLAdditive, x, y); }
    Surface::NativeSource At(const uint8_t* runs, int x, int y) const
    {
        const size_t i = static_cast<size_t>(y) * image->mWidth + x;
        return Surface::NativeSource{image->mNativeAlpha + i, nullptr, runs + i, image->mWidth};
    }
};

inline std::vector<uint32_t> RandomArgb(std::mt19937& rng, int w, int h, BlitTest::AlphaKind kind)
{
    BlitTest::Canvas c(w, h);
    BlitTest::FillRandom(c, rng, kind);
    return c.px;
}

} // namespace SurfaceTest
