// An image read through the kept pictures hands its buffer back when it goes, and only while its
// pixels are still as read.
#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ImageLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

using namespace Pavo;

namespace {

// SetUp writes a 7 by 5 PNG into a new temporary directory and empties the kept pictures. TearDown
// empties them again, so every KeptPicturesCount check starts from zero and no buffer is carried
// into the next test.
class KeptPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kept-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mDir = tmpl;
        ImageLib::Image picture(7, 5);
        // Every pixel differs and stays opaque. The largest, 34 * 0x030507 = 0x66AAEE, still fits
        // in the low 24 bits.
        for (int i = 0; i < 35; ++i)
            picture.mBits[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507);
        ASSERT_TRUE(ImageLib::SavePng(&picture, (mDir + "/room.png").c_str()));
        ImageLib::ClearKeptPictures();
    }
    void TearDown() override
    {
        ImageLib::ClearKeptPictures();
        std::filesystem::remove_all(mDir);
    }

    // What the application's GetImage does with a file.
    std::unique_ptr<MemoryImage> Load()
    {
        ImageLib::PictureKeyRef key;
        // The path has no extension, and the key is filled in only for a picture read this way.
        std::unique_ptr<ImageLib::Image> decoded(ImageLib::ReadImageKept((mDir + "/room").c_str(), true, &key));
        EXPECT_TRUE(decoded && key);
        auto image = std::make_unique<MemoryImage>(&mHost);
        const int w = decoded->mWidth, h = decoded->mHeight;
        // The image adopts the decoded buffer itself, so the same pointer can later be handed
        // back, and mReadFrom ties the image to its kept picture.
        EXPECT_TRUE(image->AdoptPixels(decoded->ReleaseBits(), w, h, true));
        image->mReadFrom = key;
        return image;
    }

    DefaultImageHost mHost;
    std::string mDir;
};

TEST_F(KeptPicturesTest, AnUnchangedImageHandsItsPixelsBack)
{
    std::unique_ptr<MemoryImage> image = Load();
    uint32_t* bits = image->mBits;
    image->GetAlphaRunTable(); // derived buffers change nothing
    image.reset();
    EXPECT_EQ(ImageLib::KeptPicturesCount(), 1u);
    image = Load();
    // The second load reuses the very buffer the first image gave back.
    EXPECT_EQ(image->mBits, bits);
    EXPECT_EQ(image->GetPixelAt(6, 4), 0xFF000000u | 34u * 0x030507u);

    // A copy is an image of its own, not read from the files.
    { MemoryImage copy(*image); }
    // The second load took the kept picture, and destroying the copy adds none back.
    EXPECT_EQ(ImageLib::KeptPicturesCount(), 0u);
}

TEST_F(KeptPicturesTest, AChangedImageHandsNothingBack)
{
    struct Case
    {
        const char* what;
        void (*change)(MemoryImage&);
    } cases[] = {
        {"drawn on", [](MemoryImage& m) { m.FillRectangle(Rect(1, 1, 2, 2), Color(9, 9, 9), 0); }},
        {"a pixel written without a change mark", [](MemoryImage& m) { m.mBits[3] ^= 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<MemoryImage> image = Load();
        // The second case changes a pixel without calling MarkPixelsChanged, yet nothing may be
        // kept, so the hand-back cannot rest on the change count alone.
        c.change(*image);
        image.reset();
        EXPECT_EQ(ImageLib::KeptPicturesCount(), 0u);
    }
}

} // namespace
