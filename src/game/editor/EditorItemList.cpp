/*
 * A scrolling list of text lines. The scroll bar's value is the first visible line, its page is
 * the number of visible lines and its range is the line count. Draw paints the visible slice from
 * that top line, highlighting mSelectedIndex. A click maps its y offset to a line, selects it and
 * calls mOnLineClicked, and each wheel event moves one line.
 */
#include "src/game/editor/EditorItemList.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/ScrollbarWidget.h"

#include <algorithm>

namespace Pavo {

namespace {

const Color kItemListBackground(0xEE, 0xEE, 0xEE, 255);
const Color kItemListSelection(0x55, 0x55, 0x99, 255);
const Color kItemListSelectedText(255, 255, 255, 255);

} // namespace

EditorItemList::EditorItemList(int32_t visibleLines) : mVisibleLines(visibleLines)
{
    mRowInsetLeft = mRowInsetRight = mRowInsetBottom = 0;
    // The row is the visible lines times the line height tall. For example, 10 lines of a 16-pixel
    // font give 160.
    mRowInsetTop = visibleLines * LineHeight();
    mScrollBar = new ScrollbarWidget(this);
    mScrollBar->ChangePage(visibleLines);
    AddChild(mScrollBar);
}

EditorItemList::~EditorItemList()
{
    RemoveChild(mScrollBar);
    delete mScrollBar;
}

int32_t EditorItemList::LineHeight() const
{
    Font* font = PanelFont();
    // Falls back to 16 when there is no font or its height is not positive, so the click handler
    // never divides by zero.
    return font && font->Height() > 0 ? font->Height() : 16;
}

void EditorItemList::UpdateRange()
{
    mScrollBar->ChangeRange(static_cast<double>(mLines.size()));
    Invalidate();
}

void EditorItemList::AddLine(const std::wstring& text, bool select)
{
    mLines.push_back(text);
    if (select)
        mSelectedIndex = static_cast<int32_t>(mLines.size()) - 1;
    UpdateRange();
}

int32_t EditorItemList::FindLine(const std::wstring& text) const
{
    auto found = std::find(mLines.begin(), mLines.end(), text);
    return found == mLines.end() ? -1 : static_cast<int32_t>(found - mLines.begin());
}

void EditorItemList::RemoveAll()
{
    mLines.clear();
    mSelectedIndex = -1;
    UpdateRange();
}

void EditorItemList::SetSelected(int32_t index)
{
    // An out-of-range index clears the selection rather than keeping a stale one.
    mSelectedIndex = index >= 0 && index < static_cast<int32_t>(mLines.size()) ? index : -1;
    Invalidate();
}

int32_t EditorItemList::GetTopLine() const
{
    return static_cast<int32_t>(mScrollBar->mValue);
}

void EditorItemList::ScrollSelectionIntoView()
{
    const double page = mScrollBar->mPageSize;
    // Does nothing without a selection, or when the page is at least the scroll maximum.
    if (mSelectedIndex < 0 || page >= mScrollBar->mMaximum)
        return;
    const double s = mSelectedIndex;
    const double v = mScrollBar->mValue;
    if (s < v)
        mScrollBar->ChangePosition(s);
    else if (page + v < s + 1)
        mScrollBar->ChangePosition(s + 1 - page);
}

void EditorItemList::Place(int32_t x, int32_t y, int32_t width)
{
    PropertyBase::Place(x, y, width);
    mScrollBar->PlaceInside(width - kScrollBarWidth, 0, kScrollBarWidth, mHeight);
}

void EditorItemList::Draw(Graphics& graphics)
{
    graphics.mColor = kItemListBackground;
    graphics.FillRectangle(0, 0, mWidth - kScrollBarWidth, mHeight);
    Font* font = PanelFont();
    graphics.mFont = font;
    const int32_t lineHeight = LineHeight();
    const int32_t top = GetTopLine();
    // Stops at the page end or at the last line, whichever comes first.
    for (int32_t i = 0; i < mVisibleLines && top + i < static_cast<int32_t>(mLines.size()); ++i) {
        const int32_t y = i * lineHeight;
        const bool selected = top + i == mSelectedIndex;
        if (selected) {
            graphics.mColor = kItemListSelection;
            graphics.FillRectangle(0, y, mWidth - kScrollBarWidth, lineHeight);
        }
        graphics.mColor = selected ? kItemListSelectedText : kPropertyTextColour;
        graphics.DrawText(mLines[top + i], 4, y + (font ? font->Ascent() : 0));
    }
}

void EditorItemList::OnMouseButtonDown(int32_t, int32_t y, int32_t, int32_t)
{
    // With a top line of 3, y of 40 and a line height of 16, the index is 3 + 2 = 5.
    const int32_t index = GetTopLine() + y / LineHeight();
    if (index < 0 || index >= static_cast<int32_t>(mLines.size()))
        return;
    SetSelected(index);
    mOnLineClicked(index);
}

void EditorItemList::OnMouseWheel(int32_t delta)
{
    // Moves exactly one line per event whatever the delta's size; a positive delta scrolls toward
    // the top.
    mScrollBar->ChangePosition(mScrollBar->mValue - (delta > 0 ? 1 : -1));
}

void EditorItemList::OnScrollChanged(int32_t, double)
{
    Invalidate();
}

} // namespace Pavo
