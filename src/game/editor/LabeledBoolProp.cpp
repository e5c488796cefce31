/*
 * A labelled check box whose value row is a BoolProp fixed at 20 pixels wide. A mouse-down
 * anywhere on the row is passed to the check box.
 */
#include "src/game/editor/LabeledBoolProp.h"

#include "framework/widgets/Checkbox.h"
#include "src/game/editor/BoolProp.h"
#include "src/game/editor/TextProp.h"

namespace Pavo {

LabeledBoolProp::LabeledBoolProp(const std::wstring& label, bool* value) : LabeledProp(label, nullptr, false)
{
    mBoolRow = new BoolProp(value);
    mValue = mBoolRow;
    mValueFixed = true;
    mFixedLabel = true;
    mFixedWidth = 20;
    AddProperty(mBoolRow);
    // The label ignores the mouse, so clicks on it are not taken by the label row.
    mLabel->mMouseVisible = false;
    mLinkCursorOnHover = true;
}

void LabeledBoolProp::OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count)
{
    mBoolRow->mCheckbox->OnMouseButtonDown(x, y, button, count);
}

} // namespace Pavo
