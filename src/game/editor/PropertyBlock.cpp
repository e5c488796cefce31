/*
 * Draws a block's header and toggles the block open and closed. Place measures the wrapped title
 * and moves the rows below the header. SetCollapsed hides or shows every row and reports the
 * change. UpdateHeight returns only the header's height while the block is collapsed.
 */
#include "src/game/editor/PropertyBlock.h"

#include "framework/graphics/Graphics.h"

namespace Pavo {

PropertyBlock::PropertyBlock(const std::wstring& title, bool collapsed, bool wide)
    : mTitle(title), mCollapsed(collapsed), mContentTop(mRowInsetTop), mFont(PanelFont()), mWide(wide)
{
}

void PropertyBlock::SetCollapsed(bool collapsed)
{
    if (collapsed == mCollapsed)
        return;
    mCollapsed = collapsed;
    // Hidden rows take no room when the block is laid out again.
    for (PropertyBase* row : mRows)
        row->SetVisible(!collapsed);
    NotifyChanged();
}

void PropertyBlock::AddProperty(PropertyBase* row)
{
    PropertyBase::AddProperty(row);
    // A row added while the block is collapsed is hidden at once.
    if (mCollapsed)
        row->SetVisible(false);
}

void PropertyBlock::Place(int32_t x, int32_t y, int32_t width)
{
    // This Graphics object has no target and is used only to measure the title at the width left
    // between the header margins.
    Graphics measure(nullptr);
    measure.mFont = mFont;
    const int32_t titleHeight =
        measure.MeasureWrappedTextHeight(width - mHeaderRight - mHeaderLeft, mTitle, -1, nullptr);
    mHeaderHeight = titleHeight + mHeaderTop + mHeaderBottom;
    // With a title 16 high, the header is 16 + 6 + 6 = 28, and with a content top of 10 the rows
    // start at 38.
    mRowInsetTop = mHeaderHeight + mContentTop;
    PropertyBase::Place(x, y, width);
}

void PropertyBlock::UpdateHeight()
{
    if (mCollapsed)
        mHeight = mHeaderHeight;
    else
        PropertyBase::UpdateHeight();
}

void PropertyBlock::GetInsets(int32_t& left, int32_t& right)
{
    if (mWide)
        left = right = 2;
}

void PropertyBlock::Draw(Graphics& graphics)
{
    graphics.mFont = mFont;
    graphics.mColor = kPropertyHeaderColour;
    graphics.FillRectangle(0, 0, mWidth, mHeaderHeight);
    graphics.OutlineRectangle(0, 0, mWidth - 1, mHeight - 1);
    graphics.mColor = kPropertyTextColour;
    graphics.WriteWrappedText(mTitle, Rect(mHeaderLeft, mHeaderTop, mWidth - mHeaderRight - mHeaderLeft, 0), -1, 0,
                              nullptr);
    // The sign: a bar alone while collapsed, a cross while expanded.
    const int32_t e = (mHeaderHeight - 10) / 2;
    graphics.FillRectangle(5, e + 4, 10, 2);
    if (!mCollapsed)
        graphics.FillRectangle(9, e, 2, 10);
}

void PropertyBlock::OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t)
{
    SetCollapsed(!mCollapsed);
}

bool PropertyBlock::HitTest(int32_t, int32_t y)
{
    // Clicks below the header are left to the rows.
    return y < mHeaderHeight;
}

} // namespace Pavo
