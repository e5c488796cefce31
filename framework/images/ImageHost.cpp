/*
 * Builds the default host and keeps the process-wide host pointer. SetImageHost stores it
 * atomically, and GetImageHost returns it or falls back to a default host made on first use.
 */
#include "framework/images/ImageHost.h"

#include "framework/graphics/D3DInterface.h"

#include "framework/images/MemoryImage.h"

namespace Pavo {

DefaultImageHost::DefaultImageHost()
{
    // Entries 0..254 map to themselves and 255..511 map to 255, so 200 + 100 looks up entry 300
    // and gives 255.
    for (int i = 0; i < 512; ++i)
        mSaturation[i] = static_cast<uint8_t>(i < 255 ? i : 255);
    mDisplay.SetPixelFormat(32, 0x00FF0000u, 0x0000FF00u, 0x000000FFu);
}

void DefaultImageHost::SetPixelFormat(int32_t bitsPerPixel, uint32_t redMask, uint32_t greenMask,
                                      uint32_t blueMask)
{
    mDisplay.SetPixelFormat(bitsPerPixel, redMask, greenMask, blueMask);
}

void DefaultImageHost::ReleaseImageTextures(MemoryImage& image)
{
    ReleaseTextureSetOf(image);
}

bool DefaultImageHost::CopyTexturesToImage(MemoryImage& image)
{
    return CopyTextureSetToImage(image);
}

namespace {

std::atomic<ImageHost*> gInstalledHost{nullptr};

DefaultImageHost& ProcessDefaultHost()
{
    // Never destroyed: images in static storage may unregister after other statics are gone.
    static DefaultImageHost* host = new DefaultImageHost();
    return *host;
}

} // namespace

ImageHost* GetImageHost()
{
    // The acquire load pairs with the release store in SetImageHost, so a host fully built before
    // it is installed is seen whole.
    ImageHost* host = gInstalledHost.load(std::memory_order_acquire);
    return host ? host : &ProcessDefaultHost();
}

void SetImageHost(ImageHost* host)
{
    gInstalledHost.store(host, std::memory_order_release);
}

} // namespace Pavo
