/*
 * Binds a check box to a bool through ValEditorBase. The box shows the cached value, and a toggle
 * writes the new state back with SetValue.
 */
#include "src/game/editor/BoolProp.h"

#include "framework/widgets/Checkbox.h"

namespace Pavo {

BoolProp::BoolProp(bool* value) : ValEditorBase<bool, PropertyBase>(value)
{
    mRowInsetLeft = 0;
    mRowInsetTop = 20;
    mRowInsetRight = 0;
    mRowInsetBottom = 0;
    mCheckbox = new Checkbox(this);
    mCheckbox->mId = 0;
    mCheckbox->SetChecked(mCached, false);
    AddChild(mCheckbox);
}

BoolProp::~BoolProp()
{
    RemoveChild(mCheckbox);
    delete mCheckbox;
}

void BoolProp::ShowValue()
{
    mCheckbox->SetChecked(mCached, false);
}

void BoolProp::Place(int32_t x, int32_t y, int32_t width)
{
    PropertyBase::Place(x, y, width);
    // With right alignment the 20-pixel box sits against the right inset. For a width of 200 and
    // an inset of 0, x is 180.
    mCheckbox->SetBounds(mAlignRight ? width - mRowInsetRight - 20 : mRowInsetLeft, 0, 20, 20);
}

void BoolProp::OnCheckboxChanged(int32_t, bool checked)
{
    SetValue(checked);
}

} // namespace Pavo
