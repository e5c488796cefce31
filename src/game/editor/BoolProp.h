// A check box row bound to a bool; 20 pixels high.
#pragma once

#include "framework/widgets/CheckboxListener.h"
#include "src/game/editor/PropertyBase.h"
#include "src/game/editor/ValEditorBase.h"

namespace Pavo {

class Checkbox;

class BoolProp : public ValEditorBase<bool, PropertyBase>, public CheckboxListener
{
public:
    // An owned widget child, not a row.
    Checkbox* mCheckbox = nullptr;
    bool mAlignRight = true;

    explicit BoolProp(bool* value);
    ~BoolProp() override;

    void ShowValue() override;
    void Place(int32_t x, int32_t y, int32_t width) override;
    void OnCheckboxChanged(int32_t id, bool checked) override;
};

} // namespace Pavo
