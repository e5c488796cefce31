/*
 * A read-only word-wrapped text row. Its height always follows the wrapped text, which is measured
 * with a Graphics created from nullptr and the row's font. SetText recomputes that height inside a
 * HeightGuard.
 */
#include "src/game/editor/TextProp.h"

#include "framework/graphics/Graphics.h"

namespace Pavo {

TextProp::TextProp(const std::wstring& text) : mText(text), mFont(PanelFont())
{
    mMouseVisible = false;
}

void TextProp::SetText(const std::wstring& text)
{
    HeightGuard guard(this);
    mText = text;
    UpdateHeight();
    Invalidate();
}

int32_t TextProp::MeasureWidth(int32_t width)
{
    Graphics measure(nullptr);
    measure.mFont = mFont;
    int32_t widest = 0;
    // A width of 0 means the row's own width. Only the widest wrapped line is returned, and the
    // measured height is thrown away.
    measure.MeasureWrappedTextHeight(width != 0 ? width : mWidth, mText, -1, &widest);
    return widest;
}

void TextProp::UpdateHeight()
{
    Graphics measure(nullptr);
    measure.mFont = mFont;
    mHeight = measure.MeasureWrappedTextHeight(mWidth, mText, -1, nullptr);
}

void TextProp::Draw(Graphics& graphics)
{
    graphics.mFont = mFont;
    graphics.mColor = mColour;
    graphics.WriteWrappedText(mText, Rect(0, 0, mWidth, mHeight), -1, mJustification, nullptr);
}

} // namespace Pavo
