// The framework's message box: a box with a heading, a word-wrapped body, a bottom line and up to
// two buttons that live beside it in the manager, just in front of it. It can be dragged by the
// mouse, can be modal, and reports its buttons to a DialogListener (the application by default).
// The application opens and closes dialogs by id.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Widget.h"

#include <climits>
#include <cstdint>
#include <string>

namespace Pavo {

class DialogButton;
class DialogListener;
class Font;

// Button modes of a dialog.
enum DialogButtons : int32_t
{
    DIALOG_BUTTONS_YES_NO = 1,
    DIALOG_BUTTONS_OK_CANCEL = 2,
    DIALOG_BUTTONS_FOOTER = 3,
};

// Colour-table indices of a dialog.
enum DialogColor : int32_t
{
    DIALOG_COLOR_HEADER = 0,
    DIALOG_COLOR_LINES = 1,
    DIALOG_COLOR_FOOTER = 2,
    DIALOG_COLOR_BUTTON_LABEL = 3,
    DIALOG_COLOR_BUTTON_LABEL_HILITE = 4,
    DIALOG_COLOR_BOX = 5,
    DIALOG_COLOR_BOX_OUTLINE = 6,
};

class Dialog : public Widget, public ButtonListener
{
public:
    static constexpr int32_t ID_YES = 1000;
    static constexpr int32_t ID_NO = 1001;
    static constexpr int32_t ID_OK = 1000;
    static constexpr int32_t ID_CANCEL = 1001;
    static constexpr int32_t NO_RESULT = INT32_MAX;

    // May be null: the buttons then report nowhere.
    DialogListener* mDialogListener;
    // Drawn as a grid with mBoxBorders; without it the box is drawn with rectangles.
    Image* mBoxImage = nullptr;
    // Owned.
    DialogButton* mFirstButton = nullptr;
    DialogButton* mSecondButton = nullptr;
    std::wstring mHeader;
    std::wstring mFooter;
    std::wstring mLines;
    int32_t mButtonMode;
    // Owned; made on first need.
    Font* mHeaderFont = nullptr;
    Font* mBodyFont = nullptr;
    int32_t mLinesJustify = 0;
    // Added to the body font's line advance.
    int32_t mLineSpacingOffset = 0;
    int32_t mButtonHeight = 24;
    // The drawn box lies this far inside the widget.
    int32_t mFrameLeft = 0;
    int32_t mFrameTop = 0;
    int32_t mFrameRight = 0;
    int32_t mFrameBottom = 0;
    // Margins inside the box.
    int32_t mContentLeft = 24;
    int32_t mContentTop = 24;
    int32_t mContentRight = 24;
    int32_t mContentBottom = 24;
    int32_t mHeaderSpacing = 10;
    bool mDragging = false;
    // The grab point inside the dialog.
    int32_t mDragX = 0;
    int32_t mDragY = 0;
    int32_t mDialogId;
    bool mModal;
    // The id of the released button; NO_RESULT while there is none. The application turns -1 into
    // 0 when it closes the dialog.
    int32_t mResult = NO_RESULT;
    int32_t mButtonGap = 8;
    int32_t mButtonSideMargin = 0;
    // Left, top, right and bottom border sizes of the box image's grid.
    Rect mBoxBorders{0, 0, 0, 0};

    Dialog(int32_t id, bool modal, const std::wstring& header, const std::wstring& lines,
           const std::wstring& footer, int32_t buttonMode);
    ~Dialog() override;

    void OnAttachedToManager(WidgetManager* manager) override;
    void OnDetachedFromManager(WidgetManager* manager) override;
    void Draw(Graphics& graphics) override;
    void OnOrderChanged() override;
    // Colours 3 and 4 are also the buttons' caption colours 0 and 1.
    void SetColorAt(int32_t index, const Color& color) override;
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseDrag(int32_t x, int32_t y) override;

    void OnButtonPressed(int32_t id) override;
    void OnButtonReleased(int32_t id) override;
    using ButtonListener::OnButtonPressed;
    using ButtonListener::OnButtonReleased;

    virtual void SetButtonFont(Font* font);
    // Both keep a copy of the font given.
    virtual void SetHeaderFont(Font* font);
    virtual void SetBodyFont(Font* font);
    // The height the dialog needs at that width.
    virtual int32_t GetPreferredHeight(int32_t width);
    virtual bool IsModal() const;
    // Runs the application's loop until a button is released or the dialog leaves the manager,
    // then closes it when asked; returns the result. The dialog stays alive while the wait runs.
    virtual int32_t WaitForResult(bool close);
    // Told after every change of screen mode.
    virtual void OnScreenModeChanged(bool windowed);

    void EnsureFonts();

private:
    // The body text's line advance, and the width it is wrapped to.
    int32_t BodyLineSpacing() const;
    int32_t BodyWidth(int32_t width) const;
    void LayoutButtons();
};

} // namespace Pavo
