/*
 * Turns a region of a memory image into a Source for the blit kernels, and clips a blit to both
 * images. ReadSource hands out the image's own ARGB rows with the image width as stride. For a
 * palettised image it expands the rectangle into the caller's scratch buffer, with the rectangle
 * width as stride. ClipBlit trims the source rectangle first to the source image, then to the
 * destination, and moves the position by the same amount.
 */
#include "framework/images/BlitSource.h"

#include <algorithm>

namespace Pavo::Blit {

Source ReadSource(MemoryImage& image, const Rect& rect, std::vector<uint32_t>& scratch)
{
    if (image.IsPalettized()) {
        // The returned pointer stays valid only until the caller resizes scratch again.
        scratch.resize(static_cast<size_t>(rect.mWidth) * rect.mHeight);
        for (int y = 0; y < rect.mHeight; ++y) {
            const uint8_t* idx =
                image.mPaletteIndices + static_cast<size_t>(rect.mY + y) * image.mWidth + rect.mX;
            uint32_t* out = scratch.data() + static_cast<size_t>(y) * rect.mWidth;
            for (int x = 0; x < rect.mWidth; ++x)
                out[x] = image.mPalette[idx[x]];
        }
        return Source{scratch.data(), rect.mWidth};
    }
    const uint32_t* bits = image.GetPixels();
    return Source{bits + static_cast<size_t>(rect.mY) * image.mWidth + rect.mX, image.mWidth};
}

bool ClipBlit(const MemoryImage& src, const MemoryImage& dst, Rect& srcRect, int& x, int& y)
{
    // Every edge in 64 bits: a caller may pass any rectangle and position in the int32 range.
    const Rect s = Rect::Intersect(srcRect, Rect(0, 0, src.mWidth, src.mHeight));
    if (s.mWidth <= 0 || s.mHeight <= 0)
        return false;
    // Example: srcRect (-10,0,50,20) on a 100x100 source, x=5, destination 30x30: s=(0,0,40,20),
    // dx=15, right=min(55,30)=30, so srcRect becomes (0,0,15,20) and x becomes 15.
    const int64_t dx = int64_t(x) + (int64_t(s.mX) - srcRect.mX);
    const int64_t dy = int64_t(y) + (int64_t(s.mY) - srcRect.mY);
    const int64_t left = std::max<int64_t>(dx, 0), top = std::max<int64_t>(dy, 0);
    const int64_t right = std::min<int64_t>(dx + s.mWidth, dst.mWidth);
    const int64_t bottom = std::min<int64_t>(dy + s.mHeight, dst.mHeight);
    if (right <= left || bottom <= top)
        return false;
    srcRect = Rect(int32_t(s.mX + (left - dx)), int32_t(s.mY + (top - dy)), int32_t(right - left),
                   int32_t(bottom - top));
    x = int32_t(left);
    y = int32_t(top);
    return true;
}

} // namespace Pavo::Blit
