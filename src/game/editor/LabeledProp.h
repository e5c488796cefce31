// A label column beside a value column. Without a fixed label the label column shrinks to the
// widest line of its text.
#pragma once

#include "src/game/editor/PropertyBase.h"

#include <string>

namespace Pavo {

class TextProp;

class LabeledProp : public PropertyBase
{
public:
    // Child rows.
    TextProp* mLabel = nullptr;
    PropertyBase* mValue = nullptr;
    // Share of the inner width for the label when no fixed width is set; 0 means one half.
    float mLabelFraction = 0;
    // The label column's width, or with `mValueFixed` the value column's.
    int32_t mFixedWidth = 0;
    int32_t mLabelWidth = 0;
    bool mFixedLabel;
    bool mValueFixed = false;

    LabeledProp(const std::wstring& label, PropertyBase* value, bool fixedLabel);

    void LayoutChildren(PropertyBase* from) override;
    void Place(int32_t x, int32_t y, int32_t width) override;
    void UpdateHeight() override;
};

} // namespace Pavo
