// What the HUD tests share: the generated interface layout, the game ini's [Game] keys set by the
// test, and widgets drawn into a memory image whose pixels are read back.
#pragma once

#include "ShellTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/Widget.h"

#include <cstdio>
#include <string>

namespace ShellTest {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// The game ini holds only what the test sets. Defined apart (HudTestIni.cpp): the game ini's
// reader and the language table's do not share a translation unit.
void ResetGameIni();
// [Game] key = value; the key lower-case, as the reader keeps them.
void SetGameValue(const std::string& key, const std::string& value);
void SetIniValue(const std::string& section, const std::string& key, const std::string& value);

// The widget's own drawing (not its children) on black, in its own coordinates.
class DrawnWidget
{
public:
    DrawnWidget(Pavo::Widget& widget, int width, int height)
    {
        Fill(mImage, width, height, kOpaqueBlack);
        Pavo::Graphics g(&mImage);
        widget.Draw(g);
    }
    uint32_t At(int x, int y) { return mImage.GetPixelAt(x, y) & 0xFFFFFFu; }

    Pavo::MemoryImage mImage;
};

// Each channel within `tolerance` (filtered and blended draws may round a step off).
inline ::testing::AssertionResult ColourNear(uint32_t got, uint32_t want, int tolerance = 2)
{
    for (int shift : {16, 8, 0}) {
        const int a = static_cast<int>((got >> shift) & 0xFF);
        const int b = static_cast<int>((want >> shift) & 0xFF);
        if (a - b > tolerance || b - a > tolerance) {
            char text[64];
            std::snprintf(text, sizeof text, "%06X is not near %06X", got, want);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace ShellTest
