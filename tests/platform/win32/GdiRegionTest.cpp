// Solid brushes and rectangular clip regions: a selected region limits FillRect on 32- and 16-bit
// pixels, survives the region's deletion, and a null region lifts it.
#include "platform/win32/WinGdiText.h"
#include "platform/win32/WinSurfaceDC.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a surface DC over an 8 by 6 pixel buffer, either 32-bit 8-8-8 or 16-bit 5-6-5. Both
// buffers start zero-filled, so any nonzero pixel is one the test painted.
struct Target
{
    static constexpr int W = 8, H = 6;
    std::vector<uint32_t> pixels32 = std::vector<uint32_t>(W * H, 0);
    std::vector<uint16_t> pixels16 = std::vector<uint16_t>(W * H, 0);
    HDC dc = nullptr;
    bool wide;
    explicit Target(bool thirtyTwo) : wide(thirtyTwo)
    {
        PavoDCTarget t;
        t.width = W;
        t.height = H;
        t.bitsPerPixel = thirtyTwo ? 32 : 16;
        t.bits = thirtyTwo ? static_cast<void*>(pixels32.data()) : static_cast<void*>(pixels16.data());
        t.pitch = W * (thirtyTwo ? 4 : 2);
        t.redMask = thirtyTwo ? 0xFF0000 : 0xF800;
        t.greenMask = thirtyTwo ? 0xFF00 : 0x07E0;
        t.blueMask = thirtyTwo ? 0xFF : 0x001F;
        dc = PavoCreateSurfaceDC(t);
    }
    ~Target() { PavoDeleteSurfaceDC(dc); }
    // Reads whichever buffer the constructor gave the DC. Indexing with y * W + x works because
    // the pitch is exactly W pixels.
    bool Painted(int x, int y) const { return wide ? pixels32[y * W + x] != 0 : pixels16[y * W + x] != 0; }
};

} // namespace

TEST(GdiRegion, ASelectedRegionClipsFillsUntilLifted)
{
    for (bool thirtyTwo : {true, false}) {
        Target target(thirtyTwo);
        // The corners are normalized to left 2, top 1, right 6, bottom 4, which is the painted
        // area the loop below expects.
        HRGN region = CreateRectRgn(6, 4, 2, 1); // corners in any order
        ASSERT_NE(region, nullptr);
        EXPECT_EQ(reinterpret_cast<intptr_t>(SelectObject(target.dc, region)), SIMPLEREGION);
        EXPECT_TRUE(DeleteObject(region)) << "the DC keeps a copy, not the region";
        HBRUSH brush = CreateSolidBrush(RGB(255, 128, 0));
        // Larger than the surface on every side, so only the clip decides what gets filled.
        const RECT all{-5, -5, 50, 50};
        EXPECT_EQ(FillRect(target.dc, &all, brush), 1);
        for (int y = 0; y < Target::H; ++y)
            for (int x = 0; x < Target::W; ++x)
                ASSERT_EQ(target.Painted(x, y), x >= 2 && x < 6 && y >= 1 && y < 4) << x << "," << y;
        // RGB(255,128,0) packs to 0xFF8000 under the 32-bit masks. In 5-6-5, red 255 keeps 31
        // (0xF800) and green 128 keeps 32 (0x0400), giving 0xFC00.
        if (thirtyTwo)
            EXPECT_EQ(target.pixels32[1 * Target::W + 2], 0xFF8000u);
        else
            EXPECT_EQ(target.pixels16[1 * Target::W + 2], 0xFC00u);
        EXPECT_EQ(SelectClipRgn(target.dc, nullptr), SIMPLEREGION);
        FillRect(target.dc, &all, brush);
        EXPECT_TRUE(target.Painted(0, 0));
        EXPECT_TRUE(target.Painted(Target::W - 1, Target::H - 1));
        // Zero width makes this region empty, so selecting it reports NULLREGION.
        HRGN empty = CreateRectRgn(3, 3, 3, 9);
        EXPECT_EQ(SelectClipRgn(target.dc, empty), NULLREGION);
        DeleteObject(empty);
        EXPECT_TRUE(DeleteObject(brush));
    }
    // A handle that was never a DC fails with RGN_ERROR.
    EXPECT_EQ(SelectClipRgn(reinterpret_cast<HDC>(12345), nullptr), RGN_ERROR);
}
