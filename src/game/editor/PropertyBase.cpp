/*
 * Stacks child rows from top to bottom. Place fixes this row's position and width; LayoutChildren
 * then places each row below the previous visible one, and UpdateHeight takes the bottom of the
 * last visible row. HeightGuard compares heights on entry and exit of AddProperty and
 * OnPropertyChanged and calls NotifyChanged. The listener, which is the parent unless one was
 * given, then lays out again from the changed row.
 */
#include "src/game/editor/PropertyBase.h"

#include "framework/resources/ResourceManager.h"

#include <algorithm>

namespace Pavo {

const Color kPropertyTextColour(0, 0, 0, 255);
const Color kPropertyHeaderColour(0x88, 0x88, 0x88, 255);

PropertyBase::PropertyBase(PropertyListener* listener) : mListener(listener) {}

PropertyBase::~PropertyBase()
{
    for (PropertyBase* row : mRows) {
        // The row is removed from the widget tree only while this row is still its parent.
        if (row->mParent == this)
            RemoveChild(row);
        delete row;
    }
    mRows.clear();
}

Font* PropertyBase::PanelFont()
{
    return FONT_DEFAULT;
}

void PropertyBase::AttachTo(PropertyBase* parent)
{
    // A row added to a parent that is already placed gets its position from the parent's layout. A
    // row that is already placed is left where it is.
    if (parent->mPlaced && !mPlaced)
        parent->LayoutChildren(this);
    if (!mListener)
        mListener = parent;
}

void PropertyBase::AddProperty(PropertyBase* row)
{
    HeightGuard guard(this);
    if (mPlaced) {
        // The new row is positioned below the current last row before it is appended.
        PlaceChild(mRows.empty() ? nullptr : mRows.back(), row);
        mRows.push_back(row);
        UpdateHeight();
    } else {
        mRows.push_back(row);
    }
    row->AttachTo(this);
    AddChild(row);
}

void PropertyBase::PlaceChild(PropertyBase* previous, PropertyBase* row)
{
    int32_t y = mRowInsetTop;
    // A hidden row takes no room. If the previous row sits at y 40 with height 20, the next row
    // goes to 40 + 20 + 15 = 75 when the previous row is visible, and to 40 when it is hidden.
    if (previous)
        y = previous->mVisible ? previous->mY + previous->mHeight + mSpacing : previous->mY;
    int32_t left = mRowInsetLeft;
    int32_t right = mRowInsetRight;
    row->GetInsets(left, right);
    // With a width of 300 and the default insets, the row gets x 10 and width 280.
    row->Place(left, y, mWidth - right - left);
}

void PropertyBase::LayoutChildren(PropertyBase* from)
{
    if (!mRows.empty()) {
        auto start = mRows.begin();
        if (from)
            start = std::find(mRows.begin(), mRows.end(), from);
        // When `from` is not one of the rows, no row is placed and only the height is updated.
        if (start != mRows.end()) {
            PropertyBase* previous = start == mRows.begin() ? nullptr : *(start - 1);
            for (auto it = start; it != mRows.end(); ++it) {
                PlaceChild(previous, *it);
                previous = *it;
            }
        }
    }
    UpdateHeight();
}

void PropertyBase::Place(int32_t x, int32_t y, int32_t width)
{
    // The height starts at zero and is set by UpdateHeight at the end of LayoutChildren.
    SetBounds(x, y, width, 0);
    mPlaced = true;
    LayoutChildren(nullptr);
}

void PropertyBase::UpdateHeight()
{
    // A row with no visible children gets top inset plus bottom inset, which is 20 by default.
    int32_t height = mRowInsetTop + mRowInsetBottom;
    for (auto it = mRows.rbegin(); it != mRows.rend(); ++it) {
        if ((*it)->mVisible) {
            height = mRowInsetBottom + (*it)->mY + (*it)->mHeight;
            break;
        }
    }
    mHeight = height;
}

void PropertyBase::GetInsets(int32_t&, int32_t&) {}

void PropertyBase::SetVisible(bool visible)
{
    // Setting the same visibility again reports nothing.
    if (visible == mVisible)
        return;
    Widget::SetVisible(visible);
    NotifyChanged();
}

void PropertyBase::OnPropertyChanged(PropertyBase* changed)
{
    HeightGuard guard(this);
    LayoutChildren(changed);
}

void PropertyBase::NotifyChanged()
{
    if (mPlaced && mListener)
        mListener->OnPropertyChanged(this);
}

} // namespace Pavo
