// System-font text drawn onto real display surfaces through the surface's own device context, in
// 5-6-5, 5-5-5 and 32-bit layouts, compared with the same text drawn into a 32-bit DIB section.
#include "platform/ddraw/DDrawTestUtil.h"

#include "framework/graphics/SysFont.h"
#include "platform/win32/WinGdiText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace Pavo;
using namespace ddtest;

namespace {

constexpr int kWidth = 120, kHeight = 32;

// The green channel of every pixel of a surface, widened to 8 bits.
std::vector<int> Greens(IDirectDrawSurface7* surface, const DDPIXELFORMAT& format)
{
    const Pixels p = Read(surface);
    const uint32_t mask = format.dwGBitMask;
    const int shift = __builtin_ctz(mask);
    const int bits = __builtin_popcount(mask);
    std::vector<int> out;
    for (uint32_t v : p.values) {
        const uint32_t g = (v & mask) >> shift;
        out.push_back(static_cast<int>(bits >= 8 ? g : (g << (8 - bits)) | (g >> (2 * bits - 8))));
    }
    return out;
}

} // namespace

TEST(SysFontSurfaceTest, TextOnSurfacesMatchesTheDibRender)
{
    ScopedEnv font("PAVO_FONT_FILE", PAVO_DEJAVU_SANS);
    SysFont sys("Arial", 15, false, false, false);
    const std::wstring text = L"Mir, мир";

    // The reference: green on black in a 32-bit section.
    HDC memory = CreateCompatibleDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = kWidth;
    info.bmiHeader.biHeight = -kHeight;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, section);
    sys.DrawWideTextToDC(memory, 4, 2 + sys.Ascent(), text, Color(0, 255, 0), Rect(0, 0, kWidth, kHeight), 1, 1, 0,
                         0, 24, 0, 0);
    std::vector<int> expected;
    for (int i = 0; i < kWidth * kHeight; ++i)
        expected.push_back(static_cast<int>((static_cast<uint32_t*>(bits)[i] >> 8) & 0xFF));
    SelectObject(memory, old);
    DeleteObject(section);
    DeleteDC(memory);

    Ref<IDirectDraw7> dd(MakeDirectDraw());
    for (const DDPIXELFORMAT& format : {Format565(), Format555(), FormatX8888()}) {
        Ref<IDirectDrawSurface7> surface(MakeSurface(dd.get(), kWidth, kHeight, format));
        HDC dc = nullptr;
        ASSERT_EQ(surface.get()->GetDC(&dc), DD_OK);
        sys.DrawWideTextToDC(dc, 4, 2 + sys.Ascent(), text, Color(0, 255, 0), Rect(0, 0, kWidth, kHeight), 1, 1,
                             0, 0, 24, 0, 0);
        ASSERT_EQ(surface.get()->ReleaseDC(dc), DD_OK);
        const std::vector<int> greens = Greens(surface.get(), format);
        // The 16-bit layouts keep five or six bits of each blend.
        const int tolerance = format.dwRGBBitCount == 16 ? 9 : 0;
        int inked = 0;
        for (size_t i = 0; i < greens.size(); ++i) {
            ASSERT_NEAR(greens[i], expected[i], tolerance) << "bits " << format.dwRGBBitCount << " pixel " << i;
            inked += greens[i] > 128;
        }
        EXPECT_GT(inked, 40);
    }
}
