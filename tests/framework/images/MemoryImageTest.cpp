/*
 * Tests MemoryImage, the in-memory picture that registers itself with an image host and keeps its
 * pixels in several forms: a pixel buffer ending in a guard word, a palette with indices, a
 * native-alpha copy, and textures. The tests build images, drive them through the public calls,
 * and then read private fields directly to check which forms exist and how the change counter and
 * alpha flags moved. Most tests use their own DefaultImageHost so that their image sets stay
 * separate. Only the global-host case uses GetImageHost(). The last test checks how the Image base
 * class breaks outlines and spans into rectangle fills.
 */
#include "ImageTestSupport.h"

#include "framework/images/ImageAnimation.h"
#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

#include <gtest/gtest.h>
#include <set>
#include <thread>
#include <vector>

using namespace Pavo;
using PavoTest::FakeTextureHost;
using PavoTest::PixelsOf;

namespace {

// True when a pixel buffer exists and the word just past the last pixel holds GUARD_WORD. Passing
// images therefore allocate PixelCount() + 1 words, so a 3 x 2 picture has its guard at index 6.
bool HasGuard(const MemoryImage& image)
{
    // The null test comes first so that an image with no buffer returns false instead of being
    // indexed.
    return image.mBits && image.mBits[image.PixelCount()] == MemoryImage::GUARD_WORD;
}

// Construction inserts the image into its host's set and destruction removes it. The counts below
// trace both directions.
TEST(MemoryImageTest, RegistersWithItsHostForItsLifetime)
{
    DefaultImageHost host;
    {
        MemoryImage a(&host);
        MemoryImage b(&host);
        EXPECT_EQ(host.GetImageSet().size(), 2u);
        EXPECT_TRUE(host.GetImageSet().count(&a));
        {
            MemoryImage copy(a);
            EXPECT_TRUE(host.GetImageSet().count(&copy));
            // A copy takes its source's host, not the global one.
            EXPECT_EQ(copy.mHost, &host);
        }
        // Destroying the inner copy removes exactly its own entry, which brings the count back to
        // the two originals.
        EXPECT_EQ(host.GetImageSet().size(), 2u);
    }
    EXPECT_TRUE(host.GetImageSet().empty());

    // Without a host the image joins the global one.
    MemoryImage global;
    // The global host outlives this test and is shared, so only membership is checked, never the
    // set's size.
    EXPECT_EQ(global.mHost, GetImageHost());
    EXPECT_TRUE(GetImageHost()->GetImageSet().count(&global));
}

// Records whether the image set is only reached while the display lock is held.
class LockCheckingHost : public DefaultImageHost
{
public:
    // Current nesting depth of LockDisplay, counted after the base lock is taken and before it is
    // released.
    int mDepth = 0;
    // Total LockDisplay calls, used to count how many times constructors and destructors lock.
    int mLocks = 0;
    // GetImageSet calls made while the depth is zero, meaning calls that reach the set without the
    // lock.
    int mUnlockedAccesses = 0;
    void LockDisplay() override
    {
        DefaultImageHost::LockDisplay();
        ++mDepth;
        ++mLocks;
    }
    void UnlockDisplay() override
    {
        --mDepth;
        DefaultImageHost::UnlockDisplay();
    }
    std::set<MemoryImage*>& GetImageSet() override
    {
        if (mDepth == 0)
            ++mUnlockedAccesses;
        return DefaultImageHost::GetImageSet();
    }
};

// Every constructor and destructor must lock the display around its change to the set.
TEST(MemoryImageTest, TheImageSetChangesOnlyUnderTheDisplayLock)
{
    LockCheckingHost host;
    {
        // The lock is re-entrant: an image may be made while its owner already holds it.
        host.LockDisplay();
        MemoryImage held(&host);
        host.UnlockDisplay();
        MemoryImage copy(held);
        // Three locks: one taken by the test, one by held's constructor while the lock is already
        // held, and one by the copy's constructor.
        EXPECT_EQ(host.mLocks, 3);
    }
    // The two destructors add one lock each, so the total goes from 3 to 5.
    EXPECT_EQ(host.mLocks, 5);
    EXPECT_EQ(host.mDepth, 0);
    EXPECT_EQ(host.mUnlockedAccesses, 0);
    // The test takes the lock itself, so its own read of the set is not counted as unlocked.
    host.LockDisplay();
    EXPECT_TRUE(host.GetImageSet().empty());
    host.UnlockDisplay();
}

// Each thread makes 400 images over 200 rounds (an original and a copy each round) and destroys
// them all. An empty set at the end shows that no insert or erase was lost between the threads.
TEST(MemoryImageTest, ImagesMadeAndDestroyedOnTwoThreadsLeaveTheSetConsistent)
{
    DefaultImageHost host;
    auto churn = [&host] {
        for (int i = 0; i < 200; ++i) {
            MemoryImage image(&host);
            image.CreateBlank(4, 4);
            MemoryImage copy(image);
        }
    };
    std::thread t1(churn), t2(churn);
    t1.join();
    t2.join();
    EXPECT_TRUE(host.GetImageSet().empty());
}

TEST(MemoryImageTest, SetPixelsCopiesAndGuards)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[6] = {0xFF000001, 0xFF000002, 0x00000000, 0x80000004, 0xFF000005, 0xFF000006};
    // With rescan true the flags come from a scan. Alpha 0x00 sets mHasTrans, alpha 0x80 sets
    // mHasAlpha, and the scan leaves mAlphaStale false.
    ASSERT_TRUE(image.SetPixels(pixels, 3, 2, true));
    EXPECT_EQ(image.mWidth, 3);
    EXPECT_EQ(image.mHeight, 2);
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(pixels, pixels + 6));
    EXPECT_TRUE(HasGuard(image));
    EXPECT_EQ(image.mChangeCount, 1u);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    EXPECT_FALSE(image.mAlphaStale);

    // Without rescan the flags stay stale until asked for.
    const uint32_t opaque[2] = {0xFF000000, 0xFFFFFFFF};
    // Resizing from 3 x 2 to 2 x 1 moves the guard to index 2. With rescan false, the flags are
    // only marked stale until UpdateAlphaFlags runs.
    ASSERT_TRUE(image.SetPixels(opaque, 2, 1, false));
    EXPECT_TRUE(image.mAlphaStale);
    EXPECT_TRUE(HasGuard(image));
    image.UpdateAlphaFlags();
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
    // Each successful SetPixels adds one to the change counter, and UpdateAlphaFlags adds nothing.
    EXPECT_EQ(image.mChangeCount, 2u);
}

TEST(MemoryImageTest, AdoptPixelsTakesTheBufferAsItIs)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t before[2] = {0xFF0000FF, 0xFF00FF00};
    ASSERT_TRUE(image.SetPixels(before, 2, 1, true));
    ASSERT_TRUE(image.ConvertToPalette());
    ASSERT_TRUE(image.IsPalettized());

    // A decoded buffer: 3 x 2 pixels and the spare word, which holds anything until adopted.
    uint32_t* bits = new uint32_t[7]{0xFF000001, 0xFF000002, 0x00000000, 0x80000004, 0xFF000005, 0xFF000006, 0};
    const uint32_t count = image.mChangeCount;
    ASSERT_TRUE(image.AdoptPixels(bits, 3, 2, true));
    // The pointer is kept as it is, with no copy, so the image now owns bits and frees it.
    EXPECT_EQ(image.mBits, bits);
    EXPECT_EQ(image.mWidth, 3);
    EXPECT_EQ(image.mHeight, 2);
    EXPECT_TRUE(HasGuard(image));
    // The old palette would otherwise be read back instead of the new pixels.
    EXPECT_FALSE(image.IsPalettized());
    // Row 1, column 0 is index 1 * 3 + 0 = 3, which holds 0x80000004.
    EXPECT_EQ(image.GetPixelAt(0, 1), 0x80000004u);
    EXPECT_GT(image.mChangeCount, count);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    EXPECT_FALSE(image.mAlphaStale);

    // A refused size or no buffer leaves the image as it was and the buffer with the caller.
    uint32_t* refused = new uint32_t[2];
    // On refusal, ownership is not taken, which is why the test itself deletes refused afterwards.
    EXPECT_FALSE(image.AdoptPixels(refused, MemoryImage::MAX_DIMENSION + 1, 1, true));
    EXPECT_FALSE(image.AdoptPixels(nullptr, 3, 2, true));
    delete[] refused;
    EXPECT_EQ(image.mBits, bits);
    EXPECT_EQ(image.mWidth, 3);
    EXPECT_EQ(image.GetPixelAt(2, 1), 0xFF000006u);
}

// A 1024 x 768 picture takes 3 MiB, and a 1024 x 1024 byte table takes 1 MiB. LiveCount counts the
// pool's outstanding buffers, measured against the value before the test.
TEST(MemoryImageTest, PicturesOfAMegabyteAndMoreLiveInTheBigBuffersPool)
{
    // A board's background: its pixels, their premultiplied copy and a decoded picture taken over
    // come from the pool and go back to it, whichever way the image lets them go.
    BufferPool& pool = BigBufferPool();
    const size_t live = pool.LiveCount();
    DefaultImageHost host;
    {
        MemoryImage image(&host);
        std::vector<uint32_t> pixels(1024 * 768, 0x80402010u);
        ASSERT_TRUE(image.SetPixels(pixels.data(), 1024, 768, true));
        EXPECT_EQ(pool.LiveCount(), live + 1);
        ASSERT_NE(image.GetPremultipliedPixels(nullptr), nullptr);
        EXPECT_EQ(pool.LiveCount(), live + 2);
        MemoryImage copy(image);
        EXPECT_EQ(pool.LiveCount(), live + 3);
        EXPECT_EQ(PixelsOf(copy), pixels);

        // The decoder's buffer is also drawn from the pool, which raises the count to live + 4.
        ImageLib::Image decoded(1024, 768);
        ASSERT_NE(decoded.mBits, nullptr);
        EXPECT_EQ(pool.LiveCount(), live + 4);
        // ReleaseBits hands the pool buffer to the image. Adopting it returns the image's old
        // pixels and their premultiplied copy, so the count goes 4 - 2 = 2.
        ASSERT_TRUE(image.AdoptPixels(decoded.ReleaseBits(), 1024, 768, false));
        EXPECT_EQ(pool.LiveCount(), live + 2); // the old pixels and their stale copy went back
        // A 16 x 16 buffer is below the pool's size, so only the adopted big buffer goes back.
        // What remains is the copy's.
        ASSERT_TRUE(image.SetPixels(nullptr, 16, 16, false));
        EXPECT_EQ(pool.LiveCount(), live + 1);
    }
    EXPECT_EQ(pool.LiveCount(), live);
    {
        // A byte a pixel: the run table of a picture of a megapixel.
        MemoryImage square(&host);
        // The 4 MiB pixels and the 1 MiB run table account for the two pool buffers.
        ASSERT_TRUE(square.SetPixels(nullptr, 1024, 1024, true));
        ASSERT_NE(square.GetAlphaRunTable(), nullptr);
        EXPECT_EQ(pool.LiveCount(), live + 2);
    }
    EXPECT_EQ(pool.LiveCount(), live);
}

TEST(MemoryImageTest, SetPixelsWithItsOwnBufferChangesNothing)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    image.CreateBlank(2, 2);
    uint32_t* bits = image.GetPixels();
    image.GetAlphaRunTable();
    const uint32_t count = image.mChangeCount;
    // Passing the image's own buffer at its own size returns true without counting a change or
    // dropping the run table, and the pointer stays the same.
    EXPECT_TRUE(image.SetPixels(bits, 2, 2, true));
    EXPECT_EQ(image.mChangeCount, count);
    EXPECT_NE(image.mRLAlpha, nullptr);
    EXPECT_EQ(image.GetPixels(), bits);
}

TEST(MemoryImageTest, SetPixelsFromInsideItsOwnBufferKeepsTheData)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[4] = {1, 2, 3, 4};
    image.SetPixels(pixels, 4, 1, false);
    // The second half of the old buffer becomes the new 2 x 1 picture (a reallocation).
    image.SetPixels(image.mBits + 2, 2, 1, false);
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{3, 4}));
    EXPECT_TRUE(HasGuard(image));
}

TEST(MemoryImageTest, SizesThatOverflowOrAreTooLargeAreRefused)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[4] = {0xFF111111, 0xFF222222, 0xFF333333, 0xFF444444};
    ASSERT_TRUE(image.SetPixels(pixels, 2, 2, true));

    // Negative sides; products that overflow 32 bits (65536 * 65536, 0x7FFFFFFF * 2); a side over
    // MAX_DIMENSION; and 20000 * 20000 = 400,000,000 pixels, more than the 8192 * 8192 the last
    // checks accept.
    const std::pair<int32_t, int32_t> refused[] = {
        {-1, 4},       {4, -1}, {65536, 65536}, {0x7FFFFFFF, 2}, {MemoryImage::MAX_DIMENSION + 1, 1},
        {20000, 20000}};
    for (auto [w, h] : refused) {
        EXPECT_FALSE(image.SetPixels(pixels, w, h, true)) << w << "x" << h;
        EXPECT_EQ(image.mWidth, 2);
        EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(pixels, pixels + 4));
    }
    // None of the refusals counts as a change.
    EXPECT_EQ(image.mChangeCount, 1u);

    // Unlike SetPixels, a refused CreateBlank does not leave the image as it was. It becomes 0 x 0
    // with a buffer holding only the guard word.
    EXPECT_FALSE(image.CreateBlank(65536, 65536));
    EXPECT_EQ(image.mWidth, 0);
    EXPECT_EQ(image.mHeight, 0);
    EXPECT_NE(image.GetPixels(), nullptr);
    EXPECT_TRUE(HasGuard(image));

    EXPECT_TRUE(MemoryImage::IsSizeAllowed(0, 0));
    // MAX_DIMENSION by 1 passes, while 8192 by 8193 fails although 8192 by 8192 passes.
    EXPECT_TRUE(MemoryImage::IsSizeAllowed(MemoryImage::MAX_DIMENSION, 1));
    EXPECT_TRUE(MemoryImage::IsSizeAllowed(8192, 8192));
    EXPECT_FALSE(MemoryImage::IsSizeAllowed(8192, 8193));
}

TEST(MemoryImageTest, CreateBlankReadsBackTransparentBlack)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[2] = {0xFF123456, 0xFF654321};
    image.SetPixels(pixels, 2, 1, true);
    ASSERT_TRUE(image.ConvertToPalette());
    // A palette left from the old picture must not come back as the blank picture.
    ASSERT_TRUE(image.CreateBlank(3, 3));
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    // Checked before PixelsOf, which builds the buffer. CreateBlank itself allocates no pixels and
    // drops the old palette.
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(9, 0));
    EXPECT_TRUE(HasGuard(image));
}

TEST(MemoryImageTest, GetPixelsOfAnImageWithNothingIsZeroOfItsSize)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    image.mWidth = 3;
    image.mHeight = 2;
    // With no pixels, palette, native alpha or texture, GetPixels yields width * height zeros
    // (here 6) plus a guard.
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(6, 0));
    EXPECT_TRUE(HasGuard(image));
}

TEST(MemoryImageTest, GetPixelsRebuildsFromThePaletteAndDropsIt)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    image.mWidth = 3;
    image.mHeight = 1;
    image.mPalette = new uint32_t[256]();
    image.mPalette[0] = 0xFF0000FF;
    image.mPalette[7] = 0x80FF0000;
    // Indices {7, 0, 7} select palette entries 7, 0 and 7, which produce the expected row.
    image.mPaletteIndices = new uint8_t[3]{7, 0, 7};
    // Native alpha is set up here only to show that the rebuild from the palette frees it along
    // with the palette.
    image.mNativeAlpha = new uint32_t[256]();
    EXPECT_EQ(PixelsOf(image), (std::vector<uint32_t>{0x80FF0000, 0xFF0000FF, 0x80FF0000}));
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_EQ(image.mPaletteIndices, nullptr);
    EXPECT_EQ(image.mNativeAlpha, nullptr);
}

TEST(MemoryImageTest, GetPixelsUnpremultipliesNativeAlphaExactly)
{
    struct Case
    {
        const char* layout;
        uint32_t native;
        uint32_t expected;
    };
    // Hand-worked from the unsigned formula, including the masking of an overflowing quotient.
    const Case cases[] = {
        {"8888", 0xFF123456, 0xFF123456}, // opaque comes back unchanged
        {"8888", 0x80800000, 0x80FE0000}, // 0x800000 * 256 / 129 masked, then the top byte
        {"8888", 0x01FF0000, 0x01800000}, // quotient 0x7F800000 masked to 0x800000
        {"8888", 0x00000000, 0x00000000},
        {"565", 0xFF00F800, 0xFFF80000}, // a 5-bit channel comes back with its low bits zero
        {"565", 0xFF0007E0, 0xFF00FC00},
        {"565", 0xFF00001F, 0xFF0000F8},
    };
    for (const auto& c : cases) {
        DefaultImageHost host;
        if (std::string(c.layout) == "565")
            host.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
        MemoryImage image(&host);
        image.mWidth = 1;
        image.mHeight = 1;
        image.mNativeAlpha = new uint32_t[1]{c.native};
        EXPECT_EQ(image.GetPixels()[0], c.expected) << c.layout << " " << std::hex << c.native;
        // Unlike the palette case, rebuilding from native alpha keeps the native buffer.
        EXPECT_NE(image.mNativeAlpha, nullptr); // kept
        EXPECT_TRUE(HasGuard(image));
    }
}

TEST(MemoryImageTest, GetPixelsReadsTexturesBackWhenNothingElseHoldsThePicture)
{
    FakeTextureHost host;
    host.SetDrawsIn3D(true);
    MemoryImage image(&host);
    const uint32_t pixels[2] = {0xFF010203, 0x00000000};
    image.SetPixels(pixels, 2, 1, true);
    host.Upload(image);
    // After the source pixels are discarded, only the uploaded texture still holds the picture, so
    // GetPixels must read it back.
    image.DiscardSourcePixels();
    ASSERT_EQ(image.mBits, nullptr);
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(pixels, pixels + 2));

    // A texture that no longer matches the pixels' change counter is not read back.
    delete[] image.mBits;
    image.mBits = nullptr;
    ++image.mChangeCount;
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(2, 0));
}

TEST(MemoryImageTest, GetPixelAtIsZeroOutsideTheImage)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[6] = {1, 2, 3, 4, 5, 6};
    image.SetPixels(pixels, 3, 2, false);
    // In range the index is y * width + x, so (2, 1) reads index 5, which is 6. Any coordinate
    // below zero or at or past the size gives 0.
    const std::tuple<int, int, uint32_t> cases[] = {{0, 0, 1}, {2, 0, 3},  {0, 1, 4}, {2, 1, 6}, {-1, 0, 0},
                                                    {3, 0, 0}, {0, -1, 0}, {0, 2, 0}, {-5, 9, 0}};
    for (auto [x, y, v] : cases)
        EXPECT_EQ(image.GetPixelAt(x, y), v) << x << "," << y;
}

TEST(MemoryImageTest, UpdateAlphaFlagsScansPixelsOrPalette)
{
    struct Case
    {
        std::vector<uint32_t> pixels;
        bool hasTrans, hasAlpha;
    };
    // Alpha 0 marks transparency, alpha 1 to 254 marks partial alpha, and alpha 255 marks neither.
    // So 0xFE gives alpha only and 0x01 with 0x00 gives both.
    const Case cases[] = {
        {{0xFF000000, 0xFFFFFFFF}, false, false},
        {{0xFF000000, 0x00FFFFFF}, true, false},
        {{0xFE000000, 0xFFFFFFFF}, false, true},
        {{0x01000000, 0x00000000}, true, true},
    };
    for (const auto& c : cases) {
        DefaultImageHost host;
        MemoryImage image(&host);
        image.SetPixels(c.pixels.data(), int32_t(c.pixels.size()), 1, true);
        EXPECT_EQ(image.mHasTrans, c.hasTrans);
        EXPECT_EQ(image.mHasAlpha, c.hasAlpha);
        // Palettised without pixels: the scan runs over the palette and gives the same answer.
        ASSERT_TRUE(image.ConvertToPalette());
        // The flags are inverted and marked stale to prove that the scan over the palette
        // recomputes them rather than keeping them.
        image.mAlphaStale = true;
        image.mHasTrans = !c.hasTrans;
        image.mHasAlpha = !c.hasAlpha;
        image.UpdateAlphaFlags();
        EXPECT_EQ(image.mHasTrans, c.hasTrans);
        EXPECT_EQ(image.mHasAlpha, c.hasAlpha);
    }

    // Nothing holds the picture: transparent.
    DefaultImageHost host;
    MemoryImage empty(&host);
    empty.mAlphaStale = true;
    empty.UpdateAlphaFlags();
    // With nothing holding the picture, the scan reports transparent but not partially
    // transparent.
    EXPECT_TRUE(empty.mHasTrans);
    EXPECT_FALSE(empty.mHasAlpha);
}

TEST(MemoryImageTest, ForcedAlphaFlagsSurvivePixelChanges)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t translucent[1] = {0x80FFFFFF};
    image.SetPixels(translucent, 1, 1, true);
    // Forcing overrides the scan of the 0x80 alpha, which would otherwise set mHasAlpha. Neither
    // SetPixels with rescan, MarkPixelsChanged nor UpdateAlphaFlags undoes it.
    image.ForceAlphaFlags(false, false);
    image.SetPixels(translucent, 1, 1, true);
    image.MarkPixelsChanged();
    image.UpdateAlphaFlags();
    EXPECT_TRUE(image.mForced);
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
}

TEST(MemoryImageTest, MarkPixelsChangedDropsDerivedBuffers)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[2] = {0xFF102030, 0x00000000};
    image.SetPixels(pixels, 2, 1, true);
    image.GetPremultipliedPixels(nullptr);
    image.GetAlphaRunTable();
    image.GetAdditiveRunTable(nullptr);
    const uint32_t before = image.mChangeCount;
    // Adds exactly one to the counter, marks the flags stale and frees the three derived buffers
    // built above. The source pixels are kept.
    image.MarkPixelsChanged();
    EXPECT_EQ(image.mChangeCount, before + 1);
    EXPECT_TRUE(image.mAlphaStale);
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(image.mRLAlpha, nullptr);
    EXPECT_EQ(image.mRLAdditive, nullptr);
    EXPECT_NE(image.mBits, nullptr);
}

TEST(MemoryImageTest, ClearPixelsZeroesAndCounts)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[3] = {0xFF102030, 5, 6};
    image.SetPixels(pixels, 3, 1, true);
    // Zeroing counts as one change, taking the counter from 1 to 2, and keeps the guard.
    image.ClearPixels();
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(3, 0));
    EXPECT_EQ(image.mChangeCount, 2u);
    EXPECT_TRUE(HasGuard(image));
}

TEST(MemoryImageTest, CopyConstructorCopiesPixelsAndBuffers)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[4] = {0xFF102030, 0x00000000, 0x80112233, 0xFF102030};
    image.SetPixels(pixels, 2, 2, true);
    image.mNumRows = 2;
    image.mFilePath = "images/a.png";
    image.mDrawn = true;
    image.mTextureHints = 5;
    image.mAnimation = new ImageAnimation();
    image.mAnimation->mFrameMap = {0, 1, 0};
    image.GetAlphaRunTable();
    image.GetAdditiveRunTable(nullptr);
    image.SetSurfaceBlitHint(true);

    // The copy takes pixels, counter, hints, surface hint, flags, rows, animation and derived
    // tables as its own buffers. It does not take mDrawn, the file path or textures.
    MemoryImage copy(image);
    EXPECT_EQ(PixelsOf(copy), PixelsOf(image));
    EXPECT_NE(copy.mBits, image.mBits);
    EXPECT_TRUE(HasGuard(copy));
    EXPECT_EQ(copy.mChangeCount, image.mChangeCount);
    EXPECT_EQ(copy.mTextureHints, 5u);
    EXPECT_TRUE(copy.mVolatile);
    EXPECT_EQ(copy.mHasTrans, image.mHasTrans);
    EXPECT_EQ(copy.mHasAlpha, image.mHasAlpha);
    EXPECT_EQ(copy.mNumRows, 2);
    EXPECT_FALSE(copy.mDrawn);
    EXPECT_TRUE(copy.mFilePath.empty());
    ASSERT_NE(copy.mAnimation, nullptr);
    EXPECT_NE(copy.mAnimation, image.mAnimation);
    EXPECT_EQ(copy.mAnimation->mFrameMap, image.mAnimation->mFrameMap);
    ASSERT_NE(copy.mRLAlpha, nullptr);
    // Four bytes, one per pixel of the 2 x 2 picture, are compared.
    EXPECT_EQ(std::vector<uint8_t>(copy.mRLAlpha, copy.mRLAlpha + 4),
              std::vector<uint8_t>(image.mRLAlpha, image.mRLAlpha + 4));
    ASSERT_NE(copy.mNativeAlpha, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(copy.mNativeAlpha, copy.mNativeAlpha + 4),
              std::vector<uint32_t>(image.mNativeAlpha, image.mNativeAlpha + 4));
    EXPECT_EQ(copy.mTextureSet, nullptr);

    // The copy is independent.
    copy.ClearPixels();
    EXPECT_EQ(image.GetPixelAt(0, 0), 0xFF102030u);
}

TEST(MemoryImageTest, CopyOfAPalettisedOrBlankImage)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[3] = {0xFF0000FF, 0xFF00FF00, 0xFF0000FF};
    image.SetPixels(pixels, 3, 1, true);
    ASSERT_TRUE(image.ConvertToPalette());
    // The copy of a palettised image stays palettised without building pixels, and the original
    // keeps its palette.
    MemoryImage palCopy(image);
    EXPECT_EQ(palCopy.mBits, nullptr);
    ASSERT_TRUE(palCopy.IsPalettized());
    EXPECT_EQ(PixelsOf(palCopy), std::vector<uint32_t>(pixels, pixels + 3));
    EXPECT_TRUE(image.IsPalettized()); // the original keeps its palette

    // A blank image's pixels are built for the copy and dropped again from the original.
    MemoryImage blank(&host);
    blank.CreateBlank(2, 2);
    // The copy builds pixels from the blank original, and the original drops its pixels again
    // afterwards.
    MemoryImage blankCopy(blank);
    EXPECT_EQ(blank.mBits, nullptr);
    ASSERT_NE(blankCopy.mBits, nullptr);
    EXPECT_EQ(PixelsOf(blankCopy), std::vector<uint32_t>(4, 0));
    EXPECT_TRUE(HasGuard(blankCopy));
}

TEST(MemoryImageTest, DestructorReleasesTextures)
{
    FakeTextureHost host;
    {
        MemoryImage image(&host);
        image.CreateBlank(1, 1);
        host.Upload(image);
        EXPECT_EQ(host.mTextures.size(), 1u);
    }
    EXPECT_TRUE(host.mTextures.empty());
    // Destruction hands the uploaded texture back to the host.
    EXPECT_GE(host.mReleaseCalls, 1);
}

TEST(ImageTest, BaseOutlineIsFourFillsAndSpansAreRows)
{
    struct Recorder : Image
    {
        std::vector<Rect> fills;
        // Records each rectangle, so the base class's calls can be compared.
        void FillRectangle(const Rect& r, const Color&, int32_t) override { fills.push_back(r); }
    } image;
    // The outline covers width + 1 by height + 1 pixels. The top and bottom rows are 11 wide at y
    // 3 and y 3 + 5, and the side columns run from y 4 for 4 rows at x 2 and x 2 + 10.
    image.OutlineRectangle(Rect(2, 3, 10, 5), Color::White, 0);
    EXPECT_EQ(image.fills,
              (std::vector<Rect>{Rect(2, 3, 11, 1), Rect(2, 8, 11, 1), Rect(2, 4, 1, 4), Rect(12, 4, 1, 4)}));
    image.fills.clear();
    const Span spans[2] = {{4, 1, 3}, {5, 0, 7}};
    // Each span becomes one row-high rectangle, read as row, start and width: {4, 1, 3} gives
    // Rect(1, 4, 3, 1).
    image.FillSpans(spans, 2, Color::White, 0);
    EXPECT_EQ(image.fills, (std::vector<Rect>{Rect(1, 4, 3, 1), Rect(0, 5, 7, 1)}));
    // The base class does not draw 3D polygons and returns false.
    EXPECT_FALSE(image.FillPolygon3D(nullptr, 0, Rect(), Color::White, 0, 0, 0, true));
}

} // namespace
