// One-pixel forms of the surface kernels, shared by the straightforward walks and by the fast
// forms' row ends. d is the destination pixel, P the source's premultiplied native value; all
// arithmetic is unsigned 32-bit, as the layouts were designed for.
#pragma once

#include <cstdint>

#include "framework/images/SurfaceKernels.h"

namespace Pavo::Surface::Px {

inline uint32_t Alpha(uint32_t p)
{
    return p >> 24;
}

// copy: the 16-bit pixel is the low half of P; a 32-bit one is P itself.
inline uint32_t OverGeneric(const Format& f, uint32_t d, uint32_t p)
{
    const uint32_t w = 256 - Alpha(p);
    uint32_t r = p;
    for (int c = 0; c < 3; ++c)
        r += (((d & f.mask[c]) * w) >> 8) & f.mask[c];
    return r;
}

inline uint32_t OverPacked(const Format& f, uint32_t d, uint32_t p)
{
    const uint32_t w = (256 - Alpha(p)) >> 3;
    return Format::Fold(((f.Spread(d) * w) >> 5) & f.spreadMask) + p;
}

inline uint32_t Over32(uint32_t d, uint32_t p)
{
    const uint32_t w = 256 - Alpha(p);
    return ((((d & 0xFF00FF) * w) >> 8) & 0xFF00FF) + ((((d & 0xFF00) * w) >> 8) & 0xFF00) + p;
}

inline uint32_t Tint(const Format& f, uint32_t d, uint32_t p, const ColourTerms& t)
{
    uint32_t r = 0;
    if (Alpha(p) == 255 && t.a == 255) {
        for (int c = 0; c < 3; ++c)
            r |= (((p & f.mask[c]) * t.k[c]) >> 8) & f.mask[c];
    } else {
        const uint32_t w = 256 - Alpha(p) * t.a / 255;
        for (int c = 0; c < 3; ++c)
            r |= (((d & f.mask[c]) * w + (p & f.mask[c]) * t.k[c]) >> 8) & f.mask[c];
    }
    return r;
}

inline uint32_t GreyPacked(const Format& f, uint32_t d, uint32_t p, const ColourTerms& t)
{
    const uint32_t k5 = t.k[0] >> 3;
    if (Alpha(p) == 255 && t.a == 255)
        return Format::Fold(((f.Spread(p & 0xFFFF) * k5) >> 5) & f.spreadMask);
    const uint32_t w5 = (256 - Alpha(p) * t.a / 255) >> 3;
    return Format::Fold(((f.Spread(p & 0xFFFF) * k5 + f.Spread(d) * w5) >> 5) & f.spreadMask);
}

inline uint32_t Grey32(uint32_t d, uint32_t p, const ColourTerms& t)
{
    const uint32_t k = t.k[0];
    if (Alpha(p) == 255 && t.a == 255)
        return ((((p & 0xFF00FF) * k) >> 8) & 0xFF00FF) | ((((p & 0xFF00) * k) >> 8) & 0xFF00);
    const uint32_t w = 256 - Alpha(p) * t.a / 255;
    return ((((d & 0xFF00FF) * w + (p & 0xFF00FF) * k) >> 8) & 0xFF00FF) |
           ((((d & 0xFF00) * w + (p & 0xFF00) * k) >> 8) & 0xFF00);
}

inline uint32_t Add(const Format& f, uint32_t d, uint32_t p)
{
    uint32_t r = 0;
    for (int c = 0; c < 3; ++c)
        r |= static_cast<uint32_t>(f.sat[c][((d & f.mask[c]) + (p & f.mask[c])) >> f.shift[c]]) << f.shift[c];
    return r;
}

inline uint32_t AddTint(const Format& f, uint32_t d, uint32_t p, const ColourTerms& t)
{
    uint32_t r = 0;
    for (int c = 0; c < 3; ++c)
        r |= static_cast<uint32_t>(
                 f.sat[c][((d & f.mask[c]) >> f.shift[c]) + ((t.k[c] * ((p & f.mask[c]) >> f.shift[c])) >> 8)])
             << f.shift[c];
    return r;
}

// The translucent (or colourised) kernel of the run path for this colour and layout.
inline uint32_t Blend(const Format& f, uint32_t d, uint32_t p, const ColourTerms& t)
{
    if (t.white) {
        switch (f.layout) {
        case Layout::Bits32:
            return Over32(d, p);
        case Layout::Packed565:
        case Layout::Packed555:
            return OverPacked(f, d, p);
        case Layout::Generic16:
            return OverGeneric(f, d, p);
        }
    }
    if (t.grey) {
        if (f.layout == Layout::Bits32)
            return Grey32(d, p, t);
        if (f.layout != Layout::Generic16)
            return GreyPacked(f, d, p, t);
    }
    return Tint(f, d, p, t);
}

inline uint32_t Additive(const Format& f, uint32_t d, uint32_t p, const ColourTerms& t)
{
    return t.white ? Add(f, d, p) : AddTint(f, d, p, t);
}

} // namespace Pavo::Surface::Px
