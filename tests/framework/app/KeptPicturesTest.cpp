// A picture the application reads (GetImage) hands its buffer back when its image goes, and only
// while its pixels are still as read; the next read of the same file takes that buffer over.
#include "AppTestSupport.h"

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/ImageLib.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace Pavo;

namespace {

class KeptPicturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ImageLib::Image picture(7, 5);
        for (int i = 0; i < 35; ++i)
            picture.mBits[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x030507);
        ASSERT_TRUE(ImageLib::SavePng(&picture, (mScratch.Root() + "/room.png").c_str()));
        ImageLib::ClearKeptPictures();
    }
    void TearDown() override { ImageLib::ClearKeptPictures(); }

    std::unique_ptr<MemoryImage> Load()
    {
        Image* image = mApp.GetImage(mScratch.Root() + "/room", false);
        auto* memory = dynamic_cast<MemoryImage*>(image);
        EXPECT_TRUE(memory);
        if (!memory)
            delete image;
        return std::unique_ptr<MemoryImage>(memory);
    }

    AppScratch mScratch;
    PavoAppBase mApp;
};

TEST_F(KeptPicturesTest, AnUnchangedImageHandsItsPixelsBack)
{
    std::unique_ptr<MemoryImage> image = Load();
    ASSERT_TRUE(image);
    uint32_t* bits = image->mBits;
    image->GetAlphaRunTable(); // derived buffers change nothing
    image.reset();
    EXPECT_EQ(ImageLib::KeptPicturesCount(), 1u);
    image = Load();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mBits, bits);
    EXPECT_EQ(ImageLib::KeptPicturesCount(), 0u);
    EXPECT_EQ(image->GetPixelAt(6, 4), 0xFF000000u | 34u * 0x030507u);

    // A copy is an image of its own, not read from the files.
    { MemoryImage copy(*image); }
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
        ASSERT_TRUE(image);
        c.change(*image);
        image.reset();
        EXPECT_EQ(ImageLib::KeptPicturesCount(), 0u);
    }
}

} // namespace
