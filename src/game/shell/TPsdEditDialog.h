// The small modal name dialog of the profile screen and the developer save states: a message,
// an optional one-line name field and OK with or without Cancel, laid out from "data/gui/dialog/".
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"

#include <memory>
#include <string>

namespace Pavo {

class GuiLayout;
class TGameButton;

class TPsdEditDialog : public Dialog, public EditListener
{
public:
    static const char* const kFolder; // "data/gui/dialog/"
    static constexpr int32_t kOkButton = 1000;
    static constexpr int32_t kCancelButton = 1001;

    // The name field: transparent box, highlight-coloured text.
    class TPsdEdit : public EditWidget
    {
    public:
        explicit TPsdEdit(EditListener* listener);
    };

    std::unique_ptr<GuiLayout> mLayout;
    std::wstring mText;
    Rect mTextRect;
    // Children of the dialog; the cancel button is null without cancel.
    TGameButton* mOkButton = nullptr;
    TGameButton* mCancelButton = nullptr;
    TPsdEdit* mEditField = nullptr;
    // The caller's string, edited in place; null without a name field.
    std::wstring* mEditedText = nullptr;
    // Longest text the field takes; set before the dialog is opened.
    int32_t mMaxLength = 10;

    // Keys of the language section "Interface"; an empty cancel key with withCancel false. With a
    // name, the text's first "%s" shows it (whom a question is about). A destructive question
    // (a deletion) gives its OK the look of the cancelling button and its cancel the OK's: the
    // button that destroys is the red one, the one that keeps the green one.
    TPsdEditDialog(const std::string& okKey, const std::string& cancelKey, const std::string& textKey,
                   std::wstring* editedText, bool withCancel, const std::wstring* name = nullptr,
                   bool destructive = false);
    ~TPsdEditDialog() override;

    void OnAttachedToManager(WidgetManager* manager) override;
    // The name field, or the dialog itself without one, takes the keyboard focus.
    void TakeFocus();
    void Draw(Graphics& graphics) override;
    void OnKeyDown(int32_t key) override;

    bool AcceptsText(int32_t id, const std::wstring& text) override;
    bool AcceptsKey(int32_t id, int32_t key) override;
    using Dialog::OnButtonPressed;
    using Dialog::OnButtonReleased;
    void OnButtonPressed(int32_t id, int32_t mouseButton) override;
    void OnButtonReleased(int32_t id, int32_t mouseButton) override;
};

// Opens the dialog through the application, runs the main loop until a button closes it and
// returns the button's id (kOkButton, kCancelButton); maxLength applies to the name field.
int32_t ShowNameDialog(const std::string& okKey, const std::string& cancelKey, const std::string& textKey,
                       std::wstring* editedText, bool withCancel, int32_t maxLength = 10,
                       const std::wstring* name = nullptr, bool destructive = false);

} // namespace Pavo
