// System-font text drawn into surface images that draw in software (transparent or translucent
// pixels, or a display in 3-D): the image keeps its alpha, the text matches the same draw into a
// memory image, and scales, anchors and clip place it where the surface's device context would.
#include "framework/images/DDImageTestUtil.h"
#include "tests/framework/graphics/D3DTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

constexpr int kBoundW = 200, kBoundH = 60;
const std::wstring kText = L"Lantern, фонарь";

// Translucent blue-grey with a fully transparent band on the left and an opaque one on the right.
std::vector<uint32_t> Translucent()
{
    std::vector<uint32_t> px(size_t(kBoundW) * kBoundH, 0x80204060u);
    for (int y = 0; y < kBoundH; ++y)
        for (int x = 0; x < kBoundW; ++x) {
            if (x < 30)
                px[size_t(y) * kBoundW + x] = 0;
            else if (x >= 150)
                px[size_t(y) * kBoundW + x] = 0xFF102030u;
        }
    return px;
}

void Draw(Image* dest, Font* font, const Color& ink)
{
    Graphics g(dest);
    g.mTransX = 3;
    g.mTransY = 2;
    g.mFont = font;
    g.mColor = ink;
    g.DrawText(kText, 5, 34);
}

std::vector<uint32_t> ImagePixels(MemoryImage& image)
{
    const uint32_t* p = image.GetPixels();
    return std::vector<uint32_t>(p, p + size_t(image.mWidth) * image.mHeight);
}

// Draws into a surface image and a memory image of the same translucent pixels and expects the same
// result, the untouched pixels' alpha kept and the picture still in memory.
void ExpectSameAsMemory(DDImage& surfaceImage, const Color& ink, const std::string& what)
{
    SysFont font("Tahoma", 15, false, false, false);
    const std::vector<uint32_t> start = Translucent();
    surfaceImage.SetPixels(start.data(), kBoundW, kBoundH, true);
    MemoryImage memory;
    memory.SetPixels(start.data(), kBoundW, kBoundH, true);
    Draw(&surfaceImage, &font, ink);
    Draw(&memory, &font, ink);

    EXPECT_NE(surfaceImage.mBits, nullptr) << what << ": the memory pixels stay the current picture";
    const std::vector<uint32_t> got = ImagePixels(surfaceImage), want = ImagePixels(memory);
    ASSERT_EQ(got.size(), want.size());
    int inked = 0, translucent = 0;
    for (size_t i = 0; i < got.size(); ++i) {
        ASSERT_EQ(got[i], want[i]) << what << " pixel " << i % kBoundW << "," << i / kBoundW;
        inked += got[i] != start[i];
        translucent += (got[i] >> 24) != 0 && (got[i] >> 24) != 255;
    }
    EXPECT_GT(inked, 100) << what;
    EXPECT_GT(translucent, kBoundW * kBoundH / 3) << what;
    EXPECT_EQ(got[size_t(kBoundH - 2) * kBoundW + 100], 0x80204060u) << what;
    EXPECT_EQ(got[size_t(kBoundH - 2) * kBoundW + 2], 0u) << what;
}

// The green channel widened to 8 bits, of 0xRRGGBB or 5-6-5 pixels.
int Green(uint32_t p, bool is565)
{
    if (!is565)
        return int((p >> 8) & 0xFF);
    const uint32_t g = (p >> 5) & 63;
    return int(g << 2 | g >> 4);
}

} // namespace

TEST(SysFontSoftwareBound, TranslucentSurfaceImagesKeepTheirAlpha)
{
    DDTest::EnvSetting file("PAVO_FONT_FILE", PAVO_DEJAVU_SANS);
    for (const char* layout : {"32", "565"}) {
        DDTest::TestDisplay d(layout);
        DDImage image(d.dd.get());
        ExpectSameAsMemory(image, Color(255, 200, 0), std::string(layout) + " 2-D");
    }
}

TEST(SysFontSoftwareBound, SurfaceImagesDrawInMemoryWhileTheDisplayIsIn3D)
{
    PavoTest::ScopedEnv file("PAVO_FONT_FILE", PAVO_DEJAVU_SANS);
    for (const int bits : {32, 16}) {
        D3DTest::Display3D t(bits);
        ASSERT_EQ(t.result, DDInterface::RESULT_OK);
        DDImage image(t.dd.get());
        ExpectSameAsMemory(image, Color(40, 220, 90), std::to_string(bits) + " 3-D");

        // An opaque image draws in memory too, while the screen image still takes the text
        // through its surface.
        SysFont font("Tahoma", 15, false, false, false);
        const std::vector<uint32_t> black(size_t(kBoundW) * kBoundH, 0xFF000000u);
        DDImage opaque(t.dd.get());
        opaque.SetPixels(black.data(), kBoundW, kBoundH, true);
        ASSERT_NE(opaque.GetOrCreateSurface(), nullptr);
        MemoryImage memory;
        memory.SetPixels(black.data(), kBoundW, kBoundH, true);
        Draw(&opaque, &font, Color(0, 255, 0));
        Draw(&memory, &font, Color(0, 255, 0));
        EXPECT_EQ(ImagePixels(opaque), ImagePixels(memory)) << bits;
        const std::vector<uint32_t> before = t.Pixels();
        Draw(t.dd->mScreenImage, &font, Color(0, 255, 0));
        EXPECT_NE(t.Pixels(), before) << bits;
    }
}

TEST(SysFontSoftwareBound, ScalesAnchorsAndClipPlaceTheTextAsOnTheSurface)
{
    DDTest::EnvSetting file("PAVO_FONT_FILE", PAVO_DEJAVU_SANS);
    SysFont font("Tahoma", 12, false, false, false);
    struct Case
    {
        float sx, sy;
        int32_t horizontal, vertical;
        Rect clip;
    };
    const Case cases[] = {
        {1, 1, 0, 24, Rect(0, 0, kBoundW, kBoundH)},
        {2, 2, 6, 6, Rect(0, 0, kBoundW, kBoundH)},
        {1.5f, 1.25f, 2, 8, Rect(20, 10, 120, 30)},
        {2, 1, 0, 0, Rect(120, 0, 50, kBoundH)},
    };
    for (const char* layout : {"32", "565"}) {
        const bool is565 = std::string(layout) == "565";
        DDTest::TestDisplay d(layout);
        for (const Case& c : cases) {
            const std::string what = std::string(layout) + " scale " + std::to_string(c.sx) + " anchors " +
                                     std::to_string(c.horizontal) + "/" + std::to_string(c.vertical);
            // Opaque black draws through the surface's device context; black with alpha 254 draws in
            // memory, where the same ink lands on (nearly) the same colour.
            const std::vector<uint32_t> opaque(size_t(kBoundW) * kBoundH, 0xFF000000u), nearly(size_t(kBoundW) * kBoundH, 0xFE000000u);
            DDImage onSurface(d.dd.get()), inMemory(d.dd.get());
            onSurface.SetPixels(opaque.data(), kBoundW, kBoundH, true);
            inMemory.SetPixels(nearly.data(), kBoundW, kBoundH, true);
            for (DDImage* dest : {&onSurface, &inMemory}) {
                Graphics g(dest);
                g.mTransX = 4;
                g.mTransY = 3;
                font.DrawWideText(&g, 100, 30, L"Wave, волна", Color(0, 255, 0), c.clip, c.sx, c.sy, 0,
                                  c.horizontal, c.vertical);
            }
            ASSERT_NE(onSurface.mSurface, nullptr) << what;
            ASSERT_EQ(onSurface.mBits, nullptr) << what;
            ASSERT_NE(inMemory.mBits, nullptr) << what;
            const std::vector<uint32_t> surface = DDTest::SurfacePixels(onSurface.mSurface);
            const std::vector<uint32_t> memory = ImagePixels(inMemory);
            ASSERT_EQ(surface.size(), memory.size());
            // The 16-bit surface keeps five or six bits of each blend.
            const int tolerance = is565 ? 9 : 2;
            int inked = 0, outside = 0;
            for (size_t i = 0; i < surface.size(); ++i) {
                const int gs = Green(surface[i], is565), gm = Green(memory[i], false);
                ASSERT_NEAR(gs, gm, tolerance) << what << " pixel " << i % kBoundW << "," << i / kBoundW;
                inked += gs > 128;
                const int x = int(i % kBoundW), y = int(i / kBoundW);
                if (gm != 0 && (x < c.clip.mX || y < c.clip.mY || x >= c.clip.mX + c.clip.mWidth ||
                                y >= c.clip.mY + c.clip.mHeight))
                    ++outside;
            }
            EXPECT_GT(inked, 60) << what;
            EXPECT_EQ(outside, 0) << what;
            EXPECT_EQ(memory[0] >> 24, 0xFEu) << what;
        }
    }
}
