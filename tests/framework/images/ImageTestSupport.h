// Hosts for image tests: one with its own image set, and one with a fake 3-D renderer whose
// "textures" are copies of the pixels taken at upload.
#pragma once

#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

#include <cstring>
#include <map>
#include <vector>

namespace PavoTest {

class FakeTextureHost : public Pavo::DefaultImageHost
{
public:
    struct Texture
    {
        std::vector<uint32_t> pixels;
        uint32_t changeCount;
    };
    std::map<Pavo::MemoryImage*, Texture> mTextures;
    int mReleaseCalls = 0;

    // Makes a texture set from the image's current pixels, as the renderer does on first draw.
    void Upload(Pavo::MemoryImage& image)
    {
        std::vector<uint32_t> pixels(image.PixelCount());
        if (image.IsPalettized()) {
            // Read through the palette without un-palettising, as the renderer's upload does.
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] = image.mPalette[image.mPaletteIndices[i]];
        } else {
            const uint32_t* bits = image.GetPixels();
            pixels.assign(bits, bits + pixels.size());
        }
        mTextures[&image] = Texture{pixels, image.mChangeCount};
        image.mTextureSet = reinterpret_cast<Pavo::ImageTextureSet*>(&mTextures[&image]);
    }

    void ReleaseImageTextures(Pavo::MemoryImage& image) override
    {
        ++mReleaseCalls;
        mTextures.erase(&image);
        image.mTextureSet = nullptr;
    }

    bool CopyTexturesToImage(Pavo::MemoryImage& image) override
    {
        auto it = mTextures.find(&image);
        if (it == mTextures.end() || it->second.changeCount != image.mChangeCount)
            return false;
        std::memcpy(image.mBits, it->second.pixels.data(), it->second.pixels.size() * sizeof(uint32_t));
        return true;
    }
};

inline std::vector<uint32_t> PixelsOf(Pavo::MemoryImage& image)
{
    const uint32_t* bits = image.GetPixels();
    return std::vector<uint32_t>(bits, bits + image.PixelCount());
}

} // namespace PavoTest
