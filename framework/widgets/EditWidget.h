// A single-line text field: a cursor and an anchor selection, horizontal scrolling, a blinking
// caret, the clipboard, one level of undo (an exchange, so a second undo redoes), a password mask,
// a character limit and pixel-width limits. The listener is asked before every change and a refused
// text is put back as it was.
#pragma once

#include "framework/widgets/Widget.h"

#include <string>
#include <utility>
#include <vector>

namespace Pavo {

class EditListener;
class Font;

// Rows of the field's colour table.
enum EditColor : int32_t
{
    EDIT_COLOR_BACKGROUND = 0,
    EDIT_COLOR_FRAME = 1,
    EDIT_COLOR_TEXT = 2,
    EDIT_COLOR_SELECTION = 3,
    EDIT_COLOR_SELECTED_TEXT = 4,
};

// Keys and characters the field reacts to.
constexpr int32_t KEY_BACKSPACE = 8;
constexpr int32_t KEY_RETURN = 13;
constexpr int32_t KEY_MENU = 18;
constexpr int32_t KEY_END = 35;
constexpr int32_t KEY_HOME = 36;
constexpr int32_t KEY_LEFT = 37;
constexpr int32_t KEY_RIGHT = 39;
constexpr int32_t KEY_DELETE = 46;
constexpr char16_t CHAR_COPY = 3;
constexpr char16_t CHAR_PASTE = 22;
constexpr char16_t CHAR_CUT = 24;
constexpr char16_t CHAR_UNDO = 26;

class EditWidget : public Widget
{
public:
    // Passed to every listener call.
    int32_t mId = 0;
    std::wstring mText;
    // The password-masked text, rebuilt when its length differs from the text's.
    std::wstring mMaskedTextCache;
    // Owned; a default is made on the first draw.
    Font* mFont = nullptr;
    // Owned fonts with their width limits (-1: the field's).
    std::vector<std::pair<Font*, int32_t>> mExtraFonts;
    // May be null.
    EditListener* mListener;
    bool mCaretShown = false;
    bool mShowSelectionUnfocused = false;
    // A double click selects its word when the button is released.
    bool mWordSelectPending = false;
    int32_t mCursor = 0;
    // -1: no selection.
    int32_t mAnchor = -1;
    int32_t mBlinkCounter = 0;
    int32_t mBlinkPeriod = 40;
    int32_t mFirstVisible = 0;
    // -1: none.
    int32_t mCharLimit = -1;
    // Pixels; -1: none.
    int32_t mWidthLimit = -1;
    // 0: none.
    char16_t mPasswordChar = 0;
    std::wstring mUndoText;
    int32_t mUndoCursor = 0;
    int32_t mUndoAnchor = -1;
    // Where the last typed or deleted character was, so a run of either is one undo step.
    int32_t mEditRunPosition = 0;

    explicit EditWidget(EditListener* listener);
    ~EditWidget() override;

    virtual void HandleEditKey(int32_t key, char16_t character);
    virtual void SelectWordAtCursor();
    // Clones both; the old font and every extra font are deleted. extraFont may be null.
    virtual void ChangeFont(Font* font, Font* extraFont);
    // Only when the listener accepts the text.
    virtual void ReplaceText(const std::wstring& text, bool fromStart);
    virtual bool IsWordCharacter(char16_t character);
    virtual int32_t PositionAt(int32_t x, int32_t y);
    virtual void ScrollToCursor(bool fast);

    // A clone of the font, limited to widthLimit pixels (-1: the field's limit).
    void AddExtraFont(Font* font, int32_t widthLimit = -1);
    const std::wstring& MaskedText();
    void EnforceMaxWidth();
    // Moves the Tablet PC caret to the field's screen position, kept 10 pixels inside the window.
    void UpdateCaretPosition();

    void Invalidate() override;
    void Update() override;
    void Draw(Graphics& graphics) override;
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool TakesFocusOnClick() const override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnChar(char16_t character) override;
    void OnKeyDown(int32_t key) override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseDrag(int32_t x, int32_t y) override;

private:
    // The field's font, the default one made when there is none yet.
    Font* FontOrDefault();
    bool KeyHeld(int32_t key) const;
    bool HasSelection() const { return mAnchor >= 0 && mAnchor != mCursor; }
    // Removes the selection; the cursor goes to its start.
    void DeleteSelection();
    // Every index back inside 0 ... text length.
    void ClampIndices();
    void RestartBlink();
};

} // namespace Pavo
