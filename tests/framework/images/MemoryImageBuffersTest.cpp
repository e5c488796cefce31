/*
 * These tests check MemoryImage's buffers derived from its picture: premultiplied native pixels
 * for the host's display layout, per-row alpha and additive run tables, the 256-entry palette
 * form, and the discarding of source pixels. Each test fills an image with SetPixels on a
 * DefaultImageHost or a FakeTextureHost, derives or drops buffers in a set order, then reads the
 * picture back with PixelsOf to prove it is unchanged. Run tables are compared with ReferenceRuns.
 * With FakeTextureHost, the uploaded texture is the only copy left after a discard, and it is read
 * back only while the image's change count matches the one recorded at upload.
 */
#include "ImageTestSupport.h"

#include "framework/images/ImageHost.h"
#include "framework/images/MemoryImage.h"

#include <gtest/gtest.h>
#include <vector>

using namespace Pavo;
using PavoTest::FakeTextureHost;
using PavoTest::PixelsOf;

namespace {

// Straightforward per-row run encoding, the reference for the tables.
std::vector<uint8_t> ReferenceRuns(const std::vector<int>& classes, int width)
{
    // Each entry holds the length of the run of equal classes starting at that pixel, counted up
    // to the row end and capped at 255. For example, a row of classes {0, 0, 2, 2, 2} gives {2, 1,
    // 3, 2, 1}. classes.size() must be a multiple of width.
    std::vector<uint8_t> out(classes.size());
    for (size_t row = 0; row < classes.size(); row += size_t(width)) {
        for (int x = 0; x < width; ++x) {
            int n = 1;
            while (x + n < width && classes[row + size_t(x + n)] == classes[row + size_t(x)])
                ++n;
            // The cap makes a 300-pixel run read 255 for its first 46 entries, then 254 down to 1.
            out[row + size_t(x)] = uint8_t(std::min(n, 255));
        }
    }
    return out;
}

std::vector<uint8_t> Bytes(const uint8_t* p, size_t n)
{
    return std::vector<uint8_t>(p, p + n);
}

TEST(MemoryImageBuffersTest, PremultipliedPixelsPerDisplayLayout)
{
    struct Case
    {
        bool is565;
        uint32_t argb;
        uint32_t expected;
    };
    const Case cases[] = {
        {false, 0xFF123456, 0xFF123456}, // opaque: (x * 256) >> 8 = x
        {false, 0x80FF8040, 0x80804020}, // (255*129)>>8 = 128, (128*129)>>8 = 64, (64*129)>>8 = 32
        {false, 0x00FFFFFF, 0x00000000}, // (255 * 1) >> 8 = 0
        {false, 0x01FFFFFF, 0x01010101}, // (255 * 2) >> 8 = 1
        {true, 0xFFFFFFFF, 0xFF00FFFF},  // 5-6-5 in the low 16 bits, alpha on top
        {true, 0xFF08040F, 0xFF000821},  // 8>>3 = 1 at bit 11, 4>>2 = 1 at bit 5, 15>>3 = 1
        {true, 0x80FF0000, 0x80008000},  // 128 >> 3 = 16 at bit 11
    };
    for (const auto& c : cases) {
        DefaultImageHost host;
        if (c.is565)
            host.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
        MemoryImage image(&host);
        image.SetPixels(&c.argb, 1, 1, true);
        // Premultiplying computes channel * (alpha + 1) >> 8. With the 5-6-5 host, the channels
        // are then packed into the low 16 bits.
        EXPECT_EQ(image.GetPremultipliedPixels(nullptr)[0], c.expected) << std::hex << c.argb;
        // An explicit display wins over the host's.
        NativeDisplay argb;
        argb.SetPixelFormat(32, 0xFF0000, 0xFF00, 0xFF);
        // The pixels are marked changed before the second call, and with the 32-bit display red is
        // expected in bits 16..23. For example, 0x80FF0000 gives (255 * 129) >> 8 = 128.
        image.MarkPixelsChanged();
        if (c.is565) {
            const uint32_t a = c.argb >> 24;
            const uint32_t red = (((c.argb >> 16) & 0xFF) * (a + 1)) >> 8;
            EXPECT_EQ((image.GetPremultipliedPixels(&argb)[0] >> 16) & 0xFF, red);
        }
    }
}

TEST(MemoryImageBuffersTest, PremultipliedPaletteHas256Entries)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[4] = {0x80FF8040, 0xFF123456, 0x80FF8040, 0xFF123456};
    image.SetPixels(pixels, 4, 1, true);
    ASSERT_TRUE(image.ConvertToPalette());
    // For a palettised image the premultiplied buffer holds the palette, one entry per colour,
    // rather than one word per pixel.
    const uint32_t* native = image.GetPremultipliedPixels(nullptr);
    EXPECT_EQ(native[0], 0x80804020u);
    EXPECT_EQ(native[1], 0xFF123456u);
    EXPECT_EQ(native[255], 0x80804020u); // unused entries copy entry 0

    // The copy of a palettised image copies the 256-entry form.
    MemoryImage copy(image);
    EXPECT_EQ(copy.mNativeAlpha[255], 0x80804020u);
}

TEST(MemoryImageBuffersTest, AlphaRunTableEncodesRunsPerRow)
{
    DefaultImageHost host;

    // 300 opaque pixels: 46 x 255, then 254 down to 1.
    MemoryImage wide(&host);
    std::vector<uint32_t> opaque(300, 0xFF000000);
    wide.SetPixels(opaque.data(), 300, 1, true);
    const uint8_t* table = wide.GetAlphaRunTable();
    // From pixel i the run is 300 - i long, which is at least 255 until i = 45, so pixels 0..45
    // read 255.
    for (int i = 0; i < 46; ++i)
        ASSERT_EQ(table[i], 255) << i;
    for (int i = 46; i < 300; ++i)
        ASSERT_EQ(table[i], 300 - i) << i;

    // One pixel wide: all 1.
    MemoryImage narrow(&host);
    std::vector<uint32_t> column(5, 0xFF000000);
    narrow.SetPixels(column.data(), 1, 5, true);
    EXPECT_EQ(Bytes(narrow.GetAlphaRunTable(), 5), std::vector<uint8_t>(5, 1));

    // Three classes; runs stop at row ends.
    const uint32_t mixed[8] = {0x00000000, 0x00FFFFFF, 0xFF000000, 0x7F000000,
                               0x01000000, 0x00000000, 0x00000000, 0x00000000};
    MemoryImage m(&host);
    m.SetPixels(mixed, 4, 2, true);
    // The classes are transparent, opaque and partial. Row 0 has classes {0, 0, 1, 2}, giving {2,
    // 1, 1, 1}. Row 1 has {2, 0, 0, 0}, giving {1, 3, 2, 1}. The partial pixels 0x7F and 0x01
    // touch across the row end but are not joined.
    EXPECT_EQ(Bytes(m.GetAlphaRunTable(), 8), (std::vector<uint8_t>{2, 1, 1, 1, 1, 3, 2, 1}));
}

TEST(MemoryImageBuffersTest, RunTablesMatchTheReferenceFromEverySource)
{
    // A pseudo-random picture with long and short runs of the three alpha classes and black.
    const int w = 300, h = 3;
    std::vector<uint32_t> pixels(size_t(w * h));
    uint32_t seed = 12345;
    uint32_t current = 0;
    for (auto& p : pixels) {
        // This linear congruential step changes the current colour on about one step in seven,
        // picking one of four values, so runs range from one pixel to far past 255.
        seed = seed * 1103515245u + 12345u;
        if ((seed >> 16) % 7 == 0) {
            const uint32_t pick = (seed >> 20) % 4;
            current = pick == 0   ? 0x00000000u
                      : pick == 1 ? 0xFF000000u
                      : pick == 2 ? 0x80FFFFFFu
                                  : 0xFF102030u;
        }
        p = current;
    }
    std::vector<int> alphaClasses, blackClasses;
    for (uint32_t p : pixels) {
        const uint32_t a = p >> 24;
        alphaClasses.push_back(a == 0 ? 0 : a == 255 ? 1 : 2);
        // A pixel is additive class 1 only when it has both colour and some alpha. Class 0 covers
        // fully transparent pixels and black pixels.
        blackClasses.push_back((p & 0xFFFFFF) != 0 && a != 0);
    }
    const auto alphaRef = ReferenceRuns(alphaClasses, w);
    const auto blackRef = ReferenceRuns(blackClasses, w);

    DefaultImageHost host;
    MemoryImage fromPixels(&host);
    fromPixels.SetPixels(pixels.data(), w, h, true);
    EXPECT_EQ(Bytes(fromPixels.GetAlphaRunTable(), pixels.size()), alphaRef);
    EXPECT_EQ(Bytes(fromPixels.GetAdditiveRunTable(nullptr), pixels.size()), blackRef);

    MemoryImage fromNative(&host);
    fromNative.SetPixels(pixels.data(), w, h, true);
    // After the discard only the native premultiplied buffer is left, so the alpha table must come
    // from it.
    fromNative.DiscardSourcePixels();
    ASSERT_EQ(fromNative.mBits, nullptr);
    ASSERT_NE(fromNative.mNativeAlpha, nullptr);
    EXPECT_EQ(Bytes(fromNative.GetAlphaRunTable(), pixels.size()), alphaRef);

    MemoryImage fromPalette(&host);
    fromPalette.SetPixels(pixels.data(), w, h, true);
    ASSERT_TRUE(fromPalette.ConvertToPalette());
    EXPECT_EQ(Bytes(fromPalette.GetAlphaRunTable(), pixels.size()), alphaRef);
    EXPECT_EQ(Bytes(fromPalette.GetAdditiveRunTable(nullptr), pixels.size()), blackRef);
}

TEST(MemoryImageBuffersTest, AdditiveTableUsesThePremultipliedColour)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    // A nearly transparent white premultiplies to black; a 5-bit display drops small channels.
    const uint32_t pixels[4] = {0x00FFFFFF, 0x01FFFFFF, 0xFF000007, 0xFF000000};
    image.SetPixels(pixels, 4, 1, true);
    // Over the 32-bit layout the premultiplied colours are 0, 0x010101, 7 and 0, giving classes
    // {0, 1, 1, 0} and runs {1, 2, 1, 1}.
    EXPECT_EQ(Bytes(image.GetAdditiveRunTable(nullptr), 4), (std::vector<uint8_t>{1, 2, 1, 1}));

    host.SetPixelFormat(16, 0xF800, 0x07E0, 0x001F);
    MemoryImage image565(&host);
    image565.SetPixels(pixels, 4, 1, true);
    // At 5 or 6 bits per channel, 1 >> 3 and 7 >> 3 are 0, so all four pixels are black and form
    // one run {4, 3, 2, 1}.
    EXPECT_EQ(Bytes(image565.GetAdditiveRunTable(nullptr), 4), (std::vector<uint8_t>{4, 3, 2, 1}));
}

TEST(MemoryImageBuffersTest, PaletteIsInFirstOccurrenceOrder)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[6] = {0xFFFFFFFF, 0x00000000, 0xFF800000, 0xFFFFFFFF, 0x12345678, 0x00000000};
    image.SetPixels(pixels, 3, 2, true);
    ASSERT_TRUE(image.ConvertToPalette());
    EXPECT_TRUE(image.mPalettize);
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_EQ(std::vector<uint32_t>(image.mPalette, image.mPalette + 5),
              (std::vector<uint32_t>{0xFFFFFFFF, 0x00000000, 0xFF800000, 0x12345678, 0xFFFFFFFF}));
    // The indices point to first occurrences, and entries past the last used one repeat entry 0.
    EXPECT_EQ(Bytes(image.mPaletteIndices, 6), (std::vector<uint8_t>{0, 1, 2, 0, 3, 1}));
    for (int i = 4; i < 256; ++i)
        ASSERT_EQ(image.mPalette[i], 0xFFFFFFFFu) << i;
    // Converting again is a no-op success.
    EXPECT_TRUE(image.ConvertToPalette());

    // Round trip: GetPixels gives the picture back and drops the palette.
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(pixels, pixels + 6));
    EXPECT_FALSE(image.IsPalettized());
}

// New pixels must drop the old palette and recompute the flags: alpha 0 sets mHasTrans, and alpha
// 0x80 sets mHasAlpha.
TEST(MemoryImageBuffersTest, NewPixelsReplaceThePalette)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t before[3] = {0xFF000001, 0xFF000002, 0xFF000003};
    image.SetPixels(before, 3, 1, true);
    ASSERT_TRUE(image.ConvertToPalette());
    const uint32_t after[3] = {0x00000000, 0x80000000, 0xFF000000};
    image.SetPixels(after, 3, 1, true);
    EXPECT_FALSE(image.IsPalettized());
    EXPECT_EQ(image.mPalette, nullptr);
    EXPECT_TRUE(image.mHasTrans);
    EXPECT_TRUE(image.mHasAlpha);
    // The classes are transparent, partial and opaque, all different, so every run has length 1.
    EXPECT_EQ(Bytes(image.GetAlphaRunTable(), 3), (std::vector<uint8_t>{1, 1, 1}));
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(after, after + 3));
}

TEST(MemoryImageBuffersTest, UnusedPaletteEntriesDoNotInventTransparency)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[2] = {0xFF00FF00, 0xFF0000FF};
    image.SetPixels(pixels, 2, 1, true);
    ASSERT_TRUE(image.ConvertToPalette());
    // Unused entries copy entry 0, which is opaque green here, so scanning all 256 entries finds
    // no transparency.
    image.MarkPixelsChanged(); // stale: the next scan runs over all 256 palette entries
    image.UpdateAlphaFlags();
    EXPECT_FALSE(image.mHasTrans);
    EXPECT_FALSE(image.mHasAlpha);
}

TEST(MemoryImageBuffersTest, TwoHundredFiftySixColoursFitAndOneMoreDoesNot)
{
    DefaultImageHost host;
    std::vector<uint32_t> pixels;
    for (uint32_t i = 0; i < 256; ++i)
        pixels.push_back(0xFF000000u | (i * 0x010203u)); // unsorted as values

    MemoryImage fits(&host);
    fits.SetPixels(pixels.data(), 16, 16, true);
    // All 256 values differ, so the palette keeps pixel order and each index equals its position.
    ASSERT_TRUE(fits.ConvertToPalette());
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(fits.mPalette[i], pixels[size_t(i)]);
        ASSERT_EQ(fits.mPaletteIndices[i], i);
    }

    pixels.push_back(0x00000000);
    // Adding a 257th colour, then padding with already present black to 17 * 16 = 272 pixels,
    // makes the conversion fail and leaves mBits and its contents untouched.
    pixels.resize(257 + 15, 0xFF000000u); // 17 x 16
    MemoryImage tooMany(&host);
    tooMany.SetPixels(pixels.data(), 17, 16, true);
    uint32_t* before = tooMany.mBits;
    EXPECT_FALSE(tooMany.ConvertToPalette());
    EXPECT_FALSE(tooMany.mPalettize);
    EXPECT_FALSE(tooMany.IsPalettized());
    EXPECT_EQ(tooMany.mBits, before);
    EXPECT_EQ(PixelsOf(tooMany), pixels);

    // The collector itself: an empty picture succeeds.
    uint32_t palette[256];
    // Zero pixels with null buffers still count as success.
    EXPECT_TRUE(MemoryImage::CollectPaletteColors(nullptr, nullptr, 0, 0, palette));
}

TEST(MemoryImageBuffersTest, DiscardIn2DKeepsThePremultipliedCopy)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    // Opaque and fully transparent black pixels survive premultiplication exactly.
    const uint32_t pixels[4] = {0xFF102030, 0x00000000, 0xFFFFFFFF, 0xFF000000};
    // Opaque channels premultiply to (x * 256) >> 8 = x and transparent black stays 0, so the kept
    // native copy alone can restore the exact picture.
    image.SetPixels(pixels, 2, 2, true);
    image.DiscardSourcePixels();
    EXPECT_TRUE(image.mDiscardPixels);
    EXPECT_EQ(image.mBits, nullptr);
    ASSERT_NE(image.mNativeAlpha, nullptr);

    // A display change: native buffers go, the picture is rebuilt first.
    image.GetAlphaRunTable();
    // The run table survives, while the native buffer goes only after the picture has been rebuilt
    // from it.
    image.DeleteNativeBuffers();
    EXPECT_NE(image.mRLAlpha, nullptr);
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(pixels, pixels + 4));

    // Commit discards again.
    image.Commit();
    EXPECT_EQ(image.mBits, nullptr);
    // After Commit dropped mBits again, deleting every derived buffer must still leave the picture
    // readable.
    image.DeleteDerivedBuffers();
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(image.mRLAlpha, nullptr);
    EXPECT_EQ(image.mRLAdditive, nullptr);
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(pixels, pixels + 4));
}

TEST(MemoryImageBuffersTest, DiscardOfAPalettisedImageKeepsTheIndices)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    // 0x80FF0000 premultiplies with loss, to 128 red. The picture comes back exactly only because
    // the palette and its indices are kept.
    const uint32_t pixels[3] = {0x80FF0000, 0xFF00FF00, 0x80FF0000};
    image.SetPixels(pixels, 3, 1, true);
    ASSERT_TRUE(image.ConvertToPalette());
    image.DiscardSourcePixels();
    EXPECT_TRUE(image.IsPalettized());
    ASSERT_NE(image.mNativeAlpha, nullptr);
    image.DeleteDerivedBuffers();
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(pixels, pixels + 3));
}

TEST(MemoryImageBuffersTest, DiscardIn3DNeedsATexture)
{
    FakeTextureHost host;
    host.SetDrawsIn3D(true);
    MemoryImage image(&host);
    const uint32_t pixels[3] = {0x80FF0000, 0xFF00FF00, 0x00000000};
    image.SetPixels(pixels, 3, 1, true);

    // In 3-D drawing, without a texture nothing else holds the picture, so mBits stays.
    image.DiscardSourcePixels(); // no texture yet: keeps everything
    EXPECT_NE(image.mBits, nullptr);

    ASSERT_TRUE(image.ConvertToPalette());
    // The premultiplied palette is built here so the test can see it dropped after the discard.
    image.GetPremultipliedPixels(nullptr);
    host.Upload(image);
    ASSERT_TRUE(image.IsPalettized());
    ASSERT_NE(image.mNativeAlpha, nullptr);
    // Once uploaded, the texture holds the picture: the discard drops the bits, the palette and
    // the native buffer, and PixelsOf reads back from the texture through CopyTexturesToImage.
    image.DiscardSourcePixels();
    EXPECT_EQ(image.mBits, nullptr);
    EXPECT_FALSE(image.IsPalettized());
    EXPECT_EQ(image.mNativeAlpha, nullptr); // the palette form is useless without its indices
    // The texture holds the picture, and reading it back is exact.
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(pixels, pixels + 3));
}

TEST(MemoryImageBuffersTest, DiscardIn2DWithATextureDropsThePalette)
{
    FakeTextureHost host;
    MemoryImage image(&host);
    // This is a 300 by 2 picture of zeros, so the palette has one colour.
    const uint32_t pixels[300 * 2] = {};
    image.SetPixels(pixels, 300, 2, true);
    ASSERT_TRUE(image.ConvertToPalette());
    host.Upload(image);
    ASSERT_TRUE(image.IsPalettized());
    image.DiscardSourcePixels();
    EXPECT_FALSE(image.IsPalettized());
    EXPECT_EQ(image.mNativeAlpha, nullptr);
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(pixels, pixels + 600));
}

TEST(MemoryImageBuffersTest, PurgeReleasesTheTexture)
{
    FakeTextureHost host;
    MemoryImage image(&host);
    const uint32_t pixels[2] = {0xFF000001, 0xFF000002};
    image.SetPixels(pixels, 2, 1, true);
    host.Upload(image);
    image.GetAlphaRunTable();
    // The texture is released through ReleaseImageTextures, which clears mTextureSet. mBits was
    // never discarded, so the picture stays.
    image.DeleteDerivedBuffersAndTexture();
    EXPECT_EQ(image.mTextureSet, nullptr);
    EXPECT_EQ(image.mRLAlpha, nullptr);
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(pixels, pixels + 2));
}

TEST(MemoryImageBuffersTest, DiscardedIn3DThenPurgedKeepsThePicture)
{
    // Only the texture holds the picture after the discard; the purge must read it back before it
    // lets the texture go.
    FakeTextureHost host;
    host.SetDrawsIn3D(true);
    MemoryImage image(&host);
    const uint32_t pixels[4] = {0xFF102030, 0x00000000, 0x80FF0000, 0xFFFFFFFF};
    image.SetPixels(pixels, 2, 2, true);
    host.Upload(image);
    image.DiscardSourcePixels();
    ASSERT_EQ(image.mBits, nullptr);
    image.DeleteDerivedBuffersAndTexture();
    EXPECT_EQ(image.mTextureSet, nullptr);
    // An empty texture map shows ReleaseImageTextures ran after the read-back.
    EXPECT_TRUE(host.mTextures.empty());
    EXPECT_EQ(PixelsOf(image), std::vector<uint32_t>(pixels, pixels + 4));

    // The same for a display change: the native buffers go, the pixels come back first.
    MemoryImage other(&host);
    other.SetPixels(pixels, 2, 2, true);
    host.Upload(other);
    other.DiscardSourcePixels();
    // The native buffers are deleted while the texture still exists, so the picture is copied back
    // before ReleaseTexture drops it.
    other.DeleteNativeBuffers();
    other.ReleaseTexture();
    EXPECT_EQ(PixelsOf(other), std::vector<uint32_t>(pixels, pixels + 4));
}

TEST(MemoryImageBuffersTest, CommitPalettisesWhenAsked)
{
    DefaultImageHost host;
    MemoryImage image(&host);
    const uint32_t pixels[2] = {0xFF000001, 0xFF000002};
    image.SetPixels(pixels, 2, 1, true);
    ASSERT_TRUE(image.ConvertToPalette());
    // The conversion is remembered: reading the pixels un-palettises the image, and Commit then
    // palettises it again and frees mBits.
    EXPECT_EQ(PixelsOf(image).size(), 2u); // unpalettised by the read-back
    EXPECT_FALSE(image.IsPalettized());
    image.Commit();
    EXPECT_TRUE(image.IsPalettized());
    EXPECT_EQ(image.mBits, nullptr);
}

} // namespace
