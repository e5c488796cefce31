#include "framework/images/BlitSource.h"

namespace Pavo::Blit {

Source ReadSource(MemoryImage& image, const Rect& rect, std::vector<uint32_t>& scratch)
{
    if (image.IsPalettized()) {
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
    const Rect s = Rect::Intersect(srcRect, Rect(0, 0, src.mWidth, src.mHeight));
    int dx = x + (s.mX - srcRect.mX), dy = y + (s.mY - srcRect.mY);
    const Rect d = Rect::Intersect(Rect(dx, dy, s.mWidth, s.mHeight), Rect(0, 0, dst.mWidth, dst.mHeight));
    srcRect = Rect(s.mX + (d.mX - dx), s.mY + (d.mY - dy), d.mWidth, d.mHeight);
    x = d.mX;
    y = d.mY;
    return d.mWidth > 0 && d.mHeight > 0;
}

} // namespace Pavo::Blit
