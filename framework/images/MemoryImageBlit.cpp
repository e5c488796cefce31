// Blits, stretches and the transformed blits of memory images.
#include <typeinfo>
#include <vector>

#include "framework/images/BlitKernels.h"
#include "framework/images/BlitSource.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "framework/raster/Rasterizer.h"

namespace Pavo {

namespace {

const uint8_t* SaturationTable(const MemoryImage& image)
{
    return image.mHost ? image.mHost->GetSaturationTable() : Blit::StandardSaturationTable();
}

std::vector<uint32_t>& Scratch()
{
    thread_local std::vector<uint32_t> scratch;
    return scratch;
}

Rect Bounds(const MemoryImage& image)
{
    return Rect(0, 0, image.mWidth, image.mHeight);
}

} // namespace

void MemoryImage::BlitImage(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                            int32_t drawMode)
{
    src->mDrawn = true;
    if (drawMode != DRAWMODE_NORMAL && drawMode != DRAWMODE_ADDITIVE)
        return;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source)
        return;
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    // Over and additive blits keep opaque pixels opaque: flags known to say so stay true, and the
    // next white blit needs no rescan of the whole destination.
    bool opaque = !mAlphaStale && !mForced && !mHasAlpha && !mHasTrans;
    Rect sr = srcRect;
    if (Blit::ClipBlit(*source, *this, sr, x, y)) {
        source->UpdateAlphaFlags();
        const Blit::Target dst{bits, mWidth, mWidth, mHeight};
        const Blit::Rgba c = Blit::Rgba::From(color);
        const Blit::Source s = Blit::ReadSource(*source, sr, Scratch());
        if (drawMode == DRAWMODE_ADDITIVE) {
            Blit::BlitAdditive(dst, x, y, s, sr.mWidth, sr.mHeight, c, source->mHasAlpha,
                               SaturationTable(*this));
        } else if (!c.IsWhite()) {
            Blit::BlitColorized(dst, x, y, s, sr.mWidth, sr.mHeight, c);
        } else {
            // Only the white normal blit reads the destination's flags (a rescan of all its pixels
            // when they are stale).
            UpdateAlphaFlags();
            opaque = !mAlphaStale && !mForced && !mHasAlpha && !mHasTrans;
            if (!mHasAlpha && !mHasTrans) {
                const uint8_t* runs = source->GetAlphaRunTable();
                Blit::BlitRuns(dst, x, y, s, runs + static_cast<size_t>(sr.mY) * source->mWidth + sr.mX,
                               source->mWidth, sr.mWidth, sr.mHeight);
            } else {
                Blit::BlitOver(dst, x, y, s, sr.mWidth, sr.mHeight);
            }
        }
    }
    MarkPixelsChanged();
    if (opaque)
        mAlphaStale = false;
}

void MemoryImage::BlitImageParts(const ImagePart* parts, size_t count, const Color& color)
{
    const Blit::Rgba c = Blit::Rgba::From(color);
    // The white blit chooses its form by the destination's alpha flags, which every part may change,
    // and a part read from this image sees the parts before it: those go one by one, as does a
    // subclass with blits of its own.
    bool oneByOne = c.IsWhite() || typeid(*this) != typeid(MemoryImage);
    for (size_t i = 0; i < count && !oneByOne; ++i)
        oneByOne = parts[i].mSource == this;
    if (oneByOne) {
        for (size_t i = 0; i < count; ++i)
            BlitImage(parts[i].mSource, parts[i].mX, parts[i].mY, parts[i].mSrcRect, color, DRAWMODE_NORMAL);
        return;
    }
    // The colourised blit reads nothing but the pixels, so the parts go straight to the kernel and
    // the change mark (which drops the derived buffers) comes once at the end.
    uint32_t* bits = nullptr;
    Image* lastImage = nullptr;
    MemoryImage* source = nullptr;
    for (size_t i = 0; i < count; ++i) {
        const ImagePart& part = parts[i];
        part.mSource->mDrawn = true;
        if (part.mSource != lastImage) {
            lastImage = part.mSource;
            source = dynamic_cast<MemoryImage*>(part.mSource);
        }
        if (!source)
            continue;
        if (!bits && !(bits = GetPixels()))
            return;
        Rect sr = part.mSrcRect;
        int32_t x = part.mX, y = part.mY;
        if (!Blit::ClipBlit(*source, *this, sr, x, y))
            continue;
        source->UpdateAlphaFlags();
        const Blit::Source s = Blit::ReadSource(*source, sr, Scratch());
        Blit::BlitColorized(Blit::Target{bits, mWidth, mWidth, mHeight}, x, y, s, sr.mWidth, sr.mHeight, c);
    }
    if (bits)
        MarkPixelsChanged();
}

void MemoryImage::BlitImageStretched(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                     const Color& color, int32_t, bool fast)
{
    src->mDrawn = true;
    RectD s;
    Rect d;
    if (!Blit::ClipStretchRects(Rect::Intersect(clip, Bounds(*this)), destRect, srcRect, s, d))
        return;
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (!source)
        return;
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    const Blit::Target dst{bits, mWidth, mWidth, mHeight};
    if (fast) {
        const uint32_t* sp = source->GetPixels();
        Blit::StretchNearest(dst, d, Blit::Source{sp, source->mWidth}, source->mWidth, source->mHeight, s,
                             Blit::Rgba::From(color));
    } else {
        // The colour applies to the filtered stretch as to the transformed draw; the draw mode does not.
        const Blit::Source sp = Blit::ReadSource(*source, Bounds(*source), Scratch());
        Blit::StretchFiltered(dst, d, sp, source->mWidth, source->mHeight, s, Blit::Rgba::From(color));
    }
    MarkPixelsChanged();
}

namespace {

int RasterFormat(const MemoryImage& image)
{
    return image.mForced && !image.mHasAlpha && !image.mHasTrans ? RASTER_FORMAT_888 : RASTER_FORMAT_8888;
}

} // namespace

void MemoryImage::BlitImageTransformed(Image* src, float x, float y, const Matrix3x3& matrix,
                                       const Rect& clip, const Color& color, int32_t, const Rect& srcRect,
                                       bool smooth)
{
    src->mDrawn = true;
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    RasterizeMatrixQuad(src, x, y, matrix, Rect::Intersect(clip, Bounds(*this)), color, srcRect, bits,
                        mWidth * 4, RasterFormat(*this), smooth);
    MarkPixelsChanged();
}

void MemoryImage::BlitTexturedTriangles(Image* src, const TexturedVertex* vertices, int32_t triangleCount,
                                        const Rect& clip, const Color& color, int32_t, float offsetX,
                                        float offsetY, bool smooth)
{
    src->mDrawn = true;
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    RasterizeTriangleList(src, vertices, triangleCount, Rect::Intersect(clip, Bounds(*this)), color, bits,
                          mWidth * 4, RasterFormat(*this), offsetX, offsetY, smooth);
    MarkPixelsChanged();
}

} // namespace Pavo
