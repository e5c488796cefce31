/*
 * Edits a Color through four 0..255 sliders and a hex field holding the colour packed as ARGB.
 * Each slider handler clamps its value into one channel, and SetFromArgb unpacks all four. Both
 * then call Refresh, which pushes the colour back into every control and redraws. Place computes
 * the header swatch rectangle that Draw paints, so Place has to run before Draw.
 */
#include "src/game/editor/ColorProp.h"

#include "framework/graphics/Graphics.h"
#include "src/game/editor/LabeledProp.h"
#include "src/game/editor/SliderProp.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

ColorProp::ColorProp(const std::wstring& label, Color* colour) : PropertyBlock(label, true, false), mColour(colour)
{
    mHeaderTop = 12;
    mHeaderBottom = 12;
    // Leaves room in the header for the 30-pixel swatch and its 6-pixel margin.
    mHeaderRight = 5 + 6 + 30;
    mSwatchMargin = 6;
    // Integer division gives 7.
    mSpacing = 15 / 2;
    struct Channel
    {
        const wchar_t* label;
        SliderProp** slider;
        void (ColorProp::*handler)(float);
    } channels[] = {{L"R", &mRed, &ColorProp::OnRedChanged},
                    {L"G", &mGreen, &ColorProp::OnGreenChanged},
                    {L"B", &mBlue, &ColorProp::OnBlueChanged},
                    {L"A", &mAlpha, &ColorProp::OnAlphaChanged}};
    // Each channel gets a slider wired to its own handler through a member-function pointer,
    // wrapped in a labelled row.
    for (const Channel& channel : channels) {
        *channel.slider = new SliderProp(0, Delegate<void(float)>(this, channel.handler), 0, 255);
        AddProperty(new LabeledProp(channel.label, *channel.slider, false));
    }
    mHex = new NumProp<uint32_t, 1>(Delegate<void(uint32_t)>(this, &ColorProp::SetFromArgb));
    AddProperty(mHex);
    // Loads the colour's current channels into the new controls.
    Refresh();
}

int32_t ColorProp::ClampChannel(float value)
{
    // NaN and values beyond int's range go to the nearer end before the conversion.
    if (!(value > 0))
        return 0;
    if (value >= 255)
        return 255;
    return static_cast<int32_t>(value);
}

void ColorProp::OnRedChanged(float value)
{
    mColour->mRed = ClampChannel(value);
    Refresh();
}

void ColorProp::OnGreenChanged(float value)
{
    mColour->mGreen = ClampChannel(value);
    Refresh();
}

void ColorProp::OnBlueChanged(float value)
{
    mColour->mBlue = ClampChannel(value);
    Refresh();
}

void ColorProp::OnAlphaChanged(float value)
{
    mColour->mAlpha = ClampChannel(value);
    Refresh();
}

void ColorProp::SetFromArgb(uint32_t v)
{
    // For example, 0x80FF4020 gives alpha 0x80, red 0xFF, green 0x40 and blue 0x20.
    mColour->mRed = static_cast<int32_t>((v >> 16) & 0xFF);
    mColour->mGreen = static_cast<int32_t>((v >> 8) & 0xFF);
    mColour->mBlue = static_cast<int32_t>(v & 0xFF);
    mColour->mAlpha = static_cast<int32_t>(v >> 24);
    Refresh();
}

void ColorProp::Refresh()
{
    mRed->Display(static_cast<float>(mColour->mRed));
    mGreen->Display(static_cast<float>(mColour->mGreen));
    mBlue->Display(static_cast<float>(mColour->mBlue));
    mAlpha->Display(static_cast<float>(mColour->mAlpha));
    // Each channel is masked to 8 bits before packing, so a value outside 0..255 cannot spill into
    // its neighbour.
    const uint32_t argb = static_cast<uint32_t>(mColour->mAlpha & 0xFF) << 24 |
                          static_cast<uint32_t>(mColour->mRed & 0xFF) << 16 |
                          static_cast<uint32_t>(mColour->mGreen & 0xFF) << 8 |
                          static_cast<uint32_t>(mColour->mBlue & 0xFF);
    mHex->Display(argb);
    Invalidate();
}

void ColorProp::Place(int32_t x, int32_t y, int32_t width)
{
    PropertyBlock::Place(x, y, width);
    // The swatch is 30 pixels wide and right-aligned inside the margin. A 40-pixel header with a
    // margin of 6 gives it a height of 28.
    mSwatch = Rect(width - mSwatchMargin - 30, mSwatchMargin, 30, mHeaderHeight - 2 * mSwatchMargin);
}

void ColorProp::Draw(Graphics& graphics)
{
    PropertyBlock::Draw(graphics);
    const int32_t sx = mSwatch.mX;
    const int32_t sy = mSwatch.mY;
    const int32_t sw = mSwatch.mWidth;
    const int32_t sh = mSwatch.mHeight;
    // For a 30-pixel swatch, w3 is 20. The left 20 pixels show the colour opaque, and the right 10
    // show it with its alpha over a white top half and a black bottom half.
    const int32_t w3 = sw * 2 / 3;
    const int32_t h2 = sh / 2;
    graphics.mColor = Color(255, 255, 255, 255);
    graphics.FillRectangle(sx + w3, sy, sw - w3, h2);
    graphics.mColor = Color(0, 0, 0, 255);
    graphics.FillRectangle(sx + w3, sy + h2, sw - w3, sh - h2);
    graphics.mColor = *mColour;
    graphics.FillRectangle(sx + w3, sy, sw - w3, sh);
    graphics.mColor = Color(mColour->mRed, mColour->mGreen, mColour->mBlue, 255);
    graphics.FillRectangle(sx, sy, w3, sh);
    graphics.mColor = Color(0x99, 0x99, 0x99, 255);
    graphics.OutlineRectangle(mSwatch);
}

} // namespace Pavo
