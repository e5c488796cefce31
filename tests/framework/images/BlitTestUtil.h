// Shared helpers of the pixel-kernel tests: seeded random images, run tables and pixman glue.
#pragma once

#include <pixman.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "framework/images/BlitKernels.h"

namespace BlitTest {

using Pavo::Blit::Source;
using Pavo::Blit::Target;

// A pixel buffer with a guard frame of `pad` pixels on every side, so that writes outside the
// drawing area show up.
struct Canvas
{
    int width, height, pad, pitch;
    std::vector<uint32_t> px;
    static constexpr uint32_t kGuard = 0x13579BDF;

    Canvas(int w, int h, int padding = 0, uint32_t fill = 0)
        : width(w), height(h), pad(padding), pitch(w + 2 * padding),
          px(static_cast<size_t>(w + 2 * padding) * (h + 2 * padding), kGuard)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                At(x, y) = fill;
    }
    uint32_t& At(int x, int y) { return px[static_cast<size_t>(y + pad) * pitch + x + pad]; }
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y + pad) * pitch + x + pad]; }
    Target T() { return Target{&At(0, 0), pitch, width, height}; }
    Source S(int x = 0, int y = 0) const
    {
        return Source{&px[static_cast<size_t>(y + pad) * pitch + x + pad], pitch};
    }
    bool GuardIntact() const
    {
        for (int y = -pad; y < height + pad; ++y)
            for (int x = -pad; x < width + pad; ++x)
                if ((x < 0 || y < 0 || x >= width || y >= height) && At(x, y) != kGuard)
                    return false;
        return true;
    }
};

enum class AlphaKind
{
    Opaque,
    Noise, // every alpha 0..255
    Runs,  // runs: half opaque, 40 % transparent, 10 % soft edges
    Mixed, // alpha from {0, 255, random}, changing often
};

inline void FillRandom(Canvas& c, std::mt19937& rng, AlphaKind kind)
{
    std::uniform_int_distribution<uint32_t> any(0, 0xFFFFFFFF);
    std::uniform_int_distribution<int> pct(0, 99);
    std::uniform_int_distribution<int> len(1, 300);
    for (int y = 0; y < c.height; ++y) {
        int left = 0;
        uint32_t runAlpha = 255;
        for (int x = 0; x < c.width; ++x) {
            uint32_t p = any(rng) & 0xFFFFFF;
            uint32_t a = 255;
            switch (kind) {
            case AlphaKind::Opaque:
                break;
            case AlphaKind::Noise:
                a = any(rng) & 0xFF;
                break;
            case AlphaKind::Runs:
            case AlphaKind::Mixed:
                if (left == 0) {
                    int k = pct(rng);
                    runAlpha = k < 50 ? 255 : k < 90 ? 0 : 1;
                    left = kind == AlphaKind::Runs ? (runAlpha == 1 ? 1 + len(rng) / 20 : len(rng))
                                                   : 1 + pct(rng) % 7;
                }
                --left;
                a = runAlpha == 1 ? 1 + any(rng) % 254 : runAlpha;
                break;
            }
            c.At(x, y) = a << 24 | p;
        }
    }
}

// The alpha run table of a w x h image: per pixel the length of its run of the same class
// (0, 255, other) to the end of the row, capped at 255.
inline std::vector<uint8_t> AlphaRuns(const uint32_t* px, int pitch, int w, int h)
{
    std::vector<uint8_t> runs(static_cast<size_t>(w) * h);
    auto cls = [](uint32_t p) { return (p >> 24) == 0 ? 0 : (p >> 24) == 255 ? 1 : 2; };
    for (int y = 0; y < h; ++y) {
        int n = 0;
        for (int x = w - 1; x >= 0; --x) {
            if (x < w - 1 && cls(px[y * pitch + x]) == cls(px[y * pitch + x + 1]))
                ++n;
            else
                n = 1;
            runs[static_cast<size_t>(y) * w + x] = static_cast<uint8_t>(std::min(n, 255));
        }
    }
    return runs;
}

inline int MaxChannelDiff(uint32_t a, uint32_t b)
{
    int m = 0;
    for (int s = 0; s < 32; s += 8)
        m = std::max(m, std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)));
    return m;
}

// Premultiplied copy as pixman wants it: (c * (a + 1)) >> 8 per channel.
inline std::vector<uint32_t> Premultiplied(const Canvas& c)
{
    std::vector<uint32_t> out(static_cast<size_t>(c.width) * c.height);
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            uint32_t p = c.At(x, y), a = p >> 24;
            uint32_t r = (((p >> 16) & 0xFF) * (a + 1)) >> 8, g = (((p >> 8) & 0xFF) * (a + 1)) >> 8,
                     b = ((p & 0xFF) * (a + 1)) >> 8;
            out[static_cast<size_t>(y) * c.width + x] = a << 24 | r << 16 | g << 8 | b;
        }
    return out;
}

inline pixman_image_t* Wrap(pixman_format_code_t fmt, std::vector<uint32_t>& px, int w, int h)
{
    return pixman_image_create_bits(fmt, w, h, px.data(), w * 4);
}

} // namespace BlitTest
