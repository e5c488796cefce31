// A collapsible colour block: R, G, B and A sliders, an ARGB hex field and a swatch in the header
// showing the colour opaque and, in its right third, over white and black. The block does not
// poll the colour: a change made elsewhere shows after the next edit in the block.
#pragma once

#include "framework/graphics/Rect.h"
#include "src/game/editor/NumProp.h"
#include "src/game/editor/PropertyBlock.h"

namespace Pavo {

class SliderProp;

class ColorProp : public PropertyBlock
{
public:
    Color* mColour;
    // Computed by Place.
    Rect mSwatch{0, 0, 0, 0};
    int32_t mSwatchMargin = 6;
    SliderProp* mRed = nullptr;
    SliderProp* mGreen = nullptr;
    SliderProp* mBlue = nullptr;
    SliderProp* mAlpha = nullptr;
    NumProp<uint32_t, 1>* mHex = nullptr;

    ColorProp(const std::wstring& label, Color* colour);

    // Truncated toward zero, then limited to 0..255.
    static int32_t ClampChannel(float value);
    void SetFromArgb(uint32_t argb);
    // Sliders and hex field show the colour.
    void Refresh();

    void Place(int32_t x, int32_t y, int32_t width) override;
    void Draw(Graphics& graphics) override;

private:
    void OnRedChanged(float value);
    void OnGreenChanged(float value);
    void OnBlueChanged(float value);
    void OnAlphaChanged(float value);
};

} // namespace Pavo
