// An image backed by a DirectDraw surface in the display's own 16- or 32-bit format. Opaque and
// colour-keyed images get a surface made from their pixels, so they draw with the surface
// routines or one Blt; the display's screen image lies over a surface the display made. Every
// drawing operation lands in the 3-D renderer, the surface routines, the memory routines on the
// ARGB pixels, or a temporary memory image (DDImageDraw.cpp).
#pragma once

#include "framework/images/MemoryImage.h"
#include "framework/images/SurfaceKernels.h"
#include "platform/ddraw/DDraw.h"

#include <cstdint>

namespace Pavo {

class DDInterface;

class DDImage : public MemoryImage
{
public:
    DDInterface* mDDInterface = nullptr;
    // One reference held; may be null.
    IDirectDrawSurface* mSurface = nullptr;
    // The surface was handed in by SetSurface, not made from the pixels.
    bool mSurfaceSet = false;
    // The display's screen image over its video-memory back surface: never read back or drawn per pixel.
    bool mNoLock = false;
    // Make the surface in video memory rather than system memory.
    bool mVideoMemory = false;
    // The image wants a surface; Commit makes it again.
    bool mWantDDSurface = false;
    int32_t mLockCount = 0;
    // Filled by the outermost lock: pitch, first pixel, bit count and masks.
    DDSURFACEDESC mLockedSurfaceDesc{};
    // Every colour value is used by a visible pixel, so no colour key is free: no surface is made
    // again until the pixels change (the image then draws in software).
    bool mNoFreeColorKey = false;
    // Set by a surface routine that drew on the surface (the dispatch then drops the memory copies).
    bool mSurfaceDrawn = false;

    explicit DDImage(DDInterface* display);
    // Over the display the installed image host answers with (none: the image draws in memory).
    DDImage();
    ~DDImage() override;

    // ---- surface side ----
    bool CreateSurfaceFromPixels();
    IDirectDrawSurface* GetOrCreateSurface();
    // Reads the surface back first when nothing else holds the picture, then releases it.
    void ReleaseSurface();
    // The surface holds the only current picture: frees mBits, NativeAlpha, both run tables and
    // the palette.
    void DiscardMemoryCopies();
    // The display draws in 3-D and this image's surface is its 3-D draw surface.
    bool DrawsIn3D() const override;
    // The destination is drawn in software (memory routines on mBits); read after UpdateAlphaFlags.
    bool SoftwareBound() const;
    // FillCoverageSpans on the 3-D draw surface: through a temporary image of the spans' box.
    void FillCoverageSpansIn3D(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                               const uint8_t* coverage, int32_t maskX, int32_t maskY, int32_t maskRowLength,
                               int32_t unused);
    static bool ImageDrawsIn3D(const Image* image);
    // The pixels of src as the filtered stretch leaves them at scale 1 (on this image's surface,
    // with the fast flag clear): BlitImage of a part of the copy draws what BlitImageStretched of
    // the same part, unscaled and at whole-pixel positions, draws. Lets a caller that draws many
    // unscaled parts of one image (glyphs) prepare it once instead of once per part.
    static bool MakeUnscaledFilteredCopy(MemoryImage& src, MemoryImage& copy);
    // The smooth stretch onto the surface of the clipped source s into the clipped destination d:
    // the source filtered into a blank temporary of d's size, which is then blitted with the colour
    // and mode. The general path, and the reference for BlitUnscaledFiltered and
    // BlitKeptFilteredStretch.
    void BlitFilteredThroughTemporary(MemoryImage& source, const RectD& s, const Rect& d, const Color& color,
                                      int32_t drawMode);
    // The same at scale 1 from a whole-pixel origin, as a blit of the source's kept unscaled
    // filtered copy: no temporary, no filter pass and the copy's derived buffers reused from frame
    // to frame. False (nothing drawn) when the case does not apply.
    bool BlitUnscaledFiltered(MemoryImage& source, const RectD& s, const Rect& d, const Color& color,
                              int32_t drawMode);
    // The same at any scale, as a blit of the source's kept stretched copy, filtered again only when
    // the source's picture, the clipped source rectangle or the destination's size changed. False
    // (nothing drawn) when no copy could be made.
    bool BlitKeptFilteredStretch(MemoryImage& source, const RectD& s, const Rect& d, const Color& color,
                                 int32_t drawMode);
    // The source's clipped rectangle s filtered into `out`, made blank at width x height first.
    static bool FilterStretchInto(MemoryImage& source, const RectD& s, int32_t width, int32_t height,
                                  MemoryImage& out);
    // Rasterizer pixel-format code of the locked surface (0x888, 0x565, 0x555), or 0 for a 16-bit
    // layout the rasterizer has no kernels for.
    int32_t RasterFormat() const;
    // The kernels' view of the locked surface.
    Surface::Target LockedTarget() const;
    Surface::Format LockedFormat() const;

    virtual void SetVideoMemory(bool videoMemory);
    virtual bool SetColorKeyFromFirstPixel();
    virtual void SurfaceFillRectangle(const Rect& rect, const Color& color);
    virtual void SurfaceFillRectangleAdditive(const Rect& rect, const Color& color);
    virtual void SurfaceBlitImage(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color);
    virtual void SurfaceBlitImageAdditive(Image* src, int32_t x, int32_t y, const Rect& srcRect,
                                          const Color& color);
    virtual void SurfaceDrawLine(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceDrawSmoothLine(double x1, double y1, double x2, double y2, const Color& color);
    // Draws nothing: no additive anti-aliased line is drawn onto a surface.
    virtual void SurfaceDrawSmoothLineAdditive(double x1, double y1, double x2, double y2, const Color& color);
    virtual void SurfaceBlitImageMirrored(Image* src, int32_t x, int32_t y, const Rect& srcRect,
                                          const Color& color);
    virtual void SurfaceBlitImageMirroredAdditive(Image* src, int32_t x, int32_t y, const Rect& srcRect,
                                                  const Color& color);
    virtual bool LockDrawSurface();
    virtual bool UnlockDrawSurface();
    virtual void SetSurface(IDirectDrawSurface* surface);

    // Nearest-pixel stretches onto the locked surface (clipped rectangles).
    void SurfaceStretchNearest(Image* src, const RectD& srcRect, const Rect& destRect, const Color& color,
                               int32_t drawMode, bool mirrored);

    // ---- overrides of the memory image's buffers ----
    uint32_t* GetPixels() override;
    void MarkPixelsChanged() override;
    bool CreateBlank(int32_t width, int32_t height) override;
    bool ConvertToPalette() override;
    void Commit() override;
    void DiscardSourcePixels() override;
    void UpdateAlphaFlags() override;
    void DeleteDerivedBuffersAndTexture() override;
    void DeleteNativeBuffers() override;

    // ---- drawing (DDImageDraw.cpp) ----
    bool FillPolygon3D(const Point* points, int32_t count, const Rect& clip, const Color& color, int32_t drawMode,
                       int32_t offsetX, int32_t offsetY, bool unused) override;
    void FillRectangle(const Rect& rect, const Color& color, int32_t drawMode) override;
    void DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode) override;
    void DrawSmoothLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode) override;
    void FillCoverageSpans(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                           const uint8_t* coverage, int32_t maskX, int32_t maskY, int32_t maskRowLength,
                           int32_t unused) override;
    void BlitImage(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                   int32_t drawMode) override;
    void BlitImageSubPixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                           int32_t drawMode) override;
    void BlitImageRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip, const Color& color,
                          int32_t drawMode, double angle, float centerX, float centerY) override;
    void BlitImageStretched(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                            const Color& color, int32_t drawMode, bool fast) override;
    void BlitImageTransformed(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                              const Color& color, int32_t drawMode, const Rect& srcRect, bool smooth) override;
    void BlitTexturedTriangles(Image* src, const TexturedVertex* vertices, int32_t triangleCount, const Rect& clip,
                               const Color& color, int32_t drawMode, float offsetX, float offsetY,
                               bool smooth) override;
    void BlitImageMirrored(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                           int32_t drawMode) override;
    void BlitImageStretchedMirrored(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                                    const Color& color, int32_t drawMode, bool fast) override;

protected:
    // Clears the surface fields and registers with the display (under its lock).
    void RegisterWithDisplay();
    void BlitPixelsRotated(const Blit::Source& pixels, const Rect& size, float x, float y, const Rect& clip,
                           const Color& color, int32_t drawMode) override;

private:
    // A horizontal or vertical line as a one-pixel fill.
    void FillStraightLine(double x1, double y1, double x2, double y2, const Color& color, int32_t drawMode);
    // One Blt of src's surface onto this one, releasing a held lock for its duration.
    bool BltFrom(DDImage* src, const Rect& from, const Rect& to);
    // The software route for transformed and triangle draws on a 16-bit layout without a raster
    // code: draw into a temporary image of the clipped bounds, then blit it on the surface.
    template <class Draw> void DrawThroughTemporary(const Rect& bounds, int32_t drawMode, Draw draw);
    bool WriteSurface16(const uint32_t* bits, uint8_t* first, int32_t pitch);
    bool WriteSurface32(const uint32_t* bits, uint8_t* first, int32_t pitch);
    void ReleaseSurfaceNoReadBack();
    // The rotated blit of source pixels onto the locked surface (clip already cut to this image).
    void SurfaceBlitRotated(const Blit::Source& pixels, const Rect& size, float x, float y, const Rect& clip,
                            const Color& color, int32_t drawMode, double angle, float centerX, float centerY);
};

} // namespace Pavo
