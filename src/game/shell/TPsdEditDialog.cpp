#include "src/game/shell/TPsdEditDialog.h"

#include <algorithm>

#include "framework/app/PavoAppBase.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/TGameButton.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinInput.h"
#include "src/Lang.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/ShellColors.h"
#include "src/game/shell/ShellPopup.h"

namespace Pavo {

namespace {

constexpr int32_t kEnter = 13;
constexpr int32_t kLeftButton = 0;

std::wstring InterfaceText(const std::string& key)
{
    return key.empty() ? std::wstring() : (*Lang::Instance())("Interface", key);
}

TGameButton* MakeDialogButton(GuiLayout& layout, int32_t id, const std::string& normal, const std::string& hover,
                              ButtonListener* listener, const std::string& key)
{
    TGameButton* button = layout.CreateButton(id, normal, hover, listener, InterfaceText(key));
    button->SetLabelFont(FONT_BUTTON);
    button->SetColorAt(BUTTON_COLOR_LABEL, ShellTextColor);
    button->SetColorAt(BUTTON_COLOR_LABEL_HILITE, ShellTextColor);
    return button;
}

// The language text with its first "%s" replaced by the name; the text is data, so nothing else
// in it is read as a format.
std::wstring WithName(const std::wstring& text, const std::wstring& name)
{
    const size_t at = text.find(L"%s");
    return at == std::wstring::npos ? text : text.substr(0, at) + name + text.substr(at + 2);
}

} // namespace

const char* const TPsdEditDialog::kFolder = "data/gui/dialog/";

TPsdEditDialog::TPsdEdit::TPsdEdit(EditListener* listener) : EditWidget(listener)
{
    // The dialog's painted bar is the field's box.
    SetColorAt(EDIT_COLOR_BACKGROUND, Color(0, 0, 0, 0));
    SetColorAt(EDIT_COLOR_FRAME, Color(0, 0, 0, 0));
    SetColorAt(EDIT_COLOR_TEXT, ShellHighlightColor);
    SetColorAt(EDIT_COLOR_SELECTION, Color::Modulate(ShellHighlightColor, Color(255, 255, 255, 175)));
}

TPsdEditDialog::TPsdEditDialog(const std::string& okKey, const std::string& cancelKey, const std::string& textKey,
                               std::wstring* editedText, bool withCancel, const std::wstring* name, bool destructive)
    : Dialog(0, true, L"", L"", L"", 0), mLayout(std::make_unique<GuiLayout>(kFolder, true)), mEditedText(editedText)
{
    mLayout->SetLayersVisibleByPart("buttons/", false);
    const Rect back = mLayout->GetLayerRect("back", false);
    SetBoundsRect(back);
    mLayout->Offset(-back.mX, -back.mY);
    mTextRect = mLayout->GetLayerRect("dialog", true);
    mText = name ? WithName(InterfaceText(textKey), *name) : InterfaceText(textKey);

    const bool swap = destructive && withCancel;
    const char* okNormal = swap ? "buttons/close/close_in" : "buttons/ok/ok_in";
    const char* okHover = swap ? "buttons/close/close_ac" : "buttons/ok/ok_ac";
    const char* cancelNormal = swap ? "buttons/ok/ok_in" : "buttons/close/close_in";
    const char* cancelHover = swap ? "buttons/ok/ok_ac" : "buttons/close/close_ac";
    mOkButton = MakeDialogButton(*mLayout, kOkButton, okNormal, okHover, this, okKey);
    AddChild(mOkButton);
    auto* cancel = MakeDialogButton(*mLayout, kCancelButton, cancelNormal, cancelHover, this, cancelKey);
    if (withCancel) {
        mCancelButton = cancel;
        AddChild(mCancelButton);
    } else {
        // One button: it moves to the middle between the two places.
        mLayout->SetLayerVisible("right_button", false);
        const int32_t k = (mOkButton->mX - cancel->mX + cancel->mWidth - mOkButton->mWidth) / 2;
        mOkButton->MoveTo(mOkButton->mX - k, mOkButton->mY);
        if (GuiLayer* left = mLayout->FindLayer("left_button"))
            left->mX -= k;
        delete cancel;
    }

    if (mEditedText) {
        mEditField = new TPsdEdit(this);
        if (FONT_BUTTON)
            mEditField->ChangeFont(FONT_BUTTON, nullptr);
        const Rect place = mLayout->GetLayerRect("profile_name", true);
        // The field clips its text to its bounds, and a font's height is its size, which leaves the
        // tails of g, y and p below it: the field takes the whole painted box when that is taller,
        // the text centred in it.
        const int32_t lineHeight = FONT_BUTTON ? std::max(FONT_BUTTON->Height(), place.mHeight) : place.mHeight;
        mEditField->SetBounds(place.mX, place.mY, place.mWidth, lineHeight);
        mEditField->mText = *mEditedText;
        mEditField->mCursor = static_cast<int32_t>(mEditField->mText.size());
        // A name given to change (a rename) starts selected: what the player types replaces it.
        if (!mEditField->mText.empty())
            mEditField->mAnchor = 0;
        AddChild(mEditField);
        AcceptsText(0, mEditField->mText);
    } else {
        // A message alone: neither the name's bar nor its box shows.
        mLayout->SetLayerVisible("profile_bar", false);
        mLayout->SetLayerVisible("profile_name", false);
    }
}

TPsdEditDialog::~TPsdEditDialog()
{
    RemoveAllChildren(true, false);
}

void TPsdEditDialog::OnAttachedToManager(WidgetManager* manager)
{
    Dialog::OnAttachedToManager(manager);
    TakeFocus();
}

void TPsdEditDialog::TakeFocus()
{
    // Without a name field the dialog hears Enter and Escape itself.
    if (mManager)
        mManager->FocusWidget(mEditField ? static_cast<Widget*>(mEditField) : this);
}

void TPsdEditDialog::Draw(Graphics& graphics)
{
    mLayout->Draw(graphics);
    graphics.mColor = ShellHighlightColor;
    DrawLineInRect(graphics, FONT_HEAD, mText, mTextRect, 0);
}

void TPsdEditDialog::OnKeyDown(int32_t key)
{
    if (AcceptsKey(0, key))
        Dialog::OnKeyDown(key);
}

bool TPsdEditDialog::AcceptsText(int32_t, const std::wstring& text)
{
    if (text.find(L' ') != std::wstring::npos || static_cast<int64_t>(text.size()) > mMaxLength)
        return false;
    const bool any = !text.empty();
    mOkButton->SetDisabled(!any);
    mOkButton->SetVisible(any);
    mLayout->SetLayerVisible("left_button", any);
    if (mEditedText)
        *mEditedText = text;
    return true;
}

bool TPsdEditDialog::AcceptsKey(int32_t, int32_t key)
{
    if (key == kEnter) {
        if (mOkButton->mVisible)
            Dialog::OnButtonReleased(kOkButton);
        return false;
    }
    if (key == VK_ESCAPE) {
        if (mCancelButton)
            Dialog::OnButtonReleased(kCancelButton);
        return false;
    }
    return true;
}

void TPsdEditDialog::OnButtonPressed(int32_t id, int32_t mouseButton)
{
    if (mouseButton == kLeftButton)
        Dialog::OnButtonPressed(id);
}

void TPsdEditDialog::OnButtonReleased(int32_t id, int32_t mouseButton)
{
    if (mouseButton == kLeftButton)
        Dialog::OnButtonReleased(id);
}

int32_t ShowNameDialog(const std::string& okKey, const std::string& cancelKey, const std::string& textKey,
                       std::wstring* editedText, bool withCancel, int32_t maxLength, const std::wstring* name,
                       bool destructive)
{
    auto* dialog = new TPsdEditDialog(okKey, cancelKey, textKey, editedText, withCancel, name, destructive);
    dialog->mMaxLength = maxLength;
    // The check ran at construction with the default limit.
    if (dialog->mEditField)
        dialog->AcceptsText(0, dialog->mEditField->mText);
    gAppBase->OpenDialog(dialog->mDialogId, dialog);
    // The modal layer begins after the attach; the focus goes in again once it stands.
    dialog->TakeFocus();
    return dialog->WaitForResult(true);
}

} // namespace Pavo
