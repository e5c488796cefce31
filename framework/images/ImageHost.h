// What memory images need of the application that owns them: the set of all images, the display
// lock guarding it, the shared-image purge flag, the saturation table, the display's channel
// layout and its 3-D renderer. The application object implements this; DefaultImageHost is the
// working stand-in used before one exists (tools, tests).
#pragma once

#include "framework/graphics/NativeDisplay.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <set>

namespace Pavo {

class MemoryImage;

class ImageHost
{
public:
    virtual ~ImageHost() = default;

    // The display lock: a re-entrant lock held for every change of the image set.
    virtual void LockDisplay() = 0;
    virtual void UnlockDisplay() = 0;

    // The set of all registered memory images; touch it only while holding the display lock.
    virtual std::set<MemoryImage*>& GetImageSet() = 0;

    // Set when a shared image loses its last reference; the owner purges unreferenced shared images.
    virtual void SetPurgeSharedImages(bool purge) = 0;
    virtual bool GetPurgeSharedImages() const = 0;

    // 512 bytes, entry i = min(i, 255): a sum of two channel values looked up saturated.
    virtual const uint8_t* GetSaturationTable() const = 0;

    // The display's channel layout, or null when there is no display.
    virtual const NativeDisplay* GetNativeDisplay() const = 0;
    // Whether the display draws through its 3-D renderer.
    virtual bool DisplayDrawsIn3D() const = 0;
    // The renderer releases the image's texture set and forgets the image (no display: nothing).
    virtual void ReleaseImageTextures(MemoryImage& image) = 0;
    // The renderer copies the image's texture pieces back into its pixels; false when it cannot.
    virtual bool CopyTexturesToImage(MemoryImage& image) = 0;
};

// Holds the display lock for a scope.
class DisplayLock
{
public:
    explicit DisplayLock(ImageHost* host) : mHost(host) { mHost->LockDisplay(); }
    ~DisplayLock() { mHost->UnlockDisplay(); }
    DisplayLock(const DisplayLock&) = delete;
    DisplayLock& operator=(const DisplayLock&) = delete;

private:
    ImageHost* mHost;
};

// A host with its own lock and image set, a 32-bit display layout (0xAARRGGBB) that can be changed,
// 2-D drawing and no texture renderer.
class DefaultImageHost : public ImageHost
{
public:
    DefaultImageHost();
    ~DefaultImageHost() override = default;

    void LockDisplay() override { mLock.lock(); }
    void UnlockDisplay() override { mLock.unlock(); }
    std::set<MemoryImage*>& GetImageSet() override { return mImages; }
    void SetPurgeSharedImages(bool purge) override { mPurgeSharedImages.store(purge); }
    bool GetPurgeSharedImages() const override { return mPurgeSharedImages.load(); }
    const uint8_t* GetSaturationTable() const override { return mSaturation; }
    const NativeDisplay* GetNativeDisplay() const override { return &mDisplay; }
    bool DisplayDrawsIn3D() const override { return mDrawsIn3D; }
    void ReleaseImageTextures(MemoryImage& image) override;
    bool CopyTexturesToImage(MemoryImage& image) override;

    // Changes the channel layout reported to images (for example 16-bit 5-6-5).
    void SetPixelFormat(int32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask);
    void SetDrawsIn3D(bool drawsIn3D) { mDrawsIn3D = drawsIn3D; }

private:
    std::recursive_mutex mLock;
    std::set<MemoryImage*> mImages;
    std::atomic<bool> mPurgeSharedImages{false};
    uint8_t mSaturation[512];
    NativeDisplay mDisplay;
    bool mDrawsIn3D = false;
};

// The host that images made without one register with: the one installed with SetImageHost, else a
// process-wide DefaultImageHost.
ImageHost* GetImageHost();
// Installs the application's host (null goes back to the default). Images keep the host they were
// made with, so install it before making images.
void SetImageHost(ImageHost* host);

} // namespace Pavo
