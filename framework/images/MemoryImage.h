// An image kept as 32-bit ARGB pixels in memory, with buffers derived from them on demand: a palette
// with 8-bit indices, a premultiplied copy in the display's channel layout and two run tables.
#pragma once

#include "framework/base/BigBuffers.h"
#include "framework/images/Image.h"
#include "framework/resources/ImageLib.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace Pavo {

class ImageHost;
class ImageTextureSet;
class NativeDisplay;
namespace Blit {
struct Source;
}

class MemoryImage : public Image
{
public:
    // Written after the last pixel of every pixel buffer.
    static constexpr uint32_t GUARD_WORD = 0x4BEEFADEu;
    // Sizes come from decoded files: larger images are refused rather than allocated.
    static constexpr int32_t MAX_DIMENSION = 32768;
    static constexpr int64_t MAX_PIXELS = int64_t(1) << 26;

    // Pixels 0xAARRGGBB, row-major, width x height values plus GUARD_WORD; may be null.
    uint32_t* mBits = nullptr;
    // Increased by every MarkPixelsChanged; texture sets compare it.
    uint32_t mChangeCount = 0;
    // Made by the 3-D renderer; never shared with a copy.
    ImageTextureSet* mTextureSet = nullptr;
    uint32_t mTextureHints = 0;
    // 256 ARGB entries and one index byte per pixel; both present or both null.
    uint32_t* mPalette = nullptr;
    uint8_t* mPaletteIndices = nullptr;
    // The alpha flags were set by ForceAlphaFlags and are no longer recomputed.
    bool mForced = false;
    // Some pixel has alpha 0.
    bool mHasTrans = false;
    // Some pixel has an alpha from 1 to 254.
    bool mHasAlpha = false;
    // Drawn straight from its ARGB pixels by the surface blitter.
    bool mVolatile = false;
    // Drop the ARGB pixels once another copy of the picture exists (applied by Commit).
    bool mDiscardPixels = false;
    // Result of the last ConvertToPalette; while set, Commit palettises again.
    bool mPalettize = false;
    // Premultiplied copy in the display's layout: width x height values, or 256 when palettised.
    uint32_t* mNativeAlpha = nullptr;
    // Run tables, one byte per pixel.
    uint8_t* mRLAlpha = nullptr;
    uint8_t* mRLAdditive = nullptr;
    // Set by MarkPixelsChanged, cleared by UpdateAlphaFlags.
    bool mAlphaStale = false;
    // This image as the smooth stretch leaves it at scale 1 (DDImage::MakeUnscaledFilteredCopy),
    // kept for an image drawn that way every frame. Only marked stale when the picture changes, not
    // freed: the change may come while the host walks its image set, which holds the copy too.
    std::unique_ptr<MemoryImage> mUnscaledFilteredCopy;
    bool mUnscaledFilteredStale = true;
    // Likewise the last smooth stretch at another scale (DDImage::BlitKeptFilteredStretch), for an
    // image drawn stretched the same way every frame: the clipped source rectangle it was filtered
    // from; its size is the destination's.
    std::unique_ptr<MemoryImage> mStretchedFilteredCopy;
    RectD mStretchedFilteredFrom;
    bool mStretchedFilteredStale = true;
    // The owner of the image set this image is registered in.
    ImageHost* mHost = nullptr;
    // The files the pixels were read from (ImageLib::ReadImageKept): when the image goes with its
    // pixels as they were read, the buffer is handed back to be taken by the next read of those
    // files. Not copied with the image.
    ImageLib::PictureKeyRef mReadFrom;

    // Registers with the current global host.
    MemoryImage();
    explicit MemoryImage(ImageHost* host);
    // Copies pixels and every derived buffer (not the texture set) and registers the copy.
    MemoryImage(const MemoryImage& other);
    MemoryImage& operator=(const MemoryImage&) = delete;
    ~MemoryImage() override;

    // ---- Drawing operations of memory images (fills, lines, blits, stretches, rotation) are ----
    // ---- declared in the block below and defined in MemoryImageFill/Blit/Rotate.cpp.        ----
    // MemoryImageFill.cpp
    void FillRectangle(const Rect& rect, const Color& color, int32_t drawMode) override;
    void ClearRectangle(const Rect& rect) override;
    void DrawLineSegment(double x1, double y1, double x2, double y2, const Color& color,
                         int32_t drawMode) override;
    void DrawSmoothLine(double x1, double y1, double x2, double y2, const Color& color,
                        int32_t drawMode) override;
    void FillCoverageSpans(const Span* spans, int32_t count, const Color& color, int32_t drawMode,
                           const uint8_t* coverage, int32_t maskX, int32_t maskY, int32_t maskRowLength,
                           int32_t unused) override;
    // MemoryImageBlit.cpp
    void BlitImage(Image* src, int32_t x, int32_t y, const Rect& srcRect, const Color& color,
                   int32_t drawMode) override;
    void BlitImageStretched(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clip,
                            const Color& color, int32_t drawMode, bool fast) override;
    void BlitImageTransformed(Image* src, float x, float y, const Matrix3x3& matrix, const Rect& clip,
                              const Color& color, int32_t drawMode, const Rect& srcRect,
                              bool smooth) override;
    void BlitTexturedTriangles(Image* src, const TexturedVertex* vertices, int32_t triangleCount,
                               const Rect& clip, const Color& color, int32_t drawMode, float offsetX,
                               float offsetY, bool smooth) override;
    // MemoryImageRotate.cpp
    void BlitImageSubPixel(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                           const Color& color, int32_t drawMode) override;
    void BlitImageRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                          const Color& color, int32_t drawMode, double angle, float centerX,
                          float centerY) override;
    // ---- end of drawing operations ----

    // One source rectangle of a batch drawn by BlitImageParts.
    struct ImagePart
    {
        Image* mSource;
        int32_t mX;
        int32_t mY;
        Rect mSrcRect;
    };
    // Draws the parts in order, each as BlitImage (source, x, y, source rect, colour, normal mode)
    // would, with one change mark for all of them: the glyphs of one text share the set-up.
    void BlitImageParts(const ImagePart* parts, size_t count, const Color& color);

    // Derived buffers (MemoryImageBuffers.cpp). A null display means the host's display.
    virtual uint32_t* GetPremultipliedPixels(const NativeDisplay* display);
    virtual uint8_t* GetAlphaRunTable();
    virtual uint8_t* GetAdditiveRunTable(const NativeDisplay* display);
    virtual void DiscardSourcePixels();
    virtual void DeleteDerivedBuffers();
    virtual void ReleaseTexture();
    virtual void DeleteDerivedBuffersAndTexture();
    virtual void Commit();

    // Throws away the derived buffers and marks the alpha flags stale; every pixel change ends here.
    virtual void MarkPixelsChanged();
    // Recomputes HasTrans/HasAlpha when stale and not forced.
    virtual void UpdateAlphaFlags();
    // Frees NativeAlpha and RLAdditive (display changes); RLAlpha stays.
    virtual void DeleteNativeBuffers();
    virtual void ClearPixels();
    // Copies width x height pixels in (null pixels: all zero). Returns false, leaving the image
    // unchanged, when the size is negative or too large.
    virtual bool SetPixels(const uint32_t* pixels, int32_t width, int32_t height, bool rescan);
    // As SetPixels, but takes the buffer over instead of copying it: bits holds width x height
    // pixels and room for the guard word after them, allocated with new[]. The old buffer is freed.
    // Returns false, leaving the image unchanged and the buffer the caller's, when bits is null or
    // the size is not allowed.
    bool AdoptPixels(uint32_t* bits, int32_t width, int32_t height, bool rescan);
    // A transparent black image of that size. Returns false, leaving an empty 0 x 0 image, when the
    // size is negative or too large.
    virtual bool CreateBlank(int32_t width, int32_t height);
    // The ARGB pixels, rebuilt from the palette, NativeAlpha or the texture set when missing; never
    // null here (an override may return null).
    virtual uint32_t* GetPixels();
    virtual void ForceAlphaFlags(bool hasTrans, bool hasAlpha);
    virtual void SetSurfaceBlitHint(bool isVolatile);
    // Palettises when at most 256 colours occur; the result is also kept in mPalettize.
    virtual bool ConvertToPalette();

    // The pixel at (x, y); 0 outside the image or when there are no pixels.
    uint32_t GetPixelAt(int32_t x, int32_t y);

    // Palette entries in order of first occurrence; false when more than 256 colours occur. Unused
    // entries copy entry 0.
    static bool CollectPaletteColors(const uint32_t* pixels, uint8_t* indices, int32_t width, int32_t height,
                                     uint32_t* palette);

    // True for sizes that may be allocated: 0 <= width, height <= MAX_DIMENSION and at most MAX_PIXELS.
    static bool IsSizeAllowed(int64_t width, int64_t height);
    // width x height of the current size, or 0 when the size is not allowed.
    size_t PixelCount() const;
    bool IsPalettized() const { return mPalette != nullptr && mPaletteIndices != nullptr; }

protected:
    // Clears every buffer pointer and flag, then inserts the image into the host's set.
    void RegisterWithApp();
    // Allocates width x height + 1 words with the guard word written after the pixels.
    uint32_t* AllocPixelBuffer(size_t pixelCount);
    // The layout to premultiply for: the given display, else the host's, else 32-bit ARGB.
    const NativeDisplay& ResolveDisplay(const NativeDisplay* display) const;
    // After a sub-pixel blit at a whole-pixel position: the source's last column and row, which
    // the bilinear walk leaves out, drawn through the same rotated blit (MemoryImageRotate.cpp).
    void BlitSubPixelEdges(Image* src, float x, float y, const Rect& srcRect, const Rect& clip,
                           const Color& color, int32_t drawMode);
    // The unrotated bilinear blit of size.mWidth x size.mHeight raw pixels to (x, y) by this image's
    // own route (the edge strips above); draws nothing where the rotated blit would not.
    virtual void BlitPixelsRotated(const Blit::Source& pixels, const Rect& size, float x, float y,
                                   const Rect& clip, const Color& color, int32_t drawMode);

private:
    void FreeBuffers();
    // Frees the palette indices and the palette together (neither means anything alone).
    void FreePalette();
    // Every buffer of an image: from AllocBigBuffer or new[] of plain values.
    template <class T> static void FreeArray(T*& array)
    {
        FreeBigBuffer(array);
        array = nullptr;
    }
};

} // namespace Pavo
