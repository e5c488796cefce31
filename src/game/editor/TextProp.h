// A read-only row of word-wrapped text; it does not take the mouse.
#pragma once

#include "src/game/editor/PropertyBase.h"

#include <string>

namespace Pavo {

class TextProp : public PropertyBase
{
public:
    std::wstring mText;
    Color mColour = kPropertyTextColour;
    // -1 left, 0 centred, 1 right.
    int32_t mJustification = -1;
    Font* mFont;

    explicit TextProp(const std::wstring& text);

    // Lays the row out again and reports a height change.
    void SetText(const std::wstring& text);
    // The widest line of the text wrapped at `width` (the row's own when 0).
    int32_t MeasureWidth(int32_t width);

    void UpdateHeight() override;
    void Draw(Graphics& graphics) override;
};

} // namespace Pavo
