// Where each drawing operation of a DDImage lands: the 3-D renderer (the display's 3-D draw
// surface), the surface routines on the locked surface, the memory routines on the ARGB pixels
// ("software-bound": the image has transparent or translucent pixels, or the display draws in
// 3-D), or a temporary memory image drawn in software and then blitted on.
#include <algorithm>
#include <cmath>
#include <vector>

#include "framework/graphics/D3DInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/BlitKernels.h"
#include "framework/images/BlitSource.h"
#include "framework/images/DDImage.h"
#include "framework/raster/Rasterizer.h"

namespace Pavo {

namespace {

// Each thread gets one buffer, kept across calls. Blit::ReadSource can reuse it for its reads, so
// a draw does not allocate a fresh buffer every time.
std::vector<uint32_t>& Scratch()
{
    thread_local std::vector<uint32_t> scratch;
    return scratch;
}

// The whole image as a rectangle at the origin. It is used to cut clips and source rectangles to
// the pixels that exist.
Rect Bounds(const Image& image)
{
    return Rect(0, 0, image.mWidth, image.mHeight);
}

// The filtered stretch composes onto the blank temporary as onto any destination, leaving colour
// multiplied by alpha; the temporary is then blended with its alpha once more. Dividing the alpha
// back out keeps a translucent pixel's weight at its own alpha instead of its square.
void UndoAlphaWeighting(uint32_t* pixels, size_t count)
{
    // Each pixel is handled on its own. Example: a pixel composed at alpha 128 with channel 100
    // becomes (100*256+64)/128 = 200, its straight value again.
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = pixels[i], a = p >> 24;
        // Alpha 0 would divide by zero, and alpha 255 is left exactly as composed, so only partly
        // covered pixels are rescaled.
        if (a == 0 || a == 255)
            continue;
        // Multiplying by 256 matches the >>8 used when composing. Adding a/2 rounds to nearest,
        // and the clamp to 255 stops rounding from carrying into the next channel.
        auto channel = [&](int shift) { return std::min(255u, (((p >> shift) & 0xFF) * 256 + a / 2) / a) << shift; };
        pixels[i] = (a << 24) | channel(16) | channel(8) | channel(0);
    }
}

// The Blt and plain-copy paths cannot tint, so they are taken only when the colour converts to
// white.
bool IsWhite(const Color& c)
{
    return Blit::Rgba::From(c).IsWhite();
}

// The pixels covered by points (x, y) within clip, one pixel of margin for the rasterizer's
// rounding.
Rect PointBounds(const std::vector<std::pair<float, float>>& points, const Rect& clip)
{
    // The sentinels are chosen so the first point sets all four extremes.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const auto& p : points) {
        x0 = std::min(x0, p.first);
        y0 = std::min(y0, p.second);
        x1 = std::max(x1, p.first);
        y1 = std::max(y1, p.second);
    }
    // With no points, or a NaN coordinate (its comparisons are false), the bounds come out empty
    // and the caller draws nothing.
    if (points.empty() || !(x0 <= x1) || !(y0 <= y1))
        return Rect();
    // Floor minus one and ceil plus one widen the box by the rasterizer margin before it is
    // clamped to the clip. The work is done in double so far-off coordinates cannot overflow
    // int32_t. Example: x from 10.3 to 20.7 in a clip 0..100 gives left 9 and right 22, so width
    // 13.
    const double l = std::max<double>(std::floor(x0) - 1, clip.mX), t = std::max<double>(std::floor(y0) - 1, clip.mY);
    const double r = std::min<double>(std::ceil(x1) + 1, double(clip.mX) + clip.mWidth),
                 b = std::min<double>(std::ceil(y1) + 1, double(clip.mY) + clip.mHeight);
    // Points wholly outside the clip leave no pixels.
    if (r <= l || b <= t)
        return Rect();
    return Rect(int32_t(l), int32_t(t), int32_t(r - l), int32_t(b - t));
}

} // namespace

bool DDImage::MakeUnscaledFilteredCopy(MemoryImage& src, MemoryImage& copy)
{
    // An empty source fails at once and leaves the copy untouched.
    if (src.mWidth <= 0 || src.mHeight <= 0)
        return false;
    // The source is read whole. A null bits pointer means the read failed, so nothing is built.
    const Blit::Source whole = Blit::ReadSource(src, Bounds(src), Scratch());
    if (!whole.bits)
        return false;
    // At scale 1 the filter's weights are 257 and 0 across and 256 and 0 down, so each pixel comes
    // through alone and is composed onto the blank temporary; the weighting is then undone, as
    // BlitImageStretched does with its temporary.
    // Written straight into the copy, whose buffer a copy remade at the same size keeps.
    if (!copy.SetPixels(nullptr, src.mWidth, src.mHeight, false))
        return false;
    // The copy is row-major at pitch src.mWidth, so the index i walks source rows in order.
    uint32_t* pixels = copy.GetPixels();
    const size_t count = size_t(src.mWidth) * size_t(src.mHeight);
    for (size_t i = 0; i < count; ++i) {
        // Row i / width and column i % width recover the source pixel for destination index i.
        const uint32_t p = whole.Row(int(i / size_t(src.mWidth)))[i % size_t(src.mWidth)], a = p >> 24;
        // This composes onto blank exactly as the filter does at weight 256: each channel becomes
        // c*a>>8, and fully clear pixels become 0. Example: alpha 128 with channel 200 gives 100,
        // and the undo step turns it back into 200.
        pixels[i] = a == 0 ? 0
                           : a << 24 | ((a * ((p >> 16) & 0xFF)) >> 8) << 16 | ((a * ((p >> 8) & 0xFF)) >> 8) << 8 |
                                 (a * (p & 0xFF)) >> 8;
    }
    UndoAlphaWeighting(pixels, count);
    // The pixels were written through GetPixels, so the image is told they changed and its alpha
    // flags are recomputed. BlitImage then picks the right route for the copy.
    copy.MarkPixelsChanged();
    copy.UpdateAlphaFlags();
    return true;
}

// Any of these four conditions sends a draw to the MemoryImage routines instead of the surface.
bool DDImage::SoftwareBound() const
{
    // An image that outlived its display draws in memory.
    return mHasTrans || mHasAlpha || !mDDInterface || mDDInterface->mIs3D;
}

// ---------------------------------------------------------------------------------------------
// The surface routines

void DDImage::SurfaceFillRectangle(const Rect& rect, const Color& color)
{
    // The screen image's surface is never locked here. If the lock fails, nothing is drawn and
    // mSurfaceDrawn is left as the caller set it.
    if (mNoLock || !LockDrawSurface())
        return;
    const Surface::Format f = LockedFormat();
    // Only 16- and 32-bit surfaces have kernels. At any other depth the surface is unlocked
    // untouched, and the caller keeps the memory copies.
    if (f.bpp == 16 || f.bpp == 32) {
        Surface::FillRect(LockedTarget(), f, rect, Blit::Rgba::From(color));
        // The dispatch reads this flag to drop the memory copies, which no longer match the
        // surface.
        mSurfaceDrawn = true;
    }
    UnlockDrawSurface();
}

// The same lock and format checks as the plain fill, with the additive kernel.
void DDImage::SurfaceFillRectangleAdditive(const Rect& rect, const Color& color)
{
    if (mNoLock || !LockDrawSurface())
        return;
    const Surface::Format f = LockedFormat();
    if (f.bpp == 16 || f.bpp == 32) {
        Surface::FillRectAdditive(LockedTarget(), f, rect, Blit::Rgba::From(color));
        mSurfaceDrawn = true;
    }
    UnlockDrawSurface();
}

// The last argument false selects a normal (non-additive) line.
void DDImage::SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color)
{
    if (mNoLock || !LockDrawSurface())
        return;
    const Surface::Format f = LockedFormat();
    if (f.bpp == 16 || f.bpp == 32) {
        Surface::DrawLine(LockedTarget(), f, x1, y1, x2, y2, Blit::Rgba::From(color), false);
        mSurfaceDrawn = true;
    }
    UnlockDrawSurface();
}

// The last argument true makes the same line kernel add onto the surface.
void DDImage::SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color)
{
    if (mNoLock || !LockDrawSurface())
        return;
    const Surface::Format f = LockedFormat();
    if (f.bpp == 16 || f.bpp == 32) {
        Surface::DrawLine(LockedTarget(), f, x1, y1, x2, y2, Blit::Rgba::From(color), true);
        mSurfaceDrawn = true;
    }
    UnlockDrawSurface();
}

// Unlike the other surface routines, the mNoLock test comes after the lock. A no-lock surface is
// still locked and unlocked here, but nothing is drawn on it.
void DDImage::SurfaceDrawSmoothLine(double x1, double y1, double x2, double y2, const Color& color)
{
    if (!LockDrawSurface())
        return;
    const Surface::Format f = LockedFormat();
    if ((f.bpp == 16 || f.bpp == 32) && !mNoLock) {
        Surface::DrawSmoothLine(LockedTarget(), f, x1, y1, x2, y2, Blit::Rgba::From(color));
        mSurfaceDrawn = true;
    }
    UnlockDrawSurface();
}

// mSurfaceDrawn stays false, so DrawSmoothLine keeps the memory copies after this call.
void DDImage::SurfaceDrawSmoothLineAdditive(double, double, double, double, const Color&) {}

namespace {

// The source's premultiplied copy (in the display's layout) and a run table, at srcRect.
Surface::NativeSource NativeAt(MemoryImage& s, const NativeDisplay& d, const Rect& srcRect, bool additive)
{
    // The premultiplied buffer and the run table are derived from the source's current pixels. The
    // additive table is asked for with the display, and the alpha table without it.
    const uint32_t* native = s.GetPremultipliedPixels(&d);
    const uint8_t* runs = additive ? s.GetAdditiveRunTable(&d) : s.GetAlphaRunTable();
    // This is the offset of srcRect's top-left pixel in a row-major buffer of pitch mWidth.
    // Example: width 64 and srcRect at (3, 2) give 2*64+3 = 131.
    const size_t i = static_cast<size_t>(srcRect.mY) * s.mWidth + srcRect.mX;
    Surface::NativeSource n;
    n.pitch = s.mWidth;
    // A missing run table stays null rather than being offset.
    n.runs = runs ? runs + i : nullptr;
    // For a palettized source, the native table is passed whole and only the index pointer moves
    // to srcRect.
    if (s.IsPalettized() && s.mPaletteIndices) {
        n.native = native;
        n.indices = s.mPaletteIndices + i;
    } else {
        n.native = native + i;
    }
    return n;
}

} // namespace

// Copies a rectangle between two surfaces in one DirectDraw call. The destination surface is made
// if needed, but the source must already have one.
bool DDImage::BltFrom(DDImage* src, const Rect& from, const Rect& to)
{
    if (!GetOrCreateSurface() || !src->mSurface)
        return false;
    // A surface held locked by an outer LockDrawSurface is unlocked for the Blt and locked again
    // afterward. The relock refills mLockedSurfaceDesc with the fresh pitch and pointer.
    const bool held = mLockCount > 0;
    if (held)
        mSurface->Unlock(nullptr);
    // DirectDraw RECTs hold right and bottom edges, not sizes. Example: (2, 3, 10, 5) becomes {2,
    // 3, 12, 8}.
    RECT s{from.mX, from.mY, from.mX + from.mWidth, from.mY + from.mHeight};
    RECT d{to.mX, to.mY, to.mX + to.mWidth, to.mY + to.mHeight};
    // The source colour key is used only when the source has transparent pixels. Otherwise the
    // whole rectangle is copied.
    const HRESULT hr = mSurface->Blt(&d, src->mSurface, &s, DDBLT_WAIT | (src->mHasTrans ? DDBLT_KEYSRC : 0), nullptr);
    // If the relock fails, the lock count is reset to zero, and the surface counts as no longer
    // locked.
    if (held && FAILED(mSurface->Lock(nullptr, &mLockedSurfaceDesc, DDLOCK_WAIT, nullptr)))
        mLockCount = 0;
    // The result reports the Blt alone, not the relock.
    return SUCCEEDED(hr);
}

// Picks one of three ways to put a memory image on this surface. They are tried in order: a
// straight-alpha read, one Blt, and the premultiplied kernels.
void DDImage::SurfaceBlitImage(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color)
{
    auto* s = dynamic_cast<MemoryImage*>(src);
    if (!s)
        return;
    // Marks the source as drawn, and refreshes its flags so the choice below sees its current
    // transparency.
    s->mDrawn = true;
    s->UpdateAlphaFlags();
    const bool white = IsWhite(color);
    auto* sdd = dynamic_cast<DDImage*>(src);
    // Straight alpha: a volatile source changes too often for derived buffers.
    if (s->mVolatile && !(sdd && sdd->mSurface) && !mNoLock && white) {
        if (!LockDrawSurface())
            return;
        const Surface::Format f = LockedFormat();
        Surface::BlitStraight(LockedTarget(), f, x, y, Blit::ReadSource(*s, srcRect, Scratch()), srcRect.mWidth,
                              srcRect.mHeight);
        // At depths other than 16 or 32 bits the kernel draws nothing, so the memory copies are
        // kept.
        mSurfaceDrawn = f.bpp == 16 || f.bpp == 32;
        UnlockDrawSurface();
        return;
    }
    // One Blt for an opaque or keyed surface image, unless it would read video memory into system memory.
    if (!s->mHasAlpha && white && sdd && sdd->mSurface && !(!mVideoMemory && sdd->mVideoMemory)) {
        // The destination rectangle is srcRect's size placed at (x, y). The Blt does no scaling.
        if (BltFrom(sdd, srcRect, Rect(x, y, srcRect.mWidth, srcRect.mHeight)))
            mSurfaceDrawn = true;
        return;
    }
    // The remaining cases need per-pixel drawing, so the screen image drops out here.
    if (mNoLock || !LockDrawSurface())
        return;
    const Surface::Format f = LockedFormat();
    if (f.bpp == 16 || f.bpp == 32) {
        const Surface::NativeSource n = NativeAt(*s, *mDDInterface, srcRect, false);
        // An opaque, untinted source is copied straight, skipping keyed pixels when it has any.
        // Anything else is blended through its run table with the colour.
        if (!s->mHasAlpha && white)
            Surface::BlitOpaque(LockedTarget(), f, x, y, n, srcRect.mWidth, srcRect.mHeight, s->mHasTrans);
        else
            Surface::BlitRuns(LockedTarget(), f, x, y, n, srcRect.mWidth, srcRect.mHeight, Blit::Rgba::From(color),
                              false);
        mSurfaceDrawn = true;
    }
    UnlockDrawSurface();
}

namespace {

// The shared body of the mirrored and additive surface blits. additive selects both the additive
// run table and the additive kernel, and mirrored is passed to the kernel.
template <class Self>
void RunBlit(Self* self, Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color, bool additive,
             bool mirrored)
{
    auto* s = dynamic_cast<MemoryImage*>(src);
    if (!s)
        return;
    s->mDrawn = true;
    if (self->mNoLock || !self->LockDrawSurface())
        return;
    const Surface::Format f = self->LockedFormat();
    if (f.bpp == 16 || f.bpp == 32) {
        // The flags are refreshed before the derived buffers are fetched, so they describe the
        // source's current pixels.
        s->UpdateAlphaFlags();
        const Surface::NativeSource n = NativeAt(*s, *self->mDDInterface, srcRect, additive);
        (additive ? Surface::BlitAdditive : Surface::BlitRuns)(self->LockedTarget(), f, x, y, n, srcRect.mWidth,
                                                               srcRect.mHeight, Blit::Rgba::From(color), mirrored);
        self->mSurfaceDrawn = true;
    }
    self->UnlockDrawSurface();
}

} // namespace

void DDImage::SurfaceBlitImageAdditive(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color)
{
    RunBlit(this, src, x, y, srcRect, color, true, false);
}

void DDImage::SurfaceBlitImageMirrored(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color)
{
    RunBlit(this, src, x, y, srcRect, color, false, true);
}

void DDImage::SurfaceBlitImageMirroredAdditive(Image* src, int32_t x, int32_t y, const Rect& srcRect,
                                               const Color& color)
{
    RunBlit(this, src, x, y, srcRect, color, true, true);
}

// Stretches the whole source onto the locked surface by nearest pixel, within the clipped
// rectangles the caller already computed.
void DDImage::SurfaceStretchNearest(Image* src, const RectD& srcRect, const Rect& destRect, const Color& color,
                                    int32_t drawMode, bool mirrored)
{
    auto* s = dynamic_cast<MemoryImage*>(src);
    if (!s)
        return;
    s->mDrawn = true;
    if (mNoLock || !LockDrawSurface())
        return;
    const Surface::Format f = LockedFormat();
    if (f.bpp == 16 || f.bpp == 32) {
        // Taken at the origin: the kernel gets the whole image and picks source pixels from
        // srcRect itself.
        const Surface::NativeSource n = NativeAt(*s, *mDDInterface, Rect(0, 0, 0, 0), false);
        Surface::StretchNearest(LockedTarget(), f, destRect, n, s->mWidth, s->mHeight, srcRect,
                                Blit::Rgba::From(color), drawMode, mirrored);
        mSurfaceDrawn = true;
    }
    UnlockDrawSurface();
}

// ---------------------------------------------------------------------------------------------
// The dispatch

bool DDImage::FillPolygon3D(const Point* points, int32_t count, const Rect& clip, const Color& color,
                            int32_t drawMode, int32_t offsetX, int32_t offsetY, bool)
{
    // Only the 3-D renderer fills polygons itself; the drawing context scan-converts them otherwise.
    if (!DrawsIn3D())
        return false;
    // Returning true tells the caller the polygon is drawn. false (not 3-D) leaves it to the
    // caller's own scan conversion.
    mDDInterface->mD3DInterface->FillPolygon(points, count, &clip, color, drawMode, offsetX, offsetY);
    return true;
}

// Tries the 3-D renderer first, then memory, then the surface routines. UpdateAlphaFlags must come
// before SoftwareBound, which reads the flags.
void DDImage::FillRectangle(const Rect& rect, const Color& color, int32_t drawMode)
{
    if (DrawsIn3D()) {
        mDDInterface->mD3DInterface->FillRectangle(rect, color, drawMode);
        return;
    }
    UpdateAlphaFlags();
    if (SoftwareBound()) {
        MemoryImage::FillRectangle(rect, color, drawMode);
        return;
    }
    // Cleared so only this draw decides whether the memory copies are dropped.
    mSurfaceDrawn = false;
    // Draw modes other than normal and additive draw nothing on the surface path.
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceFillRectangle(rect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceFillRectangleAdditive(rect, color);
    if (mSurfaceDrawn)
        DiscardMemoryCopies();
}

void DDImage::DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode)
{
    if (DrawsIn3D()) {
        mDDInterface->mD3DInterface->DrawLineSegment(color, drawMode, x1, y1, x2, y2);
        return;
    }
    UpdateAlphaFlags();
    if (SoftwareBound()) {
        MemoryImage::DrawLineSegment(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // Diagonal lines go to the line kernels, with solid drawn as normal. Horizontal and vertical
    // lines become one-pixel fills.
    if (y1 != y2 && x1 != x2) {
        mSurfaceDrawn = false;
        if (drawMode == DRAWMODE_NORMAL || drawMode == DRAWMODE_SOLID)
            SurfaceDrawLine(x1, y1, x2, y2, color);
        else if (drawMode == DRAWMODE_ADDITIVE)
            SurfaceDrawLineAdditive(x1, y1, x2, y2, color);
        if (mSurfaceDrawn)
            DiscardMemoryCopies();
        return;
    }
    FillStraightLine(x1, y1, x2, y2, color, drawMode);
}

// The 3-D renderer has no separate smooth line, so it gets the same segment call as
// DrawLineSegment.
void DDImage::DrawSmoothLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode)
{
    if (DrawsIn3D()) {
        mDDInterface->mD3DInterface->DrawLineSegment(color, drawMode, x1, y1, x2, y2);
        return;
    }
    UpdateAlphaFlags();
    if (SoftwareBound()) {
        MemoryImage::DrawSmoothLine(x1, y1, x2, y2, color, drawMode);
        return;
    }
    // As in DrawLineSegment, but additive smooth lines draw nothing, so their memory copies stay.
    if (y1 != y2 && x1 != x2) {
        mSurfaceDrawn = false;
        if (drawMode == DRAWMODE_NORMAL || drawMode == DRAWMODE_SOLID)
            SurfaceDrawSmoothLine(x1, y1, x2, y2, color);
        else if (drawMode == DRAWMODE_ADDITIVE)
            SurfaceDrawSmoothLineAdditive(x1, y1, x2, y2, color);
        if (mSurfaceDrawn)
            DiscardMemoryCopies();
        return;
    }
    FillStraightLine(x1, y1, x2, y2, color, drawMode);
}

// Coordinates truncate toward zero and both ends are included. Example: (3.7, 5) to (10.2, 5)
// fills Rect(3, 5, 8, 1). The fill re-enters FillRectangle and its full dispatch.
void DDImage::FillStraightLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode)
{
    if (y1 == y2) {
        const int32_t l = static_cast<int32_t>(std::min(x1, x2)), r = static_cast<int32_t>(std::max(x1, x2));
        FillRectangle(Rect(l, static_cast<int32_t>(y1), r - l + 1, 1), color, drawMode);
    } else {
        const int32_t t = static_cast<int32_t>(std::min(y1, y2)), b = static_cast<int32_t>(std::max(y1, y2));
        FillRectangle(Rect(static_cast<int32_t>(x1), t, 1, b - t + 1), color, drawMode);
    }
}

// Needs count of at least 1, because spans[0] seeds the box. FillCoverageSpans checks this before
// calling.
void DDImage::FillCoverageSpansIn3D(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                                    const uint8_t* coverage, int32_t maskX, int32_t maskY, int32_t maskRowLength,
                                    int32_t unused)
{
    // Drawn in software into an image of the spans' bounding box, which then goes to the renderer.
    int32_t left = spans[0].mX, top = spans[0].mY, right = left + spans[0].mWidth - 1, bottom = top;
    for (int32_t i = 1; i < count; ++i) {
        left = std::min(left, spans[i].mX);
        top = std::min(top, spans[i].mY);
        right = std::max(right, spans[i].mX + spans[i].mWidth - 1);
        bottom = std::max(bottom, spans[i].mY);
    }
    // The spans and the mask origin are shifted by the same amount, so the coverage still lines up
    // in the temporary's coordinates.
    std::vector<Span> moved(spans, spans + count);
    for (Span& span : moved) {
        span.mX -= left;
        span.mY -= top;
    }
    MemoryImage temp;
    if (!temp.CreateBlank(right - left + 1, bottom - top + 1))
        return;
    temp.MemoryImage::FillCoverageSpans(moved.data(), count, color, drawMode, coverage, maskX - left, maskY - top,
                                        maskRowLength, unused);
    // The colour and mode are already in the temporary, so it goes on in white. Going through
    // BlitImage sends it to the renderer.
    BlitImage(&temp, left, top, Rect(0, 0, temp.mWidth, temp.mHeight), Color::White, drawMode);
}

void DDImage::FillCoverageSpans(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                                const uint8_t* coverage, int32_t maskX, int32_t maskY, int32_t maskRowLength,
                                int32_t unused)
{
    // An empty span list draws nothing. It must never reach the 3-D path, which reads spans[0].
    if (count <= 0)
        return;
    if (DrawsIn3D()) {
        FillCoverageSpansIn3D(spans, count, color, drawMode, coverage, maskX, maskY, maskRowLength, unused);
        return;
    }
    UpdateAlphaFlags();
    // Drawing a translucent image's coverage on its surface would drop its alpha with the memory
    // copies: such images take the memory routine, like every other operation.
    if (SoftwareBound()) {
        MemoryImage::FillCoverageSpans(spans, count, color, drawMode, coverage, maskX, maskY, maskRowLength, unused);
        return;
    }
    // The surface path. The memory copies are dropped only when a 16- or 32-bit kernel actually
    // drew.
    if (!LockDrawSurface())
        return;
    const Surface::Format f = LockedFormat();
    const bool drawn = f.bpp == 16 || f.bpp == 32;
    if (drawn)
        Surface::FillCoverageSpans(LockedTarget(), f, spans, count, Blit::Rgba::From(color), coverage, maskX, maskY,
                                   maskRowLength);
    UnlockDrawSurface();
    if (drawn)
        DiscardMemoryCopies();
}

// UpdateAlphaFlags runs before either branch, because both the 3-D Blt test and the memory test
// read this image's flags.
void DDImage::BlitImage(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color, int32_t drawMode)
{
    src->mDrawn = true;
    UpdateAlphaFlags();
    if (DrawsIn3D()) {
        auto* sdd = dynamic_cast<DDImage*>(src);
        // Even on a 3-D display, a white, normal-mode copy of an opaque or keyed surface image
        // uses one Blt instead of the renderer.
        if (sdd && sdd->mSurface && drawMode == DRAWMODE_NORMAL && IsWhite(color)) {
            sdd->UpdateAlphaFlags();
            if (!sdd->mHasAlpha) {
                // An opaque or keyed surface goes on with one Blt, as in 2-D.
                BltFrom(sdd, srcRect, Rect(x, y, srcRect.mWidth, srcRect.mHeight));
                return;
            }
        }
        mDDInterface->mD3DInterface->DrawImageAt(src, float(x), float(y), srcRect, color, drawMode, false);
        return;
    }
    // The display's two cursor-area images keep the surface path even when the display draws in
    // 3-D.
    const bool cursorArea = mDDInterface && (this == mDDInterface->mOldCursorAreaImage ||
                                             this == mDDInterface->mNewCursorAreaImage);
    // The same conditions as SoftwareBound, except for the cursor-area exception.
    if (mHasAlpha || mHasTrans || !mDDInterface || (mDDInterface->mIs3D && !cursorArea)) {
        MemoryImage::BlitImage(src, x, y, srcRect, color, drawMode);
        return;
    }
    mSurfaceDrawn = false;
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceBlitImage(src, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceBlitImageAdditive(src, x, y, srcRect, color);
    if (mSurfaceDrawn)
        DiscardMemoryCopies();
}

// On a 3-D display, a placement wholly inside the clip is drawn whole. A clipped one goes through
// the part-drawing call with the clip.
void DDImage::BlitImageSubPixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                                const Color& color, int32_t drawMode)
{
    src->mDrawn = true;
    if (DrawsIn3D()) {
        const RectD placed(x, y, srcRect.mWidth, srcRect.mHeight);
        const RectD visible = RectD::Intersect(placed, RectD(clip.mX, clip.mY, clip.mWidth, clip.mHeight));
        if (visible.mWidth <= 0 || visible.mHeight <= 0)
            return;
        D3DInterface* r = mDDInterface->mD3DInterface;
        if (visible.mX == placed.mX && visible.mY == placed.mY && visible.mWidth == placed.mWidth &&
            visible.mHeight == placed.mHeight)
            r->DrawImageAt(src, x, y, srcRect, color, drawMode, true);
        else
            r->DrawImagePartSubpixel(src, x, y, srcRect, &clip, color, drawMode);
        return;
    }
    // In 2-D, the sub-pixel blit is a rotated blit at angle 0 plus the separate drawing of its
    // fractional edges.
    BlitImageRotated(src, x, y, srcRect, clip, color, drawMode, 0.0, 0.0f, 0.0f);
    BlitSubPixelEdges(src, x, y, srcRect, clip, color, drawMode);
}

void DDImage::BlitImageRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                               const Color& color, int32_t drawMode, double angle, float centerX, float centerY)
{
    src->mDrawn = true;
    // The screen image takes no rotated blit on either path.
    if (mNoLock)
        return;
    UpdateAlphaFlags();
    if (DrawsIn3D()) {
        // Move the centre to the origin, rotate, move to (x + cx, y + cy): the software mapping.
        const float a = static_cast<float>(angle);
        const float c = std::cos(a), s = std::sin(a);
        Matrix3x3 m;
        m.m[0][0] = c;
        m.m[0][1] = s;
        m.m[0][2] = x + centerX - c * centerX - s * centerY;
        m.m[1][0] = -s;
        m.m[1][1] = c;
        m.m[1][2] = y + centerY + s * centerX - c * centerY;
        mDDInterface->mD3DInterface->DrawImagePartWithMatrix(color, srcRect, src, &clip, drawMode, m, true, 0.0f,
                                                              0.0f, false);
        return;
    }
    if (SoftwareBound()) {
        MemoryImage::BlitImageRotated(src, x, y, srcRect, clip, color, drawMode, angle, centerX, centerY);
        return;
    }
    RectD bounds;
    // false means nothing of the rotated image falls inside the clip.
    if (!Blit::ComputeRotatedBounds(x, y, srcRect, clip, bounds, centerX, centerY, angle))
        return;
    auto* s = dynamic_cast<MemoryImage*>(src);
    if (!s)
        return;
    s->UpdateAlphaFlags();
    // A source rectangle reaching outside the source draws nothing on the surface path.
    const Rect sr = Rect::Intersect(srcRect, Bounds(*s));
    if (sr != srcRect)
        return;
    SurfaceBlitRotated(Blit::ReadSource(*s, sr, Scratch()), sr, x, y, clip, color, drawMode, angle, centerX,
                       centerY);
}

// Only the non-3-D routes apply here, with the pixels already read by the caller.
void DDImage::BlitPixelsRotated(const Blit::Source& pixels, const Rect& size, float x, float y,
                                const Rect& clip, const Color& color, int32_t drawMode)
{
    // The routes of BlitImageRotated at the angle 0; a 3-D display draws sub-pixel blits whole
    // through the renderer and never comes here.
    if (mNoLock)
        return;
    UpdateAlphaFlags();
    if (DrawsIn3D())
        return;
    if (SoftwareBound()) {
        MemoryImage::BlitPixelsRotated(pixels, size, x, y, clip, color, drawMode);
        return;
    }
    RectD bounds;
    // The bounds test only decides whether anything is visible. The kernel computes its own
    // coverage.
    if (Blit::ComputeRotatedBounds(x, y, size, clip, bounds, 0.0f, 0.0f, 0.0))
        SurfaceBlitRotated(pixels, size, x, y, clip, color, drawMode, 0.0, 0.0f, 0.0f);
}

// The clip is cut to this image so the kernel never writes outside the surface. The memory copies
// are dropped only if the kernel reports drawing.
void DDImage::SurfaceBlitRotated(const Blit::Source& pixels, const Rect& size, float x, float y,
                                 const Rect& clip, const Color& color, int32_t drawMode, double angle,
                                 float centerX, float centerY)
{
    if (!LockDrawSurface())
        return;
    const bool drawn = Surface::BlitRotated(LockedTarget(), LockedFormat(), pixels, size, x, y,
                                            Rect::Intersect(clip, Bounds(*this)), Blit::Rgba::From(color),
                                            drawMode, angle, centerX, centerY);
    UnlockDrawSurface();
    if (drawn)
        DiscardMemoryCopies();
}

// Tries, in order, the renderer, the fast stretch, memory, the kept filtered copies, and finally a
// fresh temporary.
void DDImage::BlitImageStretched(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                 const Color& color, int32_t drawMode, bool fast)
{
    src->mDrawn = true;
    if (DrawsIn3D()) {
        if (srcRect.mWidth <= 0 || srcRect.mHeight <= 0)
            return;
        Matrix3x3 m;
        // The scale is destination over source per axis, applied before the move to destRect.
        // Example: 10 source pixels into 25 give 2.5.
        Matrix3x3::PreScale(m, float(destRect.mWidth) / float(srcRect.mWidth),
                            float(destRect.mHeight) / float(srcRect.mHeight));
        Matrix3x3::PreTranslate(m, float(destRect.mX), float(destRect.mY));
        mDDInterface->mD3DInterface->DrawImagePartWithMatrix(color, srcRect, src, &clip, drawMode, m, !fast, 0.0f,
                                                              0.0f, false);
        return;
    }
    RectD s;
    Rect d;
    // Clipping yields a fractional source rectangle and a whole-pixel destination. Nothing visible
    // returns before any flags are touched.
    if (!Blit::ClipStretchRects(Rect::Intersect(clip, Bounds(*this)), destRect, srcRect, s, d))
        return;
    UpdateAlphaFlags();
    auto* source = dynamic_cast<MemoryImage*>(src);
    if (fast) {
        // A translucent destination keeps its alpha only in memory.
        if (SoftwareBound()) {
            MemoryImage::BlitImageStretched(src, destRect, srcRect, clip, color, drawMode, fast);
            return;
        }
        auto* sdd = dynamic_cast<DDImage*>(src);
        if (sdd)
            sdd->UpdateAlphaFlags();
        mSurfaceDrawn = false;
        if (sdd && IsWhite(color) && drawMode == DRAWMODE_NORMAL && !sdd->mHasAlpha && sdd->GetOrCreateSurface()) {
            // Both source edges are truncated, and the width is the truncated right minus the
            // truncated left. Example: x 2.6 with width 5.0 gives left 2, right 7, width 5.
            const Rect from(static_cast<int32_t>(s.mX), static_cast<int32_t>(s.mY),
                            static_cast<int32_t>(s.mX + s.mWidth) - static_cast<int32_t>(s.mX),
                            static_cast<int32_t>(s.mY + s.mHeight) - static_cast<int32_t>(s.mY));
            mSurfaceDrawn = BltFrom(sdd, from, d);
        } else if (source) {
            SurfaceStretchNearest(src, s, d, color, drawMode, false);
        }
        if (mSurfaceDrawn)
            DiscardMemoryCopies();
        return;
    }
    if (SoftwareBound()) {
        MemoryImage::BlitImageStretched(src, destRect, srcRect, clip, color, drawMode, fast);
        return;
    }
    // The cheapest route that applies wins. BlitUnscaledFiltered and BlitKeptFilteredStretch
    // return false when they don't draw, and that falls through to the temporary.
    if (!source || BlitUnscaledFiltered(*source, s, d, color, drawMode) ||
        BlitKeptFilteredStretch(*source, s, d, color, drawMode))
        return;
    BlitFilteredThroughTemporary(*source, s, d, color, drawMode);
}

bool DDImage::FilterStretchInto(MemoryImage& source, const RectD& s, int32_t width, int32_t height, MemoryImage& out)
{
    // A kept copy restretched at the same size keeps its buffer (cleared here) instead of a new one.
    if (!out.SetPixels(nullptr, width, height, false))
        return false;
    out.mHasTrans = out.mHasAlpha = true;
    const Blit::Source whole = Blit::ReadSource(source, Bounds(source), Scratch());
    // White: the blit of the temporary takes the colour and the draw mode.
    Blit::StretchFiltered(Blit::Target{out.GetPixels(), width, width, height}, Rect(0, 0, width, height), whole,
                          source.mWidth, source.mHeight, s, Blit::Rgba());
    // StretchFiltered composes onto the blank buffer, so the alpha weighting is undone before the
    // result is blitted again.
    UndoAlphaWeighting(out.GetPixels(), size_t(width) * size_t(height));
    out.MarkPixelsChanged();
    return true;
}

void DDImage::BlitFilteredThroughTemporary(MemoryImage& source, const RectD& s, const Rect& d, const Color& color,
                                           int32_t drawMode)
{
    // A temporary is filtered on every call and freed on return, so nothing is kept between
    // frames.
    MemoryImage temp;
    if (!FilterStretchInto(source, s, d.mWidth, d.mHeight, temp))
        return;
    BlitImage(&temp, d.mX, d.mY, Rect(0, 0, d.mWidth, d.mHeight), color, drawMode);
}

bool DDImage::BlitKeptFilteredStretch(MemoryImage& source, const RectD& s, const Rect& d, const Color& color,
                                      int32_t drawMode)
{
    std::unique_ptr<MemoryImage>& kept = source.mStretchedFilteredCopy;
    // The kept copy is remade when there is none, when the source's pixels changed, when the
    // clipped source rectangle moved, or when the destination size changed.
    if (!kept || source.mStretchedFilteredStale || !(source.mStretchedFilteredFrom == s) ||
        kept->mWidth != d.mWidth || kept->mHeight != d.mHeight) {
        if (!kept)
            kept = std::make_unique<MemoryImage>(source.mHost);
        // Marked stale before filtering, so a failed filter leaves the copy stale and the next
        // draw tries again.
        source.mStretchedFilteredStale = true;
        if (!FilterStretchInto(source, s, d.mWidth, d.mHeight, *kept))
            return false;
        source.mStretchedFilteredFrom = s;
        source.mStretchedFilteredStale = false;
    }
    // The copy already holds the stretch at destination size, so it is blitted 1:1.
    BlitImage(kept.get(), d.mX, d.mY, Rect(0, 0, d.mWidth, d.mHeight), color, drawMode);
    return true;
}

bool DDImage::BlitUnscaledFiltered(MemoryImage& source, const RectD& s, const Rect& d, const Color& color,
                                   int32_t drawMode)
{
    // Whole-pixel origins within int range, one source pixel per destination pixel.
    if (s.mWidth != d.mWidth || s.mHeight != d.mHeight || s.mX != std::floor(s.mX) || s.mY != std::floor(s.mY) ||
        std::abs(s.mX) > double(MAX_DIMENSION) || std::abs(s.mY) > double(MAX_DIMENSION))
        return false;
    // The wanted source rectangle in whole pixels, which may reach outside the source.
    const Rect wanted(int32_t(s.mX), int32_t(s.mY), d.mWidth, d.mHeight);
    // The temporary leaves the part outside the source clear and the blit skips clear pixels, so
    // only the part inside is drawn. With no part inside, the temporary path still blits (nothing
    // visible) and drops the memory copies: leave that rare case to it.
    const Rect part = Rect::Intersect(wanted, Bounds(source));
    if (part.mWidth <= 0 || part.mHeight <= 0)
        return false;
    // The copy is built once and rebuilt only when missing or marked stale. Each part of the same
    // source is then a plain blit of it.
    if (!source.mUnscaledFilteredCopy || source.mUnscaledFilteredStale) {
        if (!source.mUnscaledFilteredCopy)
            source.mUnscaledFilteredCopy = std::make_unique<MemoryImage>(source.mHost);
        if (!MakeUnscaledFilteredCopy(source, *source.mUnscaledFilteredCopy))
            return false;
        source.mUnscaledFilteredStale = false;
    }
    BlitImage(source.mUnscaledFilteredCopy.get(), d.mX + part.mX - wanted.mX, d.mY + part.mY - wanted.mY, part, color,
              drawMode);
    return true;
}

// Draws into a temporary the size of bounds, then puts it on at bounds' origin. The additive mode
// blits additively, and any other mode blits normally.
template <class Draw> void DDImage::DrawThroughTemporary(const Rect& bounds, int32_t drawMode, Draw draw)
{
    if (bounds.mWidth <= 0 || bounds.mHeight <= 0)
        return;
    MemoryImage temp;
    if (!temp.CreateBlank(bounds.mWidth, bounds.mHeight))
        return;
    // The draw gets the temporary's 32-bit pixels with a pitch in bytes.
    draw(temp.GetPixels(), bounds.mWidth * 4);
    temp.MarkPixelsChanged();
    mSurfaceDrawn = false;
    if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceBlitImageAdditive(&temp, bounds.mX, bounds.mY, Rect(0, 0, bounds.mWidth, bounds.mHeight), Color::White);
    else
        SurfaceBlitImage(&temp, bounds.mX, bounds.mY, Rect(0, 0, bounds.mWidth, bounds.mHeight), Color::White);
    if (mSurfaceDrawn)
        DiscardMemoryCopies();
}

// In 2-D, a surface with a raster code is rasterized straight into the locked pixels, and the
// memory copies are dropped.
void DDImage::BlitImageTransformed(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                                   const Color& color, int32_t drawMode, const Rect& srcRect, bool smooth)
{
    src->mDrawn = true;
    if (DrawsIn3D()) {
        mDDInterface->mD3DInterface->DrawImagePartWithMatrix(color, srcRect, src, &clip, drawMode, matrix, smooth, x,
                                                              y, true);
        return;
    }
    UpdateAlphaFlags();
    // Drawing on the surface and dropping the memory copies would lose a translucent image's alpha.
    if (SoftwareBound()) {
        MemoryImage::BlitImageTransformed(src, x, y, matrix, clip, color, drawMode, srcRect, smooth);
        return;
    }
    if (!LockDrawSurface())
        return;
    const Rect c = Rect::Intersect(clip, Bounds(*this));
    const int32_t code = RasterFormat();
    if (code != 0) {
        RasterizeMatrixQuad(src, x, y, matrix, c, color, srcRect, mLockedSurfaceDesc.lpSurface,
                            mLockedSurfaceDesc.lPitch, code, smooth);
        UnlockDrawSurface();
        DiscardMemoryCopies();
        return;
    }
    // Without a raster code, only a 16-bit surface takes the temporary route. The lock is released
    // first, because that route locks again through the surface blits.
    const bool drawable = LockedFormat().bpp == 16;
    UnlockDrawSurface();
    if (!drawable)
        return;
    // No rasterizer kernel writes this 16-bit layout: draw into a temporary image and blit that.
    const float hw = srcRect.mWidth / 2.0f, hh = srcRect.mHeight / 2.0f;
    std::vector<std::pair<float, float>> corners;
    for (const auto& p : {std::pair{-hw, -hh}, std::pair{hw, -hh}, std::pair{hw, hh}, std::pair{-hw, hh}})
        corners.push_back({matrix.m[0][0] * p.first + matrix.m[0][1] * p.second + matrix.m[0][2] + x - 0.5f,
                           matrix.m[1][0] * p.first + matrix.m[1][1] * p.second + matrix.m[1][2] + y - 0.5f});
    const Rect b = PointBounds(corners, c);
    DrawThroughTemporary(b, drawMode, [&](void* bits, int pitch) {
        // The quad is drawn with the temporary's origin as (0, 0), so the position is shifted by
        // the bounds' origin. The code 0x8888 is used in place of the surface's.
        RasterizeMatrixQuad(src, x - b.mX, y - b.mY, matrix, Rect(0, 0, b.mWidth, b.mHeight), color, srcRect, bits,
                            pitch, 0x8888, smooth);
    });
}

// Follows the same routes as BlitImageTransformed, with a triangle list instead of one quad.
void DDImage::BlitTexturedTriangles(Image* src, const TexturedVertex* vertices, int32_t triangleCount,
                                    const Rect& clip, const Color& color, int32_t drawMode, float offsetX,
                                    float offsetY, bool smooth)
{
    src->mDrawn = true;
    if (DrawsIn3D()) {
        // Cut to the clip like the software path, so a mesh stays inside its widget.
        mDDInterface->mD3DInterface->DrawTexturedTriangles(vertices, triangleCount, color, drawMode, src, offsetX,
                                                            offsetY, smooth, &clip);
        return;
    }
    UpdateAlphaFlags();
    if (SoftwareBound()) {
        MemoryImage::BlitTexturedTriangles(src, vertices, triangleCount, clip, color, drawMode, offsetX, offsetY,
                                           smooth);
        return;
    }
    // A count of zero or less draws nothing on the surface path.
    if (triangleCount <= 0 || !LockDrawSurface())
        return;
    const Rect c = Rect::Intersect(clip, Bounds(*this));
    const int32_t code = RasterFormat();
    if (code != 0) {
        RasterizeTriangleList(src, vertices, triangleCount, c, color, mLockedSurfaceDesc.lpSurface,
                              mLockedSurfaceDesc.lPitch, code, offsetX, offsetY, smooth);
        UnlockDrawSurface();
        DiscardMemoryCopies();
        return;
    }
    const bool drawable = LockedFormat().bpp == 16;
    UnlockDrawSurface();
    if (!drawable)
        return;
    std::vector<std::pair<float, float>> points;
    // Every vertex of every triangle is three times triangleCount points, offset as the rasterizer
    // will place them.
    for (int32_t i = 0; i < triangleCount * 3; ++i)
        points.push_back({vertices[i].x + offsetX, vertices[i].y + offsetY});
    const Rect b = PointBounds(points, c);
    DrawThroughTemporary(b, drawMode, [&](void* bits, int pitch) {
        // The offsets are shifted by the bounds' origin, so the triangles land in the temporary's
        // coordinates.
        RasterizeTriangleList(src, vertices, triangleCount, Rect(0, 0, b.mWidth, b.mHeight), color, bits, pitch,
                              0x8888, offsetX - b.mX, offsetY - b.mY, smooth);
    });
}

void DDImage::BlitImageMirrored(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                                int32_t drawMode)
{
    src->mDrawn = true;
    UpdateAlphaFlags();
    if (DrawsIn3D()) {
        mDDInterface->mD3DInterface->DrawImagePartMirrored(src, x, y, srcRect, color, drawMode);
        return;
    }
    // Memory images have no mirrored blit: this always draws on the surface.
    mSurfaceDrawn = false;
    // Only the normal and additive modes draw. mSurfaceDrawn decides whether the memory copies go.
    if (drawMode == DRAWMODE_NORMAL)
        SurfaceBlitImageMirrored(src, x, y, srcRect, color);
    else if (drawMode == DRAWMODE_ADDITIVE)
        SurfaceBlitImageMirroredAdditive(src, x, y, srcRect, color);
    if (mSurfaceDrawn)
        DiscardMemoryCopies();
}

void DDImage::BlitImageStretchedMirrored(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                         const Color& color, int32_t drawMode, bool fast)
{
    src->mDrawn = true;
    UpdateAlphaFlags();
    if (DrawsIn3D()) {
        mDDInterface->mD3DInterface->DrawImagePartStretched(src, destRect, srcRect, &clip, color, drawMode, fast, true);
        return;
    }
    RectD s;
    Rect d;
    // The mirrored clip maps the kept destination back onto the flipped source rectangle.
    if (!Blit::ClipStretchRectsMirrored(srcRect, Rect::Intersect(clip, Bounds(*this)), destRect, s, d))
        return;
    mSurfaceDrawn = false;
    // Every 2-D mirrored stretch is a nearest-pixel stretch on the surface, whatever fast says.
    SurfaceStretchNearest(src, s, d, color, drawMode, true);
    if (mSurfaceDrawn)
        DiscardMemoryCopies();
}

} // namespace Pavo
