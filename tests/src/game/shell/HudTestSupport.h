// What the HUD tests share: the generated interface layout, the game ini's [Game] keys set by the
// test, and widgets drawn into a memory image whose pixels are read back.
#pragma once

#include "ShellTestSupport.h"

#include "framework/graphics/Graphics.h"
#include "framework/images/MemoryImage.h"
#include "framework/resources/IniFile.h"
#include "framework/widgets/Widget.h"

#include <string>

namespace ShellTest {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// The game ini holds only what the test sets.
inline void ResetGameIni()
{
    Pavo::GameIni().mSections.clear();
    Pavo::GameIni().mCurrentSection = nullptr;
}

inline void SetGameValue(const std::string& key, const std::string& value)
{
    Pavo::GameIni().SelectSection("game").SetValue(key, value);
}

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

} // namespace ShellTest
