/*
 * Keeps an image's picture in whichever form it currently has: a 32-bit pixel buffer followed by a
 * guard word, a palette with per-pixel indices, a native-alpha buffer, or a texture set on the
 * host's renderer. GetPixels turns any of these into the pixel buffer on demand and drops the
 * palette forms it consumed. Every constructor adds the image to its host's image set under the
 * display lock, and the destructor removes it before releasing textures and freeing buffers.
 * Writers go through MarkPixelsChanged, which discards derived buffers and leaves the alpha flags
 * for UpdateAlphaFlags to rescan.
 */
#include "framework/images/MemoryImage.h"

#include "framework/base/BigBuffers.h"
#include "framework/images/ImageHost.h"
#include "framework/log/ProcessLog.h"

#include <cstring>
#include <new>

namespace Pavo {

namespace {

// A null source stays null, so a buffer absent in the original is absent in the copy too.
template <typename T> T* CopyArray(const T* src, size_t count)
{
    if (!src)
        return nullptr;
    T* dst = new T[count];
    if (count)
        std::memcpy(dst, src, count * sizeof(T));
    return dst;
}

} // namespace

MemoryImage::MemoryImage() : MemoryImage(GetImageHost()) {}

MemoryImage::MemoryImage(ImageHost* host)
{
    // A null host falls back to the process host. The destructor unregisters from this same mHost.
    mHost = host ? host : GetImageHost();
    RegisterWithApp();
}

MemoryImage::MemoryImage(const MemoryImage& other)
    : Image(other), mChangeCount(other.mChangeCount), mTextureHints(other.mTextureHints),
      mForced(other.mForced), mHasTrans(other.mHasTrans), mHasAlpha(other.mHasAlpha),
      mVolatile(other.mVolatile), mDiscardPixels(other.mDiscardPixels), mPalettize(other.mPalettize),
      mAlphaStale(other.mAlphaStale), mHost(other.mHost)
{
    const size_t count = PixelCount();
    if (other.mBits) {
        mBits = AllocPixelBuffer(count);
        // Copies count + 1 words, so the guard word after the last pixel is copied too.
        std::memcpy(mBits, other.mBits, (count + 1) * sizeof(uint32_t));
    } else if (!other.mPalette) {
        // Build the other image's pixels from whatever holds its picture, then drop them again so
        // its state is unchanged.
        MemoryImage& source = const_cast<MemoryImage&>(other);
        uint32_t* built = source.GetPixels();
        if (built) {
            mBits = AllocPixelBuffer(count);
            std::memcpy(mBits, built, count * sizeof(uint32_t));
        }
        if (source.mBits) {
            FreeArray(source.mBits);
        }
    }
    mPalette = CopyArray(other.mPalette, 256);
    mPaletteIndices = CopyArray(other.mPaletteIndices, count);
    mNativeAlpha = CopyArray(other.mNativeAlpha, other.mPalette ? 256 : count);
    mRLAlpha = CopyArray(other.mRLAlpha, count);
    mRLAdditive = CopyArray(other.mRLAdditive, count);

    // Registration comes last, once every buffer is copied. It inserts directly rather than
    // through RegisterWithApp, which would null the buffers just copied.
    DisplayLock lock(mHost);
    mHost->GetImageSet().insert(this);
}

MemoryImage::~MemoryImage()
{
    {
        // The lock covers only the erase; the braces release it before the texture release and
        // buffer frees run.
        DisplayLock lock(mHost);
        mHost->GetImageSet().erase(this);
    }
    mHost->ReleaseImageTextures(*this);
    // Pixels changed in any way (drawn on, palettised and rebuilt, read back from a surface) no
    // longer hash as read, and are freed with the rest.
    if (mReadFrom && mBits && IsSizeAllowed(mWidth, mHeight) &&
        ImageLib::HashPixels(mBits, PixelCount()) == ImageLib::KeptPixelsHash(*mReadFrom)) {
        // The buffer is handed to ImageLib, and nulling mBits keeps FreeBuffers from freeing it as
        // well.
        ImageLib::KeepPicture(mReadFrom, mBits, mWidth, mHeight);
        mBits = nullptr;
    }
    FreeBuffers();
}

void MemoryImage::FreePalette()
{
    FreeArray(mPaletteIndices);
    FreeArray(mPalette);
}

void MemoryImage::FreeBuffers()
{
    FreePalette();
    FreeArray(mBits);
    FreeArray(mNativeAlpha);
    FreeArray(mRLAlpha);
    FreeArray(mRLAdditive);
}

// Nulls every buffer pointer and clears every flag, then joins the host's image set under the
// display lock.
void MemoryImage::RegisterWithApp()
{
    mBits = nullptr;
    mPalette = nullptr;
    mPaletteIndices = nullptr;
    mNativeAlpha = nullptr;
    mRLAlpha = nullptr;
    mRLAdditive = nullptr;
    mTextureSet = nullptr;
    mTextureHints = 0;
    mChangeCount = 0;
    mForced = false;
    mHasTrans = false;
    mHasAlpha = false;
    mVolatile = false;
    mDiscardPixels = false;
    mPalettize = false;
    mAlphaStale = false;

    DisplayLock lock(mHost);
    mHost->GetImageSet().insert(this);
}

bool MemoryImage::IsSizeAllowed(int64_t width, int64_t height)
{
    // Taking int64_t lets width * height of two int32_t sizes be checked without overflow.
    return width >= 0 && height >= 0 && width <= MAX_DIMENSION && height <= MAX_DIMENSION &&
           width * height <= MAX_PIXELS;
}

size_t MemoryImage::PixelCount() const
{
    // A refused size counts as zero pixels, so its buffer holds only the guard word.
    if (!IsSizeAllowed(mWidth, mHeight))
        return 0;
    return static_cast<size_t>(mWidth) * static_cast<size_t>(mHeight);
}

uint32_t* MemoryImage::AllocPixelBuffer(size_t pixelCount)
{
    // One extra word holds GUARD_WORD. A failed allocation throws instead of returning null.
    auto* bits = static_cast<uint32_t*>(AllocBigBuffer((pixelCount + 1) * sizeof(uint32_t)));
    if (!bits)
        throw std::bad_alloc();
    bits[pixelCount] = GUARD_WORD;
    return bits;
}

const NativeDisplay& MemoryImage::ResolveDisplay(const NativeDisplay* display) const
{
    // Resolves in this order: the given display if it has a pixel depth, then the host's display,
    // then a fixed 32-bit 0xAARRGGBB layout.
    if (display && display->mBitsPerPixel)
        return *display;
    const NativeDisplay* hostDisplay = mHost->GetNativeDisplay();
    if (hostDisplay && hostDisplay->mBitsPerPixel)
        return *hostDisplay;
    static const NativeDisplay argb = [] {
        NativeDisplay d;
        d.SetPixelFormat(32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu);
        return d;
    }();
    return argb;
}

uint32_t* MemoryImage::GetPixels()
{
    if (mBits)
        return mBits;

    const size_t count = PixelCount();
    mBits = AllocPixelBuffer(count);

    // Each index selects a 32-bit palette colour. The palette forms and native alpha are then
    // freed, leaving mBits as the picture.
    if (mPalette && mPaletteIndices) {
        for (size_t i = 0; i < count; ++i)
            mBits[i] = mPalette[mPaletteIndices[i]];
        FreePalette();
        FreeArray(mNativeAlpha);
    } else if (mNativeAlpha) {
        const NativeDisplay& d = ResolveDisplay(nullptr);
        const uint32_t masks[3] = {d.mRedMask, d.mGreenMask, d.mBlueMask};
        // Each shift is the channel's shift plus its bit count, which is the position just above
        // its top bit.
        const uint32_t shifts[3] = {uint32_t(d.mRedShift + d.mRedBits),
                                    uint32_t(d.mGreenShift + d.mGreenBits),
                                    uint32_t(d.mBlueShift + d.mBlueBits)};
        for (size_t i = 0; i < count; ++i) {
            const uint32_t t = mNativeAlpha[i];
            const uint32_t a = t >> 24;
            uint32_t channel[3];
            for (int c = 0; c < 3; ++c) {
                const uint32_t m = masks[c];
                // Unsigned and truncating throughout; the masking of the quotient is intended.
                channel[c] = ((m & ((m & t) * 256u / (a + 1))) * 256u) >> shifts[c];
            }
            mBits[i] = (a << 24) | (channel[0] << 16) | (channel[1] << 8) | channel[2];
        }
    } else if (!(mTextureSet && mHost->CopyTexturesToImage(*this))) {
        if (count)
            std::memset(mBits, 0, count * sizeof(uint32_t));
    }
    return mBits;
}

void MemoryImage::UpdateAlphaFlags()
{
    // Forced flags are never recomputed, and flags that are not stale are not rescanned.
    if (!mAlphaStale || mForced)
        return;
    // Alpha 0 sets mHasTrans, and any alpha strictly between 0 and 255 sets mHasAlpha. With
    // neither pixels nor palette, the image counts as transparent.
    mHasAlpha = false;
    if (mBits) {
        mHasTrans = false;
        const size_t count = PixelCount();
        for (size_t i = 0; i < count; ++i) {
            const uint32_t a = mBits[i] >> 24;
            if (a == 0)
                mHasTrans = true;
            else if (a != 255)
                mHasAlpha = true;
        }
    } else if (mPalette) {
        mHasTrans = false;
        for (int i = 0; i < 256; ++i) {
            const uint32_t a = mPalette[i] >> 24;
            if (a == 0)
                mHasTrans = true;
            else if (a != 255)
                mHasAlpha = true;
        }
    } else {
        mHasTrans = true;
    }
    mAlphaStale = false;
}

void MemoryImage::MarkPixelsChanged()
{
    // The native-alpha and run-length buffers came from the old pixels and are dropped. The stale
    // flags mark the alpha flags and filtered copies for rebuilding.
    ++mChangeCount;
    mAlphaStale = true;
    mUnscaledFilteredStale = true;
    mStretchedFilteredStale = true;
    FreeArray(mNativeAlpha);
    FreeArray(mRLAlpha);
    FreeArray(mRLAdditive);
}

bool MemoryImage::SetPixels(const uint32_t* pixels, int32_t width, int32_t height, bool rescan)
{
    // Passing the image's own buffer back is a no-op that does not mark the pixels changed.
    if (pixels != nullptr && pixels == mBits)
        return true;
    if (!IsSizeAllowed(width, height)) {
        PLOG_ERROR("MemoryImage::SetPixels: refused image size %d x %d", width, height);
        return false;
    }
    FreePalette();

    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    // A new buffer is made when the size changes or none exists; at the same size, mBits is
    // reused.
    if (width != mWidth || height != mHeight || !mBits) {
        // The new buffer is filled before the old one goes, so pixels taken from it stay valid.
        uint32_t* bits = AllocPixelBuffer(count);
        if (pixels && count)
            std::memcpy(bits, pixels, count * sizeof(uint32_t));
        else if (count)
            std::memset(bits, 0, count * sizeof(uint32_t));
        FreeArray(mBits);
        mBits = bits;
        mWidth = width;
        mHeight = height;
    } else if (count) {
        if (pixels)
            std::memmove(mBits, pixels, count * sizeof(uint32_t));
        else
            std::memset(mBits, 0, count * sizeof(uint32_t));
    }
    mBits[count] = GUARD_WORD;
    MarkPixelsChanged();
    if (rescan)
        UpdateAlphaFlags();
    return true;
}

bool MemoryImage::AdoptPixels(uint32_t* bits, int32_t width, int32_t height, bool rescan)
{
    // The caller's buffer must hold width * height + 1 words, since the guard word is written at
    // index width * height. On success the image owns the buffer.
    if (!bits || !IsSizeAllowed(width, height)) {
        PLOG_ERROR("MemoryImage::AdoptPixels: refused image size %d x %d", width, height);
        return false;
    }
    FreePalette();
    // Adopting the current buffer again must not free it.
    if (bits != mBits)
        FreeArray(mBits);
    mBits = bits;
    mWidth = width;
    mHeight = height;
    mBits[static_cast<size_t>(width) * static_cast<size_t>(height)] = GUARD_WORD;
    MarkPixelsChanged();
    if (rescan)
        UpdateAlphaFlags();
    return true;
}

bool MemoryImage::CreateBlank(int32_t width, int32_t height)
{
    // A refused size leaves a 0 x 0 image and returns false. No buffer is allocated either way, so
    // the next GetPixels builds a fresh one.
    const bool allowed = IsSizeAllowed(width, height);
    if (!allowed) {
        PLOG_ERROR("MemoryImage::CreateBlank: refused image size %d x %d", width, height);
        width = 0;
        height = 0;
    }
    FreeArray(mBits);
    // A palette left from the old picture would be read back instead of the blank image.
    FreePalette();
    mWidth = width;
    mHeight = height;
    mHasTrans = true;
    mHasAlpha = true;
    MarkPixelsChanged();
    return allowed;
}

void MemoryImage::ClearPixels()
{
    // GetPixels first turns a palette or native-alpha image into plain pixels, which are then
    // zeroed.
    uint32_t* bits = GetPixels();
    if (!bits)
        return;
    const size_t count = PixelCount();
    if (count)
        std::memset(bits, 0, count * sizeof(uint32_t));
    MarkPixelsChanged();
}

void MemoryImage::ForceAlphaFlags(bool hasTrans, bool hasAlpha)
{
    // Once this is set, UpdateAlphaFlags leaves these flags alone; nothing here clears mForced.
    mForced = true;
    mHasTrans = hasTrans;
    mHasAlpha = hasAlpha;
}

void MemoryImage::SetSurfaceBlitHint(bool isVolatile)
{
    mVolatile = isVolatile;
}

void MemoryImage::ReleaseTexture()
{
    mHost->ReleaseImageTextures(*this);
}

uint32_t MemoryImage::GetPixelAt(int32_t x, int32_t y)
{
    // Out-of-range coordinates give 0. Reading a pixel may build the pixel buffer.
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    const uint32_t* bits = GetPixels();
    if (!bits || PixelCount() == 0)
        return 0;
    return bits[static_cast<size_t>(y) * static_cast<size_t>(mWidth) + static_cast<size_t>(x)];
}

} // namespace Pavo
