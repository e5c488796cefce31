// Shared pieces of the particle tests: parameter files written into a scratch program folder, the
// "IMAGE_PARTS" strip, and a hash of an image's pixels.
#pragma once

#include "framework/images/ImageAnimation.h"
#include "framework/images/MemoryImage.h"
#include "framework/particles/ParticleParams.h"
#include "framework/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

// A temporary program folder that is the current directory, with data/particles and res.
class ParticleScratch
{
public:
    ParticleScratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo-particles-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        mRoot = made ? made : "";
        mOldCwd = std::filesystem::current_path();
        std::filesystem::create_directories(mRoot + "/data/particles");
        std::filesystem::create_directories(mRoot + "/res");
        std::filesystem::current_path(mRoot);
    }
    ~ParticleScratch()
    {
        std::filesystem::current_path(mOldCwd);
        std::error_code ec;
        std::filesystem::remove_all(mRoot, ec);
    }
    void WriteParams(const std::string& name, const Pavo::ParticleParams& params, size_t bytes = 128) const
    {
        uint8_t out[128];
        params.Write(out);
        std::ofstream(mRoot + "/data/particles/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(out), static_cast<std::streamsize>(bytes));
    }
    void Write(const std::string& relative, const std::string& text) const
    {
        std::ofstream(mRoot + "/" + relative, std::ios::binary) << text;
    }
    const std::string& Root() const { return mRoot; }

private:
    std::string mRoot;
    std::filesystem::path mOldCwd;
};

// A strip of columns x rows cells of size x size; cell i is filled with colour 0xFF000000 | (i+1)*0x203040.
inline Pavo::MemoryImage* MakeStrip(int columns, int rows, int size)
{
    auto* image = new Pavo::MemoryImage();
    image->CreateBlank(columns * size, rows * size);
    uint32_t* px = image->GetPixels();
    for (int y = 0; y < rows * size; ++y)
        for (int x = 0; x < columns * size; ++x) {
            const uint32_t cell = static_cast<uint32_t>((y / size) * columns + x / size);
            px[y * columns * size + x] = 0xFF000000u | ((cell + 1) * 0x203040u & 0xFFFFFFu);
        }
    image->MarkPixelsChanged();
    image->mNumCols = columns;
    image->mNumRows = rows;
    return image;
}

// Installs a strip as "IMAGE_PARTS" for the scope.
class PartsImage
{
public:
    PartsImage(int columns, int rows, int size, int animationType = -1, int frameDelay = 1)
    {
        mImage = MakeStrip(columns, rows, size);
        if (animationType >= 0) {
            mImage->mAnimation = new Pavo::ImageAnimation();
            mImage->mAnimation->mType = animationType;
            mImage->mAnimation->mFrameDelay = frameDelay;
        }
        Pavo::IMAGE_PARTS = mImage;
    }
    ~PartsImage()
    {
        Pavo::IMAGE_PARTS = nullptr;
        delete mImage;
    }
    Pavo::MemoryImage* mImage;
};

inline uint64_t HashPixels(Pavo::MemoryImage& image)
{
    uint64_t h = 1469598103934665603ull;
    const uint32_t* px = image.GetPixels();
    for (int i = 0; i < image.mWidth * image.mHeight; ++i) {
        h ^= px[i];
        h *= 1099511628211ull;
    }
    return h;
}
