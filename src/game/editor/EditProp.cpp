/*
 * A row with one edit field that filters typed characters and whole texts by character-class
 * switches. Enter passes the text to ApplyText, and each accepted text goes to OnTextChanging.
 * Both are virtual and empty here.
 */
#include "src/game/editor/EditProp.h"

#include "framework/widgets/EditWidget.h"

#include <algorithm>

namespace Pavo {

EditProp::EditProp()
{
    mRowInsetLeft = 0;
    mRowInsetTop = 20;
    mRowInsetRight = 0;
    mRowInsetBottom = 0;
    mMouseVisible = false;
    mEdit = new EditWidget(this);
    mEdit->mId = 0;
    mEdit->ChangeFont(PanelFont(), nullptr);
    mEdit->mCaretShown = true;
    AddChild(mEdit);
}

EditProp::~EditProp()
{
    RemoveChild(mEdit);
    delete mEdit;
}

void EditProp::ApplyText(const std::wstring&) {}

void EditProp::OnTextChanging(const std::wstring&) {}

void EditProp::Place(int32_t x, int32_t y, int32_t width)
{
    PropertyBase::Place(x, y, width);
    mEdit->SetBounds(mRowInsetLeft, 0, width - mRowInsetRight - mRowInsetLeft, 20);
}

void EditProp::OnEditEnter(int32_t, const std::wstring& text)
{
    ApplyText(text);
}

bool EditProp::AcceptsKey(int32_t, int32_t)
{
    return true;
}

bool EditProp::AcceptsCharacter(int32_t, char16_t c)
{
    if (mAllowAny)
        return true;
    // The classes combine by OR. With digits and minus on, '7' and '-' pass but 'x' is refused.
    return (mAllowDigits && c >= u'0' && c <= u'9') ||
           (mAllowHexLetters && ((c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'))) ||
           (mAllowMinus && c == u'-') || (mAllowDot && c == u'.') ||
           (mAllowLetters && ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')));
}

bool EditProp::AcceptsText(int32_t, const std::wstring& text)
{
    if (!mAllowAny) {
        // A minus may only be the first character, because the search starts at index 1. So "-5"
        // passes and "5-" is refused.
        if (mAllowMinus && text.find(L'-', 1) != std::wstring::npos)
            return false;
        // "1.5" passes, while "1.5.2" is refused.
        if (mAllowDot && std::count(text.begin(), text.end(), L'.') > 1)
            return false;
    }
    OnTextChanging(text);
    return true;
}

} // namespace Pavo
