// Buffers a memory image derives from its pixels: the premultiplied copy in the display's layout,
// the alpha and additive run tables, the palette; and dropping the pixels once a copy exists.
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Pavo {

namespace {

// One channel premultiplied, cut to the field width and placed in the display's field.
uint32_t PlaceChannel(uint32_t value, uint32_t alpha, uint32_t mask, int32_t bits, int32_t shift)
{
    // Using alpha + 1 leaves an opaque channel unchanged and clears a transparent one: value 200
    // gives 200 * 256 >> 8 = 200 at alpha 255, 200 * 1 >> 8 = 0 at alpha 0, and 200 * 129 >> 8 =
    // 100 at alpha 128.
    uint32_t v = (value * (alpha + 1)) >> 8;
    // The 8-bit result is fitted to the field width: a 5-bit field keeps 200 >> 3 = 25, and a
    // 10-bit field gets 200 << 2 = 800.
    if (bits <= 8)
        v >>= (8 - bits);
    else
        v <<= (bits - 8);
    // The mask drops any bits that the shift pushes outside the display's field.
    return (v << shift) & mask;
}

// The alpha byte stays in the top byte whatever the display layout, so later alpha classing can
// read it from the premultiplied copy as from the ARGB pixels.
uint32_t Premultiply(uint32_t c, const NativeDisplay& d)
{
    const uint32_t a = c >> 24;
    return (c & 0xFF000000u) | PlaceChannel((c >> 16) & 0xFF, a, d.mRedMask, d.mRedBits, d.mRedShift) |
           PlaceChannel((c >> 8) & 0xFF, a, d.mGreenMask, d.mGreenBits, d.mGreenShift) |
           PlaceChannel(c & 0xFF, a, d.mBlueMask, d.mBlueBits, d.mBlueShift);
}

// Each byte: pixels from this one to the end of its run of same-class pixels in the row, at most 255.
template <typename ClassOf> void EncodeRuns(uint8_t* table, int32_t width, int32_t height, ClassOf classOf)
{
    // Each row is walked right to left, so a pixel's count is its right neighbour's plus one when
    // they share a class: classes 0, 0, 1 give bytes 2, 1, 1.
    for (int32_t y = 0; y < height; ++y) {
        const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
        int32_t run = 0;
        // A class of -1 matches no class, so the last pixel of each row always starts a run of 1.
        int32_t nextClass = -1;
        for (int32_t x = width - 1; x >= 0; --x) {
            const int32_t cls = classOf(row + static_cast<size_t>(x));
            run = (cls == nextClass) ? run + 1 : 1;
            nextClass = cls;
            table[row + static_cast<size_t>(x)] = static_cast<uint8_t>(std::min(run, 255));
        }
    }
}

// A byte a pixel: a large picture's table comes from the big buffers too.
uint8_t* NewRunTable(size_t count)
{
    // A 0 x 0 image still gets a one-byte table, so the pointer is non-null and the cache checks
    // in the getters see it as built.
    auto* table = static_cast<uint8_t*>(AllocBigBuffer(count ? count : 1));
    if (!table)
        throw std::bad_alloc();
    return table;
}

// There are three classes: fully transparent, fully opaque, and partial alpha.
int32_t AlphaClass(uint32_t argb)
{
    const uint32_t a = argb >> 24;
    return a == 0 ? 0 : (a == 255 ? 1 : 2);
}

} // namespace

// The cached copy is returned until DeleteNativeBuffers or DeleteDerivedBuffers frees it.
uint32_t* MemoryImage::GetPremultipliedPixels(const NativeDisplay* display)
{
    if (mNativeAlpha)
        return mNativeAlpha;
    UpdateAlphaFlags();
    const NativeDisplay& d = ResolveDisplay(display);
    // A palettised image premultiplies only its 256 entries, which mPaletteIndices then index.
    // GetAdditiveRunTable reads the copy in the same way.
    if (IsPalettized()) {
        mNativeAlpha = new uint32_t[256];
        for (int i = 0; i < 256; ++i)
            mNativeAlpha[i] = Premultiply(mPalette[i], d);
        return mNativeAlpha;
    }
    const uint32_t* bits = GetPixels();
    if (!bits)
        return nullptr;
    const size_t count = PixelCount();
    // An allocation failure throws and leaves mNativeAlpha null, so the next call tries again.
    mNativeAlpha = static_cast<uint32_t*>(AllocBigBuffer((count ? count : 1) * sizeof(uint32_t)));
    if (!mNativeAlpha)
        throw std::bad_alloc();
    for (size_t i = 0; i < count; ++i)
        mNativeAlpha[i] = Premultiply(bits[i], d);
    return mNativeAlpha;
}

uint8_t* MemoryImage::GetAlphaRunTable()
{
    // The alpha flags are brought up to date even when the table is already cached.
    UpdateAlphaFlags();
    if (mRLAlpha)
        return mRLAlpha;
    const size_t count = PixelCount();
    // The alpha is read from the palette, else from the premultiplied copy (its alpha bytes are
    // the original ones), and only then from the ARGB pixels, which GetPixels might otherwise
    // rebuild.
    if (IsPalettized()) {
        mRLAlpha = NewRunTable(count);
        EncodeRuns(mRLAlpha, mWidth, mHeight,
                   [&](size_t i) { return AlphaClass(mPalette[mPaletteIndices[i]]); });
    } else if (mNativeAlpha) {
        mRLAlpha = NewRunTable(count);
        EncodeRuns(mRLAlpha, mWidth, mHeight, [&](size_t i) { return AlphaClass(mNativeAlpha[i]); });
    } else {
        const uint32_t* bits = GetPixels();
        if (!bits)
            return nullptr;
        mRLAlpha = NewRunTable(count);
        EncodeRuns(mRLAlpha, mWidth, mHeight, [&](size_t i) { return AlphaClass(bits[i]); });
    }
    return mRLAlpha;
}

// A pixel is class 1 when any of the low 24 bits of its premultiplied value is set. Black pixels
// and alpha-0 pixels therefore form class-0 runs.
uint8_t* MemoryImage::GetAdditiveRunTable(const NativeDisplay* display)
{
    if (mRLAdditive)
        return mRLAdditive;
    const uint32_t* native = GetPremultipliedPixels(display);
    if (!native)
        return nullptr;
    const size_t count = PixelCount();
    mRLAdditive = NewRunTable(count);
    if (IsPalettized()) {
        EncodeRuns(mRLAdditive, mWidth, mHeight,
                   [&](size_t i) { return (native[mPaletteIndices[i]] & 0xFFFFFFu) != 0 ? 1 : 0; });
    } else {
        EncodeRuns(mRLAdditive, mWidth, mHeight,
                   [&](size_t i) { return (native[i] & 0xFFFFFFu) != 0 ? 1 : 0; });
    }
    return mRLAdditive;
}

// The palette keeps order of first occurrence, while a sorted shadow array lets each pixel be
// found by binary search among at most 256 colours.
bool MemoryImage::CollectPaletteColors(const uint32_t* pixels, uint8_t* indices, int32_t width,
                                       int32_t height, uint32_t* palette)
{
    if (!IsSizeAllowed(width, height))
        return false;
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // Distinct colours so far, sorted as unsigned values, each with its palette index.
    uint32_t sorted[256];
    uint8_t sortedIndex[256];
    int32_t held = 0;
    for (size_t p = 0; p < count; ++p) {
        const uint32_t value = pixels[p];
        // When the search fails, low is the insertion point. For sorted {5, 9} and value 7: mid 0
        // gives low 1, mid 1 gives high 0, and 7 goes in at 1.
        int32_t low = 0;
        int32_t high = held - 1;
        bool found = false;
        while (low <= high) {
            const int32_t mid = (low + high) / 2;
            if (sorted[mid] == value) {
                indices[p] = sortedIndex[mid];
                found = true;
                break;
            }
            if (sorted[mid] < value)
                low = mid + 1;
            else
                high = mid - 1;
        }
        if (found)
            continue;
        // On the 257th distinct colour, indices and palette are left partly written, and the
        // caller discards them.
        if (held == 256)
            return false;
        std::memmove(&sorted[low + 1], &sorted[low], static_cast<size_t>(held - low) * sizeof(uint32_t));
        std::memmove(&sortedIndex[low + 1], &sortedIndex[low], static_cast<size_t>(held - low));
        sorted[low] = value;
        sortedIndex[low] = static_cast<uint8_t>(held);
        palette[held] = value;
        indices[p] = static_cast<uint8_t>(held);
        ++held;
    }
    // No index refers to the unused entries, but the alpha scan of a palette reads all 256: a copy
    // of entry 0 keeps them from inventing transparency.
    const uint32_t fill = held > 0 ? palette[0] : 0;
    for (int32_t i = held; i < 256; ++i)
        palette[i] = fill;
    return true;
}

bool MemoryImage::ConvertToPalette()
{
    UpdateAlphaFlags();
    // An image that is already palettised only records success.
    if (IsPalettized()) {
        mPalettize = true;
        return true;
    }
    const uint32_t* bits = GetPixels();
    if (!bits) {
        mPalettize = false;
        return false;
    }
    const size_t count = PixelCount();
    uint8_t* indices = new uint8_t[count ? count : 1];
    uint32_t* palette = new uint32_t[256];
    const bool ok = CollectPaletteColors(bits, indices, mWidth, mHeight, palette);
    if (ok) {
        // The per-pixel premultiplied copy is freed because, once IsPalettized holds, its cached
        // pointer would be read as a 256-entry table.
        FreeArray(mBits);
        FreeArray(mNativeAlpha);
        mPaletteIndices = indices;
        mPalette = palette;
    } else {
        // On failure the image is left as it was, and mPalettize is cleared so Commit stops
        // retrying.
        delete[] indices;
        delete[] palette;
    }
    mPalettize = ok;
    return ok;
}

void MemoryImage::DiscardSourcePixels()
{
    // The flag is set first so that each Commit repeats the discard.
    mDiscardPixels = true;
    if (!mHost->DisplayDrawsIn3D()) {
        if (!mBits && !mPaletteIndices)
            return;
        // The premultiplied copy is built before mBits goes, so the picture survives in it and
        // GetPixels can rebuild from it.
        GetPremultipliedPixels(nullptr);
        FreeArray(mBits);
        if (mTextureSet) {
            // The palette form of NativeAlpha is useless without its indices: the texture holds the
            // picture from here on.
            if (IsPalettized()) {
                FreeArray(mNativeAlpha);
            }
            FreePalette();
        }
    } else {
        // In 3-D, nothing is dropped until a texture set holds the picture.
        if (!mTextureSet)
            return;
        if (IsPalettized()) {
            FreeArray(mNativeAlpha);
        }
        FreePalette();
        FreeArray(mBits);
    }
}

void MemoryImage::DeleteDerivedBuffers()
{
    // The pixels are rebuilt first, since the premultiplied copy may be the only form of the
    // picture left.
    if (!mBits && !mPaletteIndices)
        GetPixels();
    FreeArray(mNativeAlpha);
    FreeArray(mRLAdditive);
    FreeArray(mRLAlpha);
}

// The alpha run table is kept because alpha classes do not depend on the display layout.
void MemoryImage::DeleteNativeBuffers()
{
    if (!mBits && !mPaletteIndices)
        GetPixels();
    FreeArray(mNativeAlpha);
    FreeArray(mRLAdditive);
}

void MemoryImage::DeleteDerivedBuffersAndTexture()
{
    DeleteDerivedBuffers();
    ReleaseTexture();
}

void MemoryImage::Commit()
{
    // Palettising comes before the discard, so the discard builds the 256-entry premultiplied
    // palette instead of a per-pixel copy.
    if (mPalettize)
        ConvertToPalette();
    if (mDiscardPixels)
        DiscardSourcePixels();
}

} // namespace Pavo
