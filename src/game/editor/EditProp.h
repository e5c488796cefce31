// A row holding one edit field, 20 pixels high, with character-class switches that decide what the
// field accepts. Enter hands the text to ApplyText.
#pragma once

#include "framework/widgets/EditListener.h"
#include "src/game/editor/PropertyBase.h"

#include <string>

namespace Pavo {

class EditWidget;

class EditProp : public PropertyBase, public EditListener
{
public:
    // An owned widget child, not a row.
    EditWidget* mEdit = nullptr;
    bool mAllowAny = true;
    bool mAllowDigits = true;
    bool mAllowHexLetters = false;
    bool mAllowMinus = false;
    bool mAllowDot = false;
    bool mAllowLetters = false;

    EditProp();
    ~EditProp() override;

    // The user pressed Enter.
    virtual void ApplyText(const std::wstring& text);
    // A new text was accepted.
    virtual void OnTextChanging(const std::wstring& text);

    void Place(int32_t x, int32_t y, int32_t width) override;

    void OnEditEnter(int32_t id, const std::wstring& text) override;
    bool AcceptsKey(int32_t id, int32_t key) override;
    bool AcceptsCharacter(int32_t id, char16_t character) override;
    bool AcceptsText(int32_t id, const std::wstring& text) override;
};

} // namespace Pavo
