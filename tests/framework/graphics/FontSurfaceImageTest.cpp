// Text drawn into surface images: a system font through the surface's device context (also while
// the image holds a lock), bitmap-font glyphs onto surface-bound and software-bound images.
#include "framework/images/DDImageTestUtil.h"

#include "framework/graphics/BMFont.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "platform/win32/WinSurfaceDC.h"
#include "tests/support/Pixels565.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pavo;
using namespace DDTest;

namespace {

constexpr int kW = 160, kH = 40;

std::vector<uint32_t> Solid(uint32_t v, int n)
{
    return std::vector<uint32_t>(static_cast<size_t>(n), v);
}

} // namespace

TEST(FontSurfaceImageTest, SystemFontDrawsThroughTheSurfaceDeviceContext)
{
    EnvSetting file("PAVO_FONT_FILE", PAVO_DEJAVU_SANS);
    TestDisplay d("565");
    SysFont font("Tahoma", 15, false, false, false);

    // What the same text gives drawn straight into 5-6-5 pixels through a DC over them.
    PavoTest::Pixels565 canvas565(kW, kH);
    std::vector<uint16_t>& expected = canvas565.pixels;
    const PavoDCTarget& target = canvas565.target;
    HDC dc = PavoCreateSurfaceDC(target);
    font.DrawWideTextToDC(dc, 5, 30, L"Lantern, фонарь", Color(255, 200, 0), Rect(0, 0, 60, kH), 1, 1, 0, 0, 24, 2,
                          1);
    PavoDeleteSurfaceDC(dc);

    for (const bool locked : {false, true}) {
        auto image = d.Image(Solid(0xFF000000u, kW * kH), kW, kH);
        if (locked) {
            ASSERT_TRUE(image->LockDrawSurface());
        }
        Graphics g(image.get());
        g.mTransX = 2;
        g.mTransY = 1;
        g.mFont = &font;
        g.mColor = Color(255, 200, 0);
        g.SetClip(-2, -1, 60, kH); // device (0, 0, 60, 40)
        g.DrawText(L"Lantern, фонарь", 5, 30);
        ASSERT_NE(image->mSurface, nullptr);
        EXPECT_EQ(image->mBits, nullptr) << "the surface holds the only current picture";
        if (locked) {
            // The lock is held again, with a fresh description of the surface.
            EXPECT_EQ(image->mLockCount, 1);
            EXPECT_NE(image->mLockedSurfaceDesc.lpSurface, nullptr);
            image->UnlockDrawSurface();
        }
        const std::vector<uint32_t> pixels = SurfacePixels(image->mSurface);
        ASSERT_EQ(pixels.size(), expected.size());
        int inked = 0;
        for (size_t i = 0; i < pixels.size(); ++i) {
            ASSERT_EQ(pixels[i], expected[i]) << "pixel " << i << (locked ? " locked" : "");
            inked += pixels[i] != 0;
        }
        EXPECT_GT(inked, 30);
    }
}

TEST(FontSurfaceImageTest, BitmapGlyphsKeepTheirColourOnSurfaceImages)
{
    TestDisplay d("32");
    BMFont font(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
    ASSERT_TRUE(font.IsLoaded());
    const Color ink(0, 255, 0);
    auto greenest = [](const std::vector<uint32_t>& pixels) {
        int best = 0;
        for (uint32_t p : pixels)
            if (((p >> 16) & 0xFF) == 0 && (p & 0xFF) == 0)
                best = std::max(best, static_cast<int>((p >> 8) & 0xFF));
        return best;
    };

    // A translucent image draws in software: the glyphs go through the nearest stretch, which takes
    // the colour, and match the same text drawn into a plain memory image.
    std::vector<uint32_t> translucent = Solid(0xFF000000u, kW * kH);
    translucent[0] = 0x80000000u;
    auto software = d.Image(translucent, kW, kH);
    auto memory = d.Memory(translucent, kW, kH);
    for (Image* dest : {static_cast<Image*>(software.get()), static_cast<Image*>(memory.get())}) {
        Graphics g(dest);
        g.mFont = &font;
        g.mColor = ink;
        g.DrawText(L"Glow, свет", 4, 28);
    }
    const std::vector<uint32_t> memoryPixels(memory->GetPixels(), memory->GetPixels() + kW * kH);
    const std::vector<uint32_t> softwarePixels(software->GetPixels(), software->GetPixels() + kW * kH);
    EXPECT_EQ(softwarePixels, memoryPixels);
    EXPECT_GE(greenest(memoryPixels), 250);

    // An opaque image draws on its surface with the Graphics flag; the glyphs are coloured there too.
    auto surfaceBound = d.Image(Solid(0xFF000000u, kW * kH), kW, kH);
    for (const bool fast : {false, true}) {
        Graphics g(surfaceBound.get());
        g.mFont = &font;
        g.mColor = ink;
        g.mFastStretch = fast;
        g.DrawText(L"Glow, свет", 4, 28);
        ASSERT_NE(surfaceBound->mSurface, nullptr);
        std::vector<uint32_t> pixels = SurfacePixels(surfaceBound->mSurface);
        for (uint32_t& p : pixels)
            p |= 0xFF000000u;
        EXPECT_GE(greenest(pixels), 250) << "fast " << fast;
    }
}

TEST(FontSurfaceImageTest, BitmapGlyphsOnSurfacesAreTheStretchOfEachGlyph)
{
    // On an opaque image's surface each glyph is the stretch of its rectangle with the Graphics flag,
    // placed by the descriptor and cut by the clip, in either draw mode and either stretch, in
    // 32-bit and 5-6-5 layouts.
    for (const char* layout : {"32", "565"}) {
        TestDisplay shown(layout);
        BMFont font(std::string(PAVO_TEST_FONTS) + "/dejavu20.txt");
        ASSERT_TRUE(font.IsLoaded());
        for (const Color& ink : {Color(40, 70, 160), Color::White})
        for (const bool additive : {false, true})
            for (const bool fast : {false, true}) {
                const std::string what = std::string(layout) + (additive ? " additive" : " normal") +
                                         (fast ? " fast" : " filtered") + " ink " + std::to_string(ink.mRed);
                auto drawn = shown.Image(Solid(0xFF102030u, kW * kH), kW, kH);
                auto reference = shown.Image(Solid(0xFF102030u, kW * kH), kW, kH);
                const Rect clip(11, 0, kW - 30, 27);
                Graphics g(drawn.get());
                g.mFont = &font;
                g.mColor = ink;
                g.mDrawMode = additive ? DRAWMODE_ADDITIVE : DRAWMODE_NORMAL;
                g.mFastStretch = fast;
                g.SetClip(clip);
                g.DrawText(L"AVAW, свет", 4, 28);
                const BMFontDescriptor& desc = font.GetDescriptor();
                int pen = 4;
                int32_t previous = 0;
                for (wchar_t wc : std::wstring(L"AVAW, свет")) {
                    const BMFontChar& c = desc.mChars.at(static_cast<int32_t>(wc));
                    const auto k = c.mKerning.find(previous);
                    const int kerning = previous != 0 && k != c.mKerning.end() ? k->second : 0;
                    if (c.mWidth > 0)
                        reference->BlitImageStretched(font.GetPages()[0],
                                                      Rect(pen + c.mXOffset + kerning, 28 - desc.mBase + c.mYOffset,
                                                           c.mWidth, c.mHeight),
                                                      Rect(c.mX, c.mY, c.mWidth, c.mHeight), clip, ink,
                                                      g.mDrawMode, fast);
                    pen += c.mXAdvance + kerning;
                    previous = static_cast<int32_t>(wc);
                }
                ASSERT_NE(drawn->mSurface, nullptr) << what;
                EXPECT_EQ(drawn->mLockCount, 0) << what;
                EXPECT_EQ(SurfacePixels(drawn->mSurface), SurfacePixels(reference->mSurface)) << what;
            }
    }
}
