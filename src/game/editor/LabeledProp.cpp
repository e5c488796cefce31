/*
 * Lays out a label row beside a value row. Place settles the label column width before the base
 * placement. LayoutChildren sets both rows side by side, recomputes the height and then centres
 * each row vertically.
 */
#include "src/game/editor/LabeledProp.h"

#include "src/game/editor/TextProp.h"

#include <algorithm>

namespace Pavo {

LabeledProp::LabeledProp(const std::wstring& label, PropertyBase* value, bool fixedLabel) : mFixedLabel(fixedLabel)
{
    mSpacing = 6;
    mRowInsetLeft = mRowInsetTop = mRowInsetRight = mRowInsetBottom = 0;
    mLabel = new TextProp(label);
    AddProperty(mLabel);
    if (value) {
        mValue = value;
        AddProperty(value);
    }
}

void LabeledProp::Place(int32_t x, int32_t y, int32_t width)
{
    const int32_t inner = width - mRowInsetRight - mRowInsetLeft;
    int32_t e;
    // Takes an inner width of 200 and a spacing of 6. A fixed width of 20 with mValueFixed gives a
    // 174-pixel label; a fixed width of 20 alone gives 20; a fraction of 0.3 gives 60; otherwise
    // the label gets 100.
    if (mValueFixed)
        e = inner - mFixedWidth - mSpacing;
    else if (mFixedWidth != 0)
        e = mFixedWidth;
    else if (mLabelFraction != 0)
        e = static_cast<int32_t>(inner * mLabelFraction);
    else
        e = static_cast<int32_t>(inner * 0.5f);
    if (!mFixedLabel)
        e = mLabel->MeasureWidth(e);
    mLabelWidth = e;
    PropertyBase::Place(x, y, width);
}

void LabeledProp::LayoutChildren(PropertyBase*)
{
    mLabel->Place(mRowInsetLeft, mRowInsetTop, mLabelWidth);
    if (mValue)
        mValue->Place(mLabel->mX + mLabel->mWidth + mSpacing, mRowInsetTop,
                      mWidth - mRowInsetRight - mLabel->mWidth - mSpacing - mRowInsetLeft);
    UpdateHeight();
    for (PropertyBase* row : {static_cast<PropertyBase*>(mLabel), mValue}) {
        if (!row)
            continue;
        // Centres the row in the full height, shifted by the difference between the top and bottom
        // insets.
        const int32_t y = (mHeight - row->mHeight) / 2 + (mRowInsetTop - mRowInsetBottom);
        row->SetBounds(row->mX, y, row->mWidth, row->mHeight);
    }
}

void LabeledProp::UpdateHeight()
{
    const int32_t valueHeight = mValue ? mValue->mHeight : 0;
    mHeight = mRowInsetTop + mRowInsetBottom + std::max(mLabel->mHeight, valueHeight);
}

} // namespace Pavo
