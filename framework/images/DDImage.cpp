// The surface side of a DDImage: making the surface from the ARGB pixels (with a colour key no
// visible pixel uses), reading it back, the counted lock, and the buffer operations that must
// keep the surface and the memory copies in step.
#include "framework/images/DDImage.h"

#include <cstring>
#include <vector>

#include "framework/base/BigBuffers.h"
#include "framework/base/CritSect.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/ImageHost.h"
#include "framework/log/ProcessLog.h"

namespace Pavo {

namespace {

// Frees the buffer and nulls the pointer, so null checks such as the one in GetPixels see it as
// gone.
template <class T> void FreeOwned(T*& array)
{
    FreeBigBuffer(array);
    array = nullptr;
}

// An ARGB pixel in the display's layout (channels cut to the top bits of their fields).
uint32_t ToNative(uint32_t c, const NativeDisplay& d)
{
    // Each channel is shifted so its top bits land at the field's shift, then masked. For a 5-6-5
    // layout, red is c >> 19 << 11 & 0xF800, so 0xFFFF0000 gives 0xF800 and the alpha bits fall
    // outside every mask.
    return ((c >> (8 - d.mBlueBits)) << d.mBlueShift & d.mBlueMask) |
           ((c >> (16 - d.mGreenBits)) << d.mGreenShift & d.mGreenMask) |
           ((c >> (24 - d.mRedBits)) << d.mRedShift & d.mRedMask);
}

// A bit map of the values visible pixels take; the key is a value no visible pixel has.
class UsedValues
{
public:
    // One bit per value, rounded up to whole 64-bit words: 65536 values take 1024 words, and 1 <<
    // 24 values take 262144.
    explicit UsedValues(size_t count) : mBits((count + 63) / 64, 0) {}
    // Callers keep v below the constructor's count: 16-bit values, or 32-bit values masked to 24
    // bits.
    void Set(uint32_t v) { mBits[v >> 6] |= uint64_t(1) << (v & 63); }
    bool Used(uint32_t v) const { return (mBits[v >> 6] >> (v & 63)) & 1; }

private:
    std::vector<uint64_t> mBits;
};

} // namespace

DDImage::DDImage(DDInterface* display) : mDDInterface(display)
{
    RegisterWithDisplay();
}

namespace {

// Null when the host's display is not a DDInterface. Such an image never registers and never
// creates a surface of its own.
DDInterface* HostDisplay()
{
    return dynamic_cast<DDInterface*>(const_cast<NativeDisplay*>(GetImageHost()->GetNativeDisplay()));
}

} // namespace

DDImage::DDImage() : mDDInterface(HostDisplay())
{
    RegisterWithDisplay();
}

// Adds the image to the display's list under the display's critical section, then resets the
// surface state and the lock count. Both constructors call it.
void DDImage::RegisterWithDisplay()
{
    mSurface = nullptr;
    if (mDDInterface) {
        ScopedLock lock(mDDInterface->mCritSect);
        mDDInterface->AddImage(this);
    }
    mSurfaceSet = false;
    mNoLock = false;
    mVideoMemory = false;
    mWantDDSurface = false;
    mLockCount = 0;
    mNoFreeColorKey = false;
}

// Drops this image's reference to the surface, then leaves the display's list.
DDImage::~DDImage()
{
    if (mSurface) {
        mSurface->Release();
        mSurface = nullptr;
    }
    if (mDDInterface)
        mDDInterface->RemoveImage(this);
}

// True when this image's surface is the display's current 3D draw surface. Locking and unlocking
// refuse such a surface.
bool DDImage::DrawsIn3D() const
{
    return mDDInterface && mDDInterface->mIs3D && mSurface != nullptr &&
           mSurface == mDDInterface->Get3DDrawSurface();
}

bool DDImage::ImageDrawsIn3D(const Image* image)
{
    const DDImage* dd = dynamic_cast<const DDImage*>(image);
    return dd != nullptr && dd->DrawsIn3D();
}

// Reads the description filled by the last lock. A 32-bit surface gives 0x888 whatever its masks,
// a 16-bit surface matches only the two exact mask sets, and any other format gives 0.
int32_t DDImage::RasterFormat() const
{
    const DDPIXELFORMAT& pf = mLockedSurfaceDesc.ddpfPixelFormat;
    if (pf.dwRGBBitCount == 32)
        return 0x888;
    if (pf.dwRGBBitCount == 16) {
        if (pf.dwRBitMask == 0xF800 && pf.dwGBitMask == 0x07E0 && pf.dwBBitMask == 0x001F)
            return 0x565;
        if (pf.dwRBitMask == 0x7C00 && pf.dwGBitMask == 0x03E0 && pf.dwBBitMask == 0x001F)
            return 0x555;
    }
    return 0;
}

Surface::Target DDImage::LockedTarget() const
{
    // Built from the description the outermost lock filled, so it is meaningful only while the
    // surface is locked.
    return Surface::Target{static_cast<uint8_t*>(mLockedSurfaceDesc.lpSurface), mLockedSurfaceDesc.lPitch,
                           static_cast<int>(mLockedSurfaceDesc.dwWidth), static_cast<int>(mLockedSurfaceDesc.dwHeight)};
}

Surface::Format DDImage::LockedFormat() const
{
    const DDPIXELFORMAT& pf = mLockedSurfaceDesc.ddpfPixelFormat;
    return Surface::Format::Make(*mDDInterface, static_cast<int>(pf.dwRGBBitCount), pf.dwRBitMask, pf.dwGBitMask,
                                 pf.dwBBitMask);
}

// ---------------------------------------------------------------------------------------------
// Making the surface

bool DDImage::WriteSurface16(const uint32_t* bits, uint8_t* first, int32_t pitch)
{
    const NativeDisplay& d = *mDDInterface;
    const size_t count = PixelCount();
    std::vector<uint16_t> converted(count);
    // The converted value of the first pixel that is not fully opaque becomes the first key
    // candidate.
    uint32_t key = 0;
    bool keyFound = false;
    for (size_t i = 0; i < count; ++i) {
        converted[i] = static_cast<uint16_t>(ToNative(bits[i], d));
        if (!keyFound && (bits[i] >> 24) < 255) {
            key = converted[i];
            keyFound = true;
        }
    }
    // Without transparency no key is set, and the converted rows are copied straight in below.
    if (mHasTrans) {
        // The candidate only works if no opaque pixel converts to the same 16-bit value, since a
        // keyed blit would hide that pixel.
        bool collides = false;
        for (size_t i = 0; i < count && !collides; ++i)
            collides = (bits[i] >> 24) == 255 && converted[i] == key;
        if (collides) {
            UsedValues used(65536);
            // Every pixel with any alpha marks its value as used, partly transparent ones
            // included.
            for (size_t i = 0; i < count; ++i)
                if ((bits[i] >> 24) > 0)
                    used.Set(converted[i]);
            // The lowest unused value of the highest group of 32 values that has one.
            bool found = false;
            // Example: if 0xFFE5 and 0xFFE9 are the only free values in the top group 0xFFE0 to
            // 0xFFFF, the key is 0xFFE5, and lower groups are never looked at.
            for (int group = 65536 / 32 - 1; group >= 0 && !found; --group)
                for (uint32_t v = uint32_t(group) * 32; v < uint32_t(group) * 32 + 32 && !found; ++v)
                    if (!used.Used(v)) {
                        key = v;
                        found = true;
                    }
            // All 65536 values are taken. The caller then marks the image as having no free key.
            if (!found)
                return false;
        }
        for (int32_t y = 0; y < mHeight; ++y) {
            // Rows are addressed by pitch, in bytes, which may exceed mWidth * 2.
            uint16_t* row = reinterpret_cast<uint16_t*>(first + static_cast<intptr_t>(y) * pitch);
            for (int32_t x = 0; x < mWidth; ++x) {
                const size_t i = static_cast<size_t>(y) * mWidth + x;
                // Any pixel with alpha below 255, partly transparent ones included, is written as
                // the key and so vanishes in keyed blits.
                row[x] = (bits[i] >> 24) < 255 ? static_cast<uint16_t>(key) : converted[i];
            }
        }
        DDCOLORKEY ck{key, key};
        // A source key with equal low and high values skips exactly that one value.
        mSurface->SetColorKey(DDCKEY_SRCBLT, &ck);
        return true;
    }
    for (int32_t y = 0; y < mHeight; ++y)
        std::memcpy(first + static_cast<intptr_t>(y) * pitch, converted.data() + static_cast<size_t>(y) * mWidth,
                    static_cast<size_t>(mWidth) * 2);
    return true;
}

bool DDImage::WriteSurface32(const uint32_t* bits, uint8_t* first, int32_t pitch)
{
    const NativeDisplay& d = *mDDInterface;
    const size_t count = PixelCount();
    auto rowOf = [&](int32_t y) { return reinterpret_cast<uint32_t*>(first + static_cast<intptr_t>(y) * pitch); };
    if (!mHasTrans) {
        for (int32_t y = 0; y < mHeight; ++y)
            for (int32_t x = 0; x < mWidth; ++x)
                rowOf(y)[x] = ToNative(bits[static_cast<size_t>(y) * mWidth + x], d);
        return true;
    }
    // The key is compared with the values written, so a layout other than 8-8-8 in RGB order
    // cannot key a visible pixel either.
    uint32_t key = 0;
    // As in the 16-bit path, the first pixel that is not fully opaque supplies the candidate key.
    for (size_t i = 0; i < count; ++i)
        if ((bits[i] >> 24) < 255) {
            key = ToNative(bits[i], d);
            break;
        }
    bool collides = false;
    for (size_t i = 0; i < count && !collides; ++i)
        collides = (bits[i] >> 24) == 255 && ToNative(bits[i], d) == key;
    if (collides) {
        // Tracks 24 bits only, a 2 MiB bit map, so each value is masked before it is marked.
        UsedValues used(size_t(1) << 24);
        for (size_t i = 0; i < count; ++i)
            if ((bits[i] >> 24) > 0)
                used.Set(ToNative(bits[i], d) & 0xFFFFFF);
        bool found = false;
        // Unlike the 16-bit path, the search runs upward from 0 and takes the first free value.
        for (uint32_t v = 0; v < (1u << 24) && !found; ++v)
            if (!used.Used(v)) {
                key = v;
                found = true;
            }
        // Reachable only when the image has at least 16777216 visible pixels, one per value.
        if (!found)
            return false;
    }
    for (int32_t y = 0; y < mHeight; ++y)
        for (int32_t x = 0; x < mWidth; ++x) {
            const uint32_t c = bits[static_cast<size_t>(y) * mWidth + x];
            rowOf(y)[x] = (c >> 24) < 255 ? key : ToNative(c, d);
        }
    DDCOLORKEY ck{key, key};
    mSurface->SetColorKey(DDCKEY_SRCBLT, &ck);
    return true;
}

bool DDImage::CreateSurfaceFromPixels()
{
    // An existing surface is kept as it is. Changed pixels are dealt with by releasing the surface
    // elsewhere.
    if (mSurface)
        return true;
    // A failed key search sets mNoFreeColorKey, so the image stays in software until
    // MarkPixelsChanged clears it.
    if (mNoFreeColorKey || !mDDInterface)
        return false;
    UpdateAlphaFlags();
    // Remembered so that Commit and DiscardSourcePixels make the surface again after it is
    // released.
    mWantDDSurface = true;
    // The writers below read ARGB from mBits, so a palettised image is expanded through the base
    // class first.
    if (IsPalettized())
        MemoryImage::GetPixels();

    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH;
    desc.dwWidth = static_cast<DWORD>(mWidth);
    desc.dwHeight = static_cast<DWORD>(mHeight);
    // SetVideoMemory changes this by releasing the surface, so the next call here makes it in the
    // new memory kind.
    desc.ddsCaps.dwCaps = mVideoMemory ? DDSCAPS_VIDEOMEMORY : DDSCAPS_SYSTEMMEMORY;

    // The display lock stays held through creating, filling and unlocking the surface.
    ScopedLock lock(mDDInterface->mCritSect);
    if (FAILED(mDDInterface->CreateSurfaceLocked(&desc, &mSurface)) || !mSurface) {
        mSurface = nullptr;
        return false;
    }
    // The new surface was never filled, so it is dropped without a read-back.
    if (!LockDrawSurface()) {
        ReleaseSurfaceNoReadBack();
        return false;
    }
    uint8_t* first = static_cast<uint8_t*>(mLockedSurfaceDesc.lpSurface);
    const int32_t pitch = mLockedSurfaceDesc.lPitch;
    bool ok = true;
    switch (mLockedSurfaceDesc.ddpfPixelFormat.dwRGBBitCount) {
    case 16:
        // With no mBits the surface is left unfilled and still counts as made.
        if (mBits)
            ok = WriteSurface16(mBits, first, pitch);
        break;
    case 32:
        if (mBits)
            ok = WriteSurface32(mBits, first, pitch);
        break;
    // Any other bit depth fails without setting mNoFreeColorKey, so a later call tries again.
    default:
        ok = false;
        break;
    }
    UnlockDrawSurface();
    if (!ok) {
        // The 16- and 32-bit writers fail only when no key is free, so only that case marks the
        // search as hopeless.
        if (mLockedSurfaceDesc.ddpfPixelFormat.dwRGBBitCount == 16 ||
            mLockedSurfaceDesc.ddpfPixelFormat.dwRGBBitCount == 32) {
            mNoFreeColorKey = true;
            PLOG_ERROR("DDImage: every colour is used by a visible pixel of %s (%d x %d); no colour key is "
                         "free, the image draws in software",
                         mFilePath.c_str(), mWidth, mHeight);
        }
        ReleaseSurfaceNoReadBack();
        return false;
    }
    return true;
}

IDirectDrawSurface* DDImage::GetOrCreateSurface()
{
    // On failure mSurface stays null, and that null is what the caller gets back.
    if (!mSurface)
        CreateSurfaceFromPixels();
    return mSurface;
}

void DDImage::ReleaseSurfaceNoReadBack()
{
    if (mSurface) {
        mSurface->Release();
        mSurface = nullptr;
    }
    // The count belongs to the released surface, and a new surface starts unlocked.
    mLockCount = 0;
}

void DDImage::ReleaseSurface()
{
    if (!mSurface)
        return;
    // Reads the surface back into mBits first, unless the image is palettised or mTextureSet is
    // set.
    if (!mBits && !IsPalettized() && !mTextureSet)
        GetPixels();
    ReleaseSurfaceNoReadBack();
}

// ---------------------------------------------------------------------------------------------
// Locking and reading back

bool DDImage::LockDrawSurface()
{
    if (DrawsIn3D())
        return false;
    // Only the outermost lock fills mLockedSurfaceDesc; nested locks reuse it and only count.
    // Example: Lock, Lock, Unlock leaves the surface locked, and the second Unlock unlocks it.
    if (mLockCount == 0) {
        std::memset(&mLockedSurfaceDesc, 0, sizeof(mLockedSurfaceDesc));
        // The API requires dwSize to be set before Lock.
        mLockedSurfaceDesc.dwSize = sizeof(mLockedSurfaceDesc);
        // Making the surface locks and unlocks it itself, so the count is back to 0 before the
        // lock below.
        if (!mSurface && !CreateSurfaceFromPixels())
            return false;
        if (mLockCount == 0 && FAILED(mSurface->Lock(nullptr, &mLockedSurfaceDesc, DDLOCK_WAIT, nullptr)))
            return false;
    }
    ++mLockCount;
    return true;
}

bool DDImage::UnlockDrawSurface()
{
    if (DrawsIn3D())
        return false;
    // Once the count is 0, further unlocks are ignored.
    if (mLockCount > 0) {
        --mLockCount;
        if (mLockCount == 0 && mSurface)
            mSurface->Unlock(nullptr);
    }
    return true;
}

uint32_t* DDImage::GetPixels()
{
    // Memory pixels win over the surface. After the surface changes directly, DiscardMemoryCopies
    // must free them before the surface can be read back.
    if (mBits)
        return mBits;
    if (!mSurface)
        return MemoryImage::GetPixels();
    if (mNoLock || !LockDrawSurface())
        return nullptr;
    const size_t count = PixelCount();
    uint32_t* bits = AllocPixelBuffer(count);
    const NativeDisplay& d = *mDDInterface;
    const DDPIXELFORMAT& pf = mLockedSurfaceDesc.ddpfPixelFormat;
    const uint8_t* first = static_cast<const uint8_t*>(mLockedSurfaceDesc.lpSurface);
    // Only the overlap of image and surface is copied. The memset below leaves any rest at 0,
    // including alpha.
    const int32_t w = std::min<int32_t>(mWidth, static_cast<int32_t>(mLockedSurfaceDesc.dwWidth));
    const int32_t h = std::min<int32_t>(mHeight, static_cast<int32_t>(mLockedSurfaceDesc.dwHeight));
    if (count)
        std::memset(bits, 0, count * sizeof(uint32_t));
    for (int32_t y = 0; y < h; ++y) {
        const uint8_t* row = first + static_cast<intptr_t>(y) * mLockedSurfaceDesc.lPitch;
        for (int32_t x = 0; x < w; ++x) {
            uint32_t f = 0;
            if (pf.dwRGBBitCount == 32) {
                std::memcpy(&f, row + x * 4, 4);
            } else if (pf.dwRGBBitCount == 16) {
                uint16_t v;
                std::memcpy(&v, row + x * 2, 2);
                f = v;
            }
            // Each field is shifted down, widened to 8 bits and masked with 0xFF to drop higher
            // channels. For 5-6-5, 0xF800 gives red 0x1F << 3 = 0xF8. Alpha is always 0xFF, so
            // keyed pixels come back opaque in the key colour.
            bits[static_cast<size_t>(y) * mWidth + x] =
                0xFF000000u | ((((f >> d.mRedShift) << (8 - d.mRedBits)) & 0xFF) << 16) |
                ((((f >> d.mGreenShift) << (8 - d.mGreenBits)) & 0xFF) << 8) |
                (((f >> d.mBlueShift) << (8 - d.mBlueBits)) & 0xFF);
        }
    }
    // The new buffer becomes the image's memory copy, and later calls return it without locking.
    mBits = bits;
    UnlockDrawSurface();
    return mBits;
}

// ---------------------------------------------------------------------------------------------
// Buffer operations

void DDImage::SetSurface(IDirectDrawSurface* surface)
{
    // Marks the surface as supplied from outside. The discard and delete methods then leave it and
    // the buffers alone.
    mSurfaceSet = true;
    // AddRef comes before Release, so passing the current surface again does not drop its last
    // reference.
    if (surface)
        surface->AddRef();
    if (mSurface)
        mSurface->Release();
    mSurface = surface;
    if (surface) {
        DDSURFACEDESC desc{};
        desc.dwSize = sizeof(desc);
        desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT;
        // The size comes from the surface; if the query fails, the old size stays.
        if (SUCCEEDED(surface->GetSurfaceDesc(&desc))) {
            mWidth = static_cast<int32_t>(desc.dwWidth);
            mHeight = static_cast<int32_t>(desc.dwHeight);
        }
    }
    mNoLock = false;
}

void DDImage::SetVideoMemory(bool videoMemory)
{
    if (videoMemory == mVideoMemory)
        return;
    mVideoMemory = videoMemory;
    // Reads the pixels back first, so the release below loses nothing and the next surface is made
    // from them.
    GetPixels();
    ReleaseSurfaceNoReadBack();
}

bool DDImage::SetColorKeyFromFirstPixel()
{
    // Keys are set only when the surface is made, so this only makes sure a surface exists.
    CreateSurfaceFromPixels();
    return false;
}

void DDImage::DiscardMemoryCopies()
{
    // The surface now holds a newer picture than the one the copy was made from.
    mUnscaledFilteredStale = true;
    mStretchedFilteredStale = true;
    // With mBits gone, the next GetPixels reads the surface back.
    FreeOwned(mBits);
    FreeOwned(mNativeAlpha);
    FreeOwned(mRLAdditive);
    FreeOwned(mRLAlpha);
    FreeOwned(mPalette);
    FreeOwned(mPaletteIndices);
}

void DDImage::MarkPixelsChanged()
{
    MemoryImage::MarkPixelsChanged();
    // New pixels may leave a colour free for the key again.
    mNoFreeColorKey = false;
    // The surface shows the old pixels, so it is dropped without a read-back that would overwrite
    // the new ones.
    ReleaseSurfaceNoReadBack();
}

bool DDImage::CreateBlank(int32_t width, int32_t height)
{
    if (!IsSizeAllowed(width, height))
        return false;
    // The old buffer was sized for the old dimensions, so it is freed before they change.
    FreeOwned(mBits);
    mWidth = width;
    mHeight = height;
    MarkPixelsChanged();
    return true;
}

bool DDImage::ConvertToPalette()
{
    if (!MemoryImage::ConvertToPalette())
        return false;
    // The image is palettised now, so ReleaseSurface drops the surface without reading it back.
    ReleaseSurface();
    return true;
}

void DDImage::Commit()
{
    MemoryImage::Commit();
    // Only an image that once asked for a surface gets one again after a commit.
    if (mWantDDSurface)
        CreateSurfaceFromPixels();
}

void DDImage::DiscardSourcePixels()
{
    // A surface supplied through SetSurface holds the only picture, so nothing is discarded.
    if (mSurfaceSet)
        return;
    mDiscardPixels = true;
    UpdateAlphaFlags();
    // In 3D the surface is read back into memory and released, and the memory image then discards
    // as usual.
    if (mDDInterface && mDDInterface->mIs3D) {
        if (mSurface) {
            GetPixels();
            ReleaseSurface();
        }
        MemoryImage::DiscardSourcePixels();
        return;
    }
    // In 2D, once a surface exists it holds the picture, so the memory copies can go.
    if (mWantDDSurface && CreateSurfaceFromPixels()) {
        FreeOwned(mBits);
        FreeOwned(mPaletteIndices);
        FreeOwned(mPalette);
        return;
    }
    MemoryImage::DiscardSourcePixels();
}

void DDImage::UpdateAlphaFlags()
{
    // With a surface, the memory pixels may be stale or gone, so the flags keep their last values.
    if (!mSurface)
        MemoryImage::UpdateAlphaFlags();
}

void DDImage::DeleteDerivedBuffersAndTexture()
{
    if (mSurfaceSet)
        return;
    MemoryImage::DeleteDerivedBuffersAndTexture();
    // Reads the surface back before releasing it, unless the image is palettised or mTextureSet is
    // set.
    ReleaseSurface();
}

void DDImage::DeleteNativeBuffers()
{
    // A surface from SetSurface is never released here, as in DiscardSourcePixels.
    if (mSurfaceSet)
        return;
    MemoryImage::DeleteNativeBuffers();
    ReleaseSurface();
}

} // namespace Pavo
