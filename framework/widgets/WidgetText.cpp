// The widget's text and digit helpers: thin layers over the graphics' text and image drawing.
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/images/Image.h"
#include "framework/widgets/Widget.h"

#include <algorithm>
#include <cstdlib>

namespace Pavo {

namespace {

// Turns the colour escapes on for one call and puts the previous setting back.
class ColorEscapesOn
{
public:
    // The setting is saved on construction and put back in the destructor, so an early return from
    // the caller also restores it. Copying is deleted so the restore runs once.
    explicit ColorEscapesOn(Graphics& graphics) : mGraphics(graphics), mSaved(graphics.mColorEscapes)
    {
        graphics.mColorEscapes = true;
    }
    ~ColorEscapesOn() { mGraphics.mColorEscapes = mSaved; }
    ColorEscapesOn(const ColorEscapesOn&) = delete;
    ColorEscapesOn& operator=(const ColorEscapesOn&) = delete;

private:
    Graphics& mGraphics;
    bool mSaved;
};

} // namespace

// Centring uses the widget's width, and y is the baseline. For example, width 200 and text width
// 50 give x 75. A text wider than the widget gets a negative x.
Rect Widget::DrawCenteredText(Graphics& graphics, int32_t y, const std::wstring& text)
{
    Font* font = graphics.mFont;
    if (!font)
        return Rect();
    const int32_t w = font->WideTextWidth(text, 1, 1, 0);
    const int32_t x = (mWidth - w) / 2;
    graphics.DrawText(text, x, y);
    return Rect(x, y - font->Ascent(), w, font->Height());
}

Rect Widget::DrawCenteredTextWithShadow(Graphics& graphics, int32_t y, const std::wstring& text,
                                        const Color& textColor, const Color& shadowColor,
                                        const Point& shadowOffset)
{
    Font* font = graphics.mFont;
    if (!font)
        return Rect();
    const int32_t w = font->WideTextWidth(text, 1, 1, 0);
    const int32_t x = (mWidth - w) / 2;
    graphics.mColor = shadowColor;
    graphics.DrawText(text, x + shadowOffset.mX, y + shadowOffset.mY);
    graphics.mColor = textColor;
    graphics.DrawText(text, x, y);
    // The rect covers both copies. With offset (2, -3), the left edge stays at x, the width grows
    // by 2, the top moves up by 3 and the height grows by 3.
    return Rect(x + std::min(shadowOffset.mX, 0), y + std::min(shadowOffset.mY, 0) - font->Ascent(),
                w + std::abs(shadowOffset.mX), font->Height() + std::abs(shadowOffset.mY));
}

int32_t Widget::WriteColoredLine(Graphics& graphics, const std::wstring& text, int32_t x, int32_t y,
                                 int32_t width, int32_t justification, bool justify, int32_t start,
                                 int32_t length)
{
    // Without a font nothing is drawn and 0 is returned.
    if (!graphics.mFont)
        return 0;
    ColorEscapesOn escapes(graphics);
    return graphics.WriteColoredText(text, x, y, width, justification, justify, start, length, -1);
}

void Widget::WriteColoredWrappedText(Graphics& graphics, const Rect& rect, const std::wstring& text,
                                     int32_t lineSpacing, int32_t justification)
{
    if (!graphics.mFont)
        return;
    ColorEscapesOn escapes(graphics);
    graphics.WriteWrappedText(text, rect, lineSpacing, justification, nullptr);
}

int32_t Widget::MeasureWrappedText(Graphics& graphics, int32_t width, const std::wstring& text,
                                   int32_t lineSpacing)
{
    if (!graphics.mFont)
        return 0;
    // The height is measured without drawing, and without switching the colour escapes on.
    return graphics.MeasureWrappedTextHeight(width, text, lineSpacing, nullptr);
}

void Widget::DrawDigitNumber(Graphics& graphics, int32_t value, int32_t x, int32_t y, Image* digitStrip,
                             int32_t spacing)
{
    if (!digitStrip)
        return;
    // The strip holds ten equal cells, with digit d at d times cellWidth. A 200-pixel strip gives
    // 20-pixel cells; a 7 is drawn shifted left by 140 and clipped to its own cell.
    const int32_t cellWidth = digitStrip->mWidth / 10;
    // 64-bit powers, as in CountDigits.
    int64_t power = 1;
    // power starts at 10 to the digit count minus one. For 305 that is 100, so the loop draws 3, 0
    // and 5.
    for (int32_t i = 1; i < CountDigits(value); ++i)
        power *= 10;
    int32_t offset = 0;
    for (; power >= 1; power /= 10) {
        const int32_t digit = static_cast<int32_t>((value / power) % 10);
        // A fresh copy is made for each digit, so the clips do not add up from one cell to the
        // next.
        Graphics cell(graphics);
        cell.IntersectClip(x + offset, y, cellWidth, digitStrip->mHeight);
        cell.DrawImageAt(digitStrip, x + offset - cellWidth * digit, y);
        offset += cellWidth + spacing;
    }
}

} // namespace Pavo
