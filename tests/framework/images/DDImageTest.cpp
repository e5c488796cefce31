// Surface images over the DirectDraw stand-in: surfaces made from pixels (conversion, colour keys
// and the key search), the read-back, the counted lock, and the buffer operations.
#include "DDImageTestUtil.h"

using namespace Pavo;
using namespace DDTest;

// Pixels are converted to the display layout by keeping each channel's top bits, and an image with
// no transparent pixel gets no colour key.
TEST(DDImageSurface, MadeFromPixelsInTheDisplayLayout)
{
    struct Case
    {
        const char* layout;
        uint32_t want[3];
    };
    // Opaque red, a green, a blue: channels cut to the top bits of their fields.
    const Case cases[] = {
        {"565", {0xF800, (0x80u >> 2) << 5, 0x0010}},
        {"555", {0x7C00, (0x80u >> 3) << 5, 0x0010}},
        {"32", {0x00FF0000, 0x00008000, 0x00000080}},
    };
    // Worked 5-6-5 green: 0x80 keeps its top six bits, 0x80 >> 2 = 0x20, shifted to bit 5 to give
    // 0x400. Blue 0x80 keeps five bits, giving 0x10.
    for (const Case& c : cases) {
        TestDisplay d(c.layout);
        auto img = d.Image({0xFFFF0000, 0xFF008000, 0xFF000080}, 3, 1);
        ASSERT_TRUE(img->CreateSurfaceFromPixels()) << c.layout;
        // Making the surface from pixels also marks the image as wanting a DirectDraw surface.
        EXPECT_TRUE(img->mWantDDSurface);
        const auto px = SurfacePixels(img->mSurface);
        ASSERT_EQ(px.size(), 3u);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(px[size_t(i)], c.want[i]) << c.layout << " pixel " << i;
        DDCOLORKEY key{};
        EXPECT_EQ(img->mSurface->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY) << "no transparent pixel, no key";
    }
}

TEST(DDImageSurface, KeyAvoidsAVisibleColour)
{
    for (const char* layout : {"565", "32"}) {
        TestDisplay d(layout);
        // Transparent black first, then an opaque black that must stay visible.
        auto img = d.Image({0x00000000, 0xFF000000, 0xFFFFFFFF, 0x80FFFFFF}, 4, 1);
        // Pixel 0 has zero alpha and pixel 3 alpha 0x80; both must be keyed. The opaque black at
        // pixel 1 must stay 0, so the key cannot be 0.
        ASSERT_TRUE(img->CreateSurfaceFromPixels());
        DDCOLORKEY key{};
        ASSERT_EQ(img->mSurface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
        // The key is a single colour: its low and high values are equal.
        EXPECT_EQ(key.dwColorSpaceLowValue, key.dwColorSpaceHighValue);
        EXPECT_NE(key.dwColorSpaceLowValue, 0u) << layout;
        const auto px = SurfacePixels(img->mSurface);
        EXPECT_EQ(px[0], key.dwColorSpaceLowValue);
        EXPECT_EQ(px[1], 0u);
        EXPECT_EQ(px[3], key.dwColorSpaceLowValue) << "translucent pixels are keyed";
        if (std::string(layout) == "565") {
            // The lowest free value of the highest group of 32 with a free value: white is
            // 0xFFFF, so the top group's lowest value 0xFFE0.
            EXPECT_EQ(key.dwColorSpaceLowValue, 0xFFE0u);
        } else {
            EXPECT_EQ(key.dwColorSpaceLowValue, 1u) << "the lowest unused colour";
        }

        // A keyed Blt onto a red surface: the opaque black shows, the keyed pixels do not.
        auto dst = d.Image({0xFFFF0000, 0xFFFF0000, 0xFFFF0000, 0xFFFF0000}, 4, 1);
        ASSERT_TRUE(dst->CreateSurfaceFromPixels());
        RECT r{0, 0, 4, 1};
        // A source-keyed Blt skips pixels equal to the key, so the red shows at indices 0 and 3
        // and the black at 1 is copied.
        ASSERT_EQ(dst->mSurface->Blt(&r, img->mSurface, &r, DDBLT_WAIT | DDBLT_KEYSRC, nullptr), DD_OK);
        const auto out = SurfacePixels(dst->mSurface);
        const uint32_t red = std::string(layout) == "565" ? 0xF800 : 0xFF0000;
        EXPECT_EQ(out[0], red);
        EXPECT_EQ(out[1], 0u);
        EXPECT_EQ(out[3], red);
    }
}

// Alpha 0x80 marks the image as having alpha but no transparency, so it gets no key. The
// translucent pixel's colour goes onto the surface unscaled.
TEST(DDImageSurface, WithoutTransparencyTranslucentPixelsBecomeOpaque)
{
    TestDisplay d("32");
    auto img = d.Image({0x80204060, 0xFF000000}, 2, 1);
    ASSERT_TRUE(img->mHasAlpha);
    ASSERT_FALSE(img->mHasTrans);
    ASSERT_TRUE(img->CreateSurfaceFromPixels());
    DDCOLORKEY key{};
    EXPECT_EQ(img->mSurface->GetColorKey(DDCKEY_SRCBLT, &key), DDERR_NOCOLORKEY);
    EXPECT_EQ(SurfacePixels(img->mSurface)[0], 0x00204060u);
}

TEST(DDImageSurface, EveryColourUsedMakesNoSurfaceUntilThePixelsChange)
{
    TestDisplay d("565");
    // All 65536 values visible, one transparent pixel: no value is free for the key.
    std::vector<uint32_t> px;
    // Each 5-6-5 code v is expanded back to 8-bit channels, so converting the pixels uses all
    // 65536 codes, e.g. v = 0xFFFF becomes 0xFFF8FCF8.
    for (uint32_t v = 0; v < 65536; ++v)
        px.push_back(0xFF000000u | ((v >> 11) << 19) | (((v >> 5) & 63) << 10) | ((v & 31) << 3));
    px.push_back(0);
    // Padding with opaque black to 257 * 256 = 65792 pixels leaves room for the 65536 colours and
    // the transparent pixel at 65536.
    px.resize(257 * 256, 0xFF000000u);
    auto img = d.Image(px, 257, 256);
    EXPECT_FALSE(img->CreateSurfaceFromPixels());
    EXPECT_EQ(img->mSurface, nullptr);
    EXPECT_TRUE(img->mNoFreeColorKey);
    // The failed search is remembered in mNoFreeColorKey, so a second call fails without scanning
    // again.
    EXPECT_FALSE(img->CreateSurfaceFromPixels()) << "not searched again";
    // It still draws (in software: it has a transparent pixel) and keeps its pixels.
    ASSERT_NE(img->GetPixels(), nullptr);
    EXPECT_EQ(img->GetPixels()[65536], 0u);
    // New pixels free a value: the surface is made.
    img->GetPixels()[1] = img->GetPixels()[0];
    img->MarkPixelsChanged();
    EXPECT_TRUE(img->CreateSurfaceFromPixels());
}

TEST(DDImageSurface, ReadBackHasZeroLowBitsAndFullAlpha)
{
    TestDisplay d("565");
    auto img = d.Image({0xFFFFFFFF, 0x00123456, 0xFF0F0F0F}, 3, 1);
    // With mDiscardPixels set, the surface becomes the only copy once the memory copies are
    // dropped, so GetPixels must read it back.
    img->mDiscardPixels = true;
    ASSERT_TRUE(img->CreateSurfaceFromPixels());
    img->DiscardMemoryCopies();
    ASSERT_EQ(img->mBits, nullptr);
    const uint32_t* px = img->GetPixels();
    ASSERT_NE(px, nullptr);
    // 5-6-5 white read back: the channel fields fill the top bits, giving 0xF8, 0xFC and 0xF8, and
    // alpha is set to 0xFF.
    EXPECT_EQ(px[0], 0xFFF8FCF8u);
    // The keyed pixel comes back opaque in the key colour (0xFFE0 here: not recognised as a key).
    DDCOLORKEY key{};
    ASSERT_EQ(img->mSurface->GetColorKey(DDCKEY_SRCBLT, &key), DD_OK);
    EXPECT_EQ(px[1] >> 24, 0xFFu);
    // 0x0F per channel becomes 1, 3 and 1 in the 5-, 6- and 5-bit fields. These read back as 0x08,
    // 0x0C and 0x08.
    EXPECT_EQ(px[2], 0xFF080C08u);
    // The word after the three pixels of the read-back holds the guard word.
    EXPECT_EQ(px[3], MemoryImage::GUARD_WORD);
}

TEST(DDImageSurface, ReleasingADiscardedImageReadsItBackFirst)
{
    TestDisplay d("32");
    auto img = d.Image({0xFF102030, 0xFF405060}, 2, 1);
    // Asking for a surface makes DiscardSourcePixels build it and drop the ARGB pixels.
    img->mWantDDSurface = true;
    img->DiscardSourcePixels();
    ASSERT_NE(img->mSurface, nullptr);
    ASSERT_EQ(img->mBits, nullptr) << "the surface is the only full copy";
    // Releasing the only full copy reads it back first. In 32-bit the colours come back exactly.
    img->ReleaseSurface();
    EXPECT_EQ(img->mSurface, nullptr);
    ASSERT_NE(img->mBits, nullptr);
    EXPECT_EQ(img->mBits[0], 0xFF102030u);
    EXPECT_EQ(img->GetPixels()[1], 0xFF405060u);
}

TEST(DDImageSurface, ColorKeyFromFirstPixelMakesTheSurfaceAndSaysFalse)
{
    TestDisplay d("32");
    auto img = d.Image({0x00000000, 0xFFFFFFFF}, 2, 1);
    // The call reports false for this image, yet a surface is made anyway.
    EXPECT_FALSE(img->SetColorKeyFromFirstPixel());
    EXPECT_NE(img->mSurface, nullptr);
}

TEST(DDImageSurface, PaletteAndSurfaceExcludeEachOther)
{
    TestDisplay d("565");
    auto img = d.Image({0xFF000000, 0xFFFFFFFF, 0xFF000000}, 3, 1);
    // A palette and a surface are never held together: each one being made removes the other.
    ASSERT_TRUE(img->CreateSurfaceFromPixels());
    ASSERT_TRUE(img->ConvertToPalette());
    EXPECT_EQ(img->mSurface, nullptr) << "a palettised image loses its surface";
    ASSERT_TRUE(img->IsPalettized());
    ASSERT_TRUE(img->CreateSurfaceFromPixels());
    EXPECT_FALSE(img->IsPalettized()) << "an image that gets a surface loses its palette";
    // The palettised white pixel comes back as 5-6-5 white on the new surface.
    EXPECT_EQ(SurfacePixels(img->mSurface)[1], 0xFFFFu);
}

TEST(DDImageSurface, LockIsCounted)
{
    TestDisplay d("32");
    auto img = d.Image({0xFF000000}, 1, 1);
    // Two locks on the draw surface count to 2, and only the second unlock releases the surface
    // lock.
    ASSERT_TRUE(img->LockDrawSurface());
    ASSERT_TRUE(img->LockDrawSurface());
    EXPECT_EQ(img->mLockCount, 2);
    img->UnlockDrawSurface();
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    // One unlock of two leaves the surface locked.
    EXPECT_EQ(img->mSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY) << "still locked";
    img->UnlockDrawSurface();
    EXPECT_EQ(img->mSurface->Lock(nullptr, &desc, DDLOCK_WAIT, nullptr), DD_OK);
    img->mSurface->Unlock(nullptr);
    // An unlock without a lock leaves the count at 0.
    EXPECT_TRUE(img->UnlockDrawSurface());
    EXPECT_EQ(img->mLockCount, 0);
}

// A failed surface creation or a failed lock during creation leaves no surface and a zero lock
// count. Once the settings go out of scope, creation succeeds.
TEST(DDImageSurface, FailedLockOrCreationLeavesNoSurface)
{
    TestDisplay d("32");
    auto img = d.Image({0xFF000000}, 1, 1);
    {
        EnvSetting fail("PAVO_DDRAW_FAIL", "CreateSurface:DDERR_OUTOFMEMORY*1");
        EXPECT_FALSE(img->CreateSurfaceFromPixels());
        EXPECT_EQ(img->mSurface, nullptr);
    }
    {
        EnvSetting fail("PAVO_DDRAW_FAIL", "Lock:DDERR_SURFACELOST*1");
        EXPECT_FALSE(img->CreateSurfaceFromPixels());
        EXPECT_EQ(img->mSurface, nullptr);
        EXPECT_EQ(img->mLockCount, 0);
    }
    EXPECT_TRUE(img->CreateSurfaceFromPixels());
}

// SetSurface takes the surface's size and one reference. DeleteNativeBuffers keeps a surface that
// came from outside.
TEST(DDImageSurface, SetSurfaceTakesTheSizeAndOneReference)
{
    TestDisplay d("32");
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = 7;
    desc.dwHeight = 5;
    desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface* s = nullptr;
    ASSERT_EQ(d.dd->CreateSurfaceLocked(&desc, &s), DD_OK);
    {
        DDImage img(d.dd.get());
        img.SetSurface(s);
        EXPECT_EQ(img.mWidth, 7);
        EXPECT_EQ(img.mHeight, 5);
        EXPECT_TRUE(img.mSurfaceSet);
        img.DeleteNativeBuffers();
        EXPECT_EQ(img.mSurface, s) << "an external surface stays";
    }
    // The count was 1 from creation and 2 after SetSurface; the image's destructor returned one,
    // so this release brings it to 0.
    EXPECT_EQ(s->Release(), 0u) << "the image gave its reference back";
}

TEST(DDImageSurface, VideoMemoryChangeRemakesTheSurface)
{
    TestDisplay d("32");
    auto img = d.Image({0xFF123456}, 1, 1);
    ASSERT_TRUE(img->CreateSurfaceFromPixels());
    // Switching to video memory drops the surface but keeps the ARGB pixels, so the surface can be
    // made again.
    img->SetVideoMemory(true);
    EXPECT_EQ(img->mSurface, nullptr);
    ASSERT_NE(img->mBits, nullptr);
    ASSERT_TRUE(img->CreateSurfaceFromPixels());
    DDSURFACEDESC desc{};
    desc.dwSize = sizeof(desc);
    ASSERT_EQ(img->mSurface->GetSurfaceDesc(&desc), DD_OK);
    // The surface made after the switch is in video memory.
    EXPECT_TRUE(desc.ddsCaps.dwCaps & DDSCAPS_VIDEOMEMORY);
}

TEST(DDImageSurface, RasterFormats)
{
    // RasterFormat, queried while the draw surface is locked, gives 0x565, 0x555 or 0x888 for the
    // three layouts.
    for (const auto& [layout, code] : {std::pair{"565", 0x565}, std::pair{"555", 0x555}, std::pair{"32", 0x888}}) {
        TestDisplay d(layout);
        auto img = d.Image({0xFF000000}, 1, 1);
        ASSERT_TRUE(img->LockDrawSurface());
        EXPECT_EQ(img->RasterFormat(), code) << layout;
        img->UnlockDrawSurface();
    }
}

TEST(DDImageSurface, DefaultImageTakesTheHostsDisplay)
{
    TestDisplay d("565");
    // A default-constructed DDImage takes the display from the image host that TestDisplay
    // installed and registers itself in the display's image set.
    DDImage img;
    EXPECT_EQ(img.mDDInterface, d.dd.get());
    EXPECT_EQ(d.dd->mDDImageSet.count(&img), 1u);
    // Without a display behind the host the image has none and draws in memory.
    DefaultImageHost plain;
    // The plain host has no display. It is installed only while lone is constructed and then
    // replaced by the test host.
    SetImageHost(&plain);
    DDImage lone;
    SetImageHost(d.host.get());
    EXPECT_EQ(lone.mDDInterface, nullptr);
    lone.CreateBlank(2, 2);
    lone.FillRectangle(Rect(0, 0, 2, 2), Color(255, 0, 0), DRAWMODE_NORMAL);
    // With no display the image draws in memory and cannot make a surface; the red fill is read
    // from its pixels.
    EXPECT_FALSE(lone.CreateSurfaceFromPixels());
    EXPECT_EQ(lone.GetPixelAt(1, 1), 0xFFFF0000u);
}

TEST(DDImageSurface, OldInterfaceMakesSurfacesFromTheNewDescription)
{
    TestDisplay d("32");
    // Only the first-generation object: the 124-byte description is converted to 108 bytes.
    d.dd->mDD7->Release();
    d.dd->mDD7 = nullptr;
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof(desc);
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = 9;
    desc.dwHeight = 4;
    desc.ddsCaps.dwCaps = DDSCAPS_SYSTEMMEMORY;
    IDirectDrawSurface* s = nullptr;
    ASSERT_EQ(d.dd->CreateSurfaceLocked(&desc, &s), DD_OK);
    DDSURFACEDESC got{};
    got.dwSize = sizeof(got);
    ASSERT_EQ(s->GetSurfaceDesc(&got), DD_OK);
    EXPECT_EQ(got.dwWidth, 9u);
    EXPECT_EQ(got.dwHeight, 4u);
    EXPECT_TRUE(got.ddsCaps.dwCaps & DDSCAPS_SYSTEMMEMORY);
    s->Release();
}
