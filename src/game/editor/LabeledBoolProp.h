// A labelled check box: a click anywhere on the row toggles the box, and the row shows the hand
// cursor.
#pragma once

#include "src/game/editor/LabeledProp.h"

namespace Pavo {

class BoolProp;

class LabeledBoolProp : public LabeledProp
{
public:
    // Also the value row.
    BoolProp* mBoolRow = nullptr;

    LabeledBoolProp(const std::wstring& label, bool* value);

    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
};

} // namespace Pavo
