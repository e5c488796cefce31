// Rotated and sub-pixel blits of memory images (16.16 bilinear).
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
    BlitImageRotated(src, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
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
