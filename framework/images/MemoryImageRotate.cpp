// Rotated and sub-pixel blits of memory images (16.16 bilinear).
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/images/BlitKernels.h"
#include "framework/images/BlitSource.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

namespace Pavo {

void MemoryImage::BlitImageSubPixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                                    const Color& color, int32_t drawMode)
{
    src->mDrawn = true;
    // At a whole-pixel position every pixel samples its own texel alone, so the walk and its edge
    // strips come to one pass over the block, without the walk's per-row set-up three times over.
    // Positions this near keep the walk's 16.16 steps exact.
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (source && x == std::floor(x) && y == std::floor(y) && std::fabs(x) < 16384 && std::fabs(y) < 16384) {
        const Rect sr = Rect::Intersect(srcRect, Rect(0, 0, source->mWidth, source->mHeight));
        const Rect area = Rect::Intersect(clip, Rect(0, 0, mWidth, mHeight));
        const int bx = static_cast<int>(x) + sr.mX - srcRect.mX, by = static_cast<int>(y) + sr.mY - srcRect.mY;
        const Rect drawn = Rect::Intersect(area, Rect(bx, by, sr.mWidth, sr.mHeight));
        uint32_t* bits = drawn.mWidth > 0 && drawn.mHeight > 0 ? GetPixels() : nullptr;
        if (bits) {
            thread_local std::vector<uint32_t> scratch;
            const Blit::Source s = Blit::ReadSource(*source, sr, scratch);
            const uint8_t* sat = mHost ? mHost->GetSaturationTable() : Blit::StandardSaturationTable();
            if (Blit::BlitTranslatedWhole(Blit::Target{bits, mWidth, mWidth, mHeight}, s, sr.mWidth, sr.mHeight,
                                          bx, by, area, Blit::Rgba::From(color), drawMode, sat)) {
                MarkPixelsChanged();
                return;
            }
        }
    }
    BlitImageRotated(src, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
    BlitSubPixelEdges(src, x, y, srcRect, clip, color, drawMode);
}

void MemoryImage::BlitSubPixelEdges(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                                    const Color& color, int32_t drawMode)
{
    // The bilinear walk keeps every sample's 2 x 2 neighbourhood inside the source. At a
    // fractional position both edges lose their part-covered pixel alike; at a whole-pixel one
    // the first column and row are drawn but the last ones are not, though their samples fall
    // exactly on texels and give their neighbours no weight. They are drawn here from strips two
    // texels wide that repeat the edge, so every pixel comes out of the same blit and each is
    // drawn once.
    if (x != std::floor(x) || y != std::floor(y))
        return;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source)
        return;
    const Rect sr = Rect::Intersect(srcRect, Rect(0, 0, source->mWidth, source->mHeight));
    if (sr.mWidth <= 0 || sr.mHeight <= 0)
        return;
    const float ox = x + static_cast<float>(sr.mX - srcRect.mX), oy = y + static_cast<float>(sr.mY - srcRect.mY);
    // Every layer drawn at a whole-pixel position comes here: the strips live in buffers this
    // thread keeps, not in images made per draw.
    thread_local std::vector<uint32_t> scratch, strip;
    const Blit::Source s = Blit::ReadSource(*source, sr, scratch);
    const int32_t w = sr.mWidth, h = sr.mHeight;

    // The last column, every row of it (the corner too): 2 x (h + 1), the last row repeated.
    strip.resize(static_cast<size_t>(2) * (h + 1));
    for (int32_t r = 0; r <= h; ++r)
        strip[2 * r] = strip[2 * r + 1] = s.Row(std::min(r, h - 1))[w - 1];
    BlitPixelsRotated(Blit::Source{strip.data(), 2}, Rect(0, 0, 2, h + 1), ox + static_cast<float>(w - 1), oy,
                      clip, color, drawMode);

    // The last row but its last pixel: w x 2, the walk leaves the strip's own last column out.
    if (w < 2)
        return;
    strip.resize(static_cast<size_t>(2) * w);
    for (int32_t c = 0; c < w; ++c)
        strip[c] = strip[w + c] = s.Row(h - 1)[c];
    BlitPixelsRotated(Blit::Source{strip.data(), w}, Rect(0, 0, w, 2), ox, oy + static_cast<float>(h - 1),
                      clip, color, drawMode);
}

void MemoryImage::BlitPixelsRotated(const Blit::Source& pixels, const Rect& size, float x, float y,
                                    const Rect& clip, const Color& color, int32_t drawMode)
{
    const Rect area = Rect::Intersect(clip, Rect(0, 0, mWidth, mHeight));
    RectD bounds;
    if (!Blit::ComputeRotatedBounds(x, y, size, area, bounds, 0.0f, 0.0f, 0.0))
        return;
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    const uint8_t* sat = mHost ? mHost->GetSaturationTable() : Blit::StandardSaturationTable();
    Blit::BlitRotated(Blit::Target{bits, mWidth, mWidth, mHeight}, pixels, size, x, y, area,
                      Blit::Rgba::From(color), drawMode, 0.0, 0.0f, 0.0f, sat);
    MarkPixelsChanged();
}

void MemoryImage::BlitImageRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                                   const Color& color, int32_t drawMode, double angle, float centerX,
                                   float centerY)
{
    src->mDrawn = true;
    const Rect area = Rect::Intersect(clip, Rect(0, 0, mWidth, mHeight));
    RectD bounds;
    if (!Blit::ComputeRotatedBounds(x, y, srcRect, area, bounds, centerX, centerY, angle))
        return;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source)
        return;
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    // A source rectangle reaching past the image is cut to it; moving the position and the centre
    // by the cut keeps every remaining pixel where it was.
    const Rect sr = Rect::Intersect(srcRect, Rect(0, 0, source->mWidth, source->mHeight));
    const float ox = static_cast<float>(sr.mX - srcRect.mX), oy = static_cast<float>(sr.mY - srcRect.mY);
    if (sr.mWidth > 0 && sr.mHeight > 0) {
        thread_local std::vector<uint32_t> scratch;
        const Blit::Source s = Blit::ReadSource(*source, sr, scratch);
        const uint8_t* sat = mHost ? mHost->GetSaturationTable() : Blit::StandardSaturationTable();
        Blit::BlitRotated(Blit::Target{bits, mWidth, mWidth, mHeight}, s, sr, x + ox, y + oy, area,
                          Blit::Rgba::From(color), drawMode, angle, centerX - ox, centerY - oy, sat);
    }
    MarkPixelsChanged();
}

} // namespace Pavo
