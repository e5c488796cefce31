/*
 * Keeps a single-line field's text, cursor and optional anchor. Every keyboard edit passes through
 * HandleEditKey, which snapshots the state, applies the key, re-imposes the character and
 * pixel-width limits, clamps and scrolls. It then restores the snapshot if the listener refuses
 * the result, or else records the old state as the undo step. Mouse handlers place cursor and
 * anchor through PositionAt, and Draw paints the text twice, the second pass clipped to the
 * selection or caret band. With a password character every index refers to the masked text, which
 * has the text's length.
 */
#include "framework/widgets/EditWidget.h"

#include "framework/base/AnsiText.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinGdiText.h"
#include "platform/win32/WinWindow.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace Pavo {

namespace {

const int32_t kColours[][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {255, 255, 255}};
// Text inset from the left edge; the field also keeps this much free at the right.
constexpr int32_t kTextInset = 4;
constexpr int32_t kScrollMargin = 8;
// The Tablet PC caret keeps this far from the window's edges.
constexpr int32_t kCaretEdge = 10;

// Pixel width of the first end characters; end is clamped to the text, so -1 measures nothing and
// an end past the text measures all of it.
int32_t Width(Font* font, const std::wstring& text, int32_t end)
{
    end = std::clamp(end, 0, static_cast<int32_t>(text.size()));
    return font->WideTextWidth(text.substr(0, static_cast<size_t>(end)), 1.0f, 1.0f, 0);
}

} // namespace

EditWidget::EditWidget(EditListener* listener) : mListener(listener)
{
    SetColorTableRGB(kColours, 5);
}

EditWidget::~EditWidget()
{
    delete mFont;
    for (auto& extra : mExtraFonts)
        delete extra.first;
}

void EditWidget::ChangeFont(Font* font, Font* extraFont)
{
    delete mFont;
    mFont = font ? font->Clone() : nullptr;
    for (auto& extra : mExtraFonts)
        delete extra.first;
    mExtraFonts.clear();
    if (extraFont)
        AddExtraFont(extraFont, -1);
}

Font* EditWidget::FontOrDefault()
{
    if (!mFont)
        mFont = new SysFont("Arial Unicode MS", 10, ANSI_CHARSET);
    return mFont;
}

void EditWidget::AddExtraFont(Font* font, int32_t widthLimit)
{
    if (font)
        mExtraFonts.emplace_back(font->Clone(), widthLimit);
}

const std::wstring& EditWidget::MaskedText()
{
    if (mPasswordChar == 0)
        return mText;
    // Rebuilt for a new length, and for a new mask character too.
    if (mMaskedTextCache.size() != mText.size() ||
        (!mMaskedTextCache.empty() && mMaskedTextCache[0] != static_cast<wchar_t>(mPasswordChar)))
        mMaskedTextCache.assign(mText.size(), static_cast<wchar_t>(mPasswordChar));
    return mMaskedTextCache;
}

void EditWidget::ReplaceText(const std::wstring& text, bool fromStart)
{
    // A refused text changes nothing, not even the cursor; the undo state is never touched here.
    if (mListener && !mListener->AcceptsText(mId, text))
        return;
    mText = text;
    mCursor = static_cast<int32_t>(mText.size());
    mAnchor = -1;
    ClampIndices();
    // fromStart shows the beginning although the cursor sits at the end; otherwise the view
    // scrolls in steps of ten characters until the end is visible.
    if (fromStart)
        mFirstVisible = 0;
    else
        ScrollToCursor(true);
    Invalidate();
}

bool EditWidget::IsWordCharacter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') ||
           (c >= u'\u0410' && c <= u'\u044F') || c == u'_';
}

void EditWidget::SelectWordAtCursor()
{
    // Works on the masked text, so in a password field words consist of mask characters.
    const std::wstring& text = MaskedText();
    const int32_t length = static_cast<int32_t>(text.size());
    if (mCursor < 0 || mCursor > length)
        return;
    // For "ab cd" with the cursor at 1, start walks back to 0 and the cursor stops before the
    // space at 2, selecting "ab".
    int32_t start = mCursor;
    while (start > 0 && IsWordCharacter(text[static_cast<size_t>(start - 1)]))
        --start;
    mAnchor = start;
    while (mCursor + 1 < length && IsWordCharacter(text[static_cast<size_t>(mCursor + 1)]))
        ++mCursor;
    mCursor = std::min(mCursor + 1, length);
}

int32_t EditWidget::PositionAt(int32_t x, int32_t)
{
    if (!mFont)
        return 0;
    const std::wstring& text = MaskedText();
    const std::wstring visible = text.substr(std::min(static_cast<size_t>(mFirstVisible), text.size()));
    int32_t result = 0;
    for (int32_t i = 0; i < static_cast<int32_t>(visible.size()); ++i) {
        const int32_t w1 = Width(mFont, visible, i);
        const int32_t w2 = Width(mFont, visible, i + 1);
        // A boundary counts as passed once x is 5 pixels past the middle of the character before
        // it: with 10-pixel characters, x = 12 passes the first threshold of 10 but not the second
        // of 20, giving mFirstVisible + 1.
        if (x >= (w1 + w2) / 2 + 5)
            result = mFirstVisible + i + 1;
    }
    return result;
}

void EditWidget::ScrollToCursor(bool fast)
{
    // Fast scrolling moves ten characters at a time and may overshoot, leaving the cursor further
    // inside the view.
    const int32_t step = fast ? 10 : 1;
    while (mCursor < mFirstVisible && mFirstVisible > 0) {
        mFirstVisible = std::max(0, mFirstVisible - step);
        Invalidate();
    }
    if (!mFont)
        return;
    const std::wstring& text = MaskedText();
    const int32_t last = std::max(0, static_cast<int32_t>(text.size()) - 1);
    // Scrolls right while the cursor's distance from the first visible character reaches the field
    // width less kScrollMargin; a field no wider than the margin never scrolls right.
    while (mWidth > kScrollMargin &&
           Width(mFont, text, mCursor) - Width(mFont, text, mFirstVisible) >= mWidth - kScrollMargin) {
        const int32_t next = std::min(mFirstVisible + step, last);
        // A character as wide as the field would keep the condition true for ever.
        if (next <= mFirstVisible)
            break;
        mFirstVisible = next;
        Invalidate();
    }
}

void EditWidget::EnforceMaxWidth()
{
    // Drops characters from the end until the text fits the limit in that font; HandleEditKey
    // clamps the cursor afterwards.
    auto trim = [this](Font* font, int32_t limit) {
        while (!mText.empty() && Width(font, mText, static_cast<int32_t>(mText.size())) > limit)
            mText.pop_back();
    };
    // With no extra fonts the field's own font is measured; once extras exist only they are
    // measured, each against its own limit or, when that is not positive, the field's.
    if (mExtraFonts.empty()) {
        if (mWidthLimit > 0)
            trim(FontOrDefault(), mWidthLimit);
        return;
    }
    for (auto& [font, ownLimit] : mExtraFonts) {
        const int32_t limit = ownLimit > 0 ? ownLimit : mWidthLimit;
        if (limit > 0)
            trim(font, limit);
    }
}

bool EditWidget::KeyHeld(int32_t key) const
{
    // Falls back to the host's manager when the field is not attached; with no manager no key
    // counts as held.
    WidgetManager* manager = mManager ? mManager : GetWidgetHost()->GetWidgetManager();
    return manager && manager->mKeysDown[key];
}

void EditWidget::DeleteSelection()
{
    // Needs an anchor, so every caller checks HasSelection first: anchor 2 and cursor 5 remove
    // characters 2 to 4 and leave the cursor at 2.
    const int32_t start = std::min(mCursor, mAnchor);
    const int32_t end = std::max(mCursor, mAnchor);
    mText.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    mCursor = start;
    mAnchor = -1;
}

void EditWidget::ClampIndices()
{
    const int32_t length = static_cast<int32_t>(mText.size());
    mCursor = std::clamp(mCursor, 0, length);
    if (mAnchor >= 0)
        mAnchor = std::min(mAnchor, length);
    else
        mAnchor = -1;
    mFirstVisible = std::clamp(mFirstVisible, 0, length);
    const int32_t undoLength = static_cast<int32_t>(mUndoText.size());
    mUndoCursor = std::clamp(mUndoCursor, 0, undoLength);
    mUndoAnchor = mUndoAnchor >= 0 ? std::min(mUndoAnchor, undoLength) : -1;
}

void EditWidget::RestartBlink()
{
    mBlinkCounter = 0;
    mCaretShown = true;
}

void EditWidget::HandleEditKey(int32_t key, char16_t character)
{
    if (key == KEY_SHIFT || key == KEY_CONTROL)
        return;
    // The owner may have set the text or an index directly.
    ClampIndices();
    const bool shift = KeyHeld(KEY_SHIFT);
    const bool ctrl = KeyHeld(KEY_CONTROL);
    const bool alt = KeyHeld(KEY_MENU);
    const std::wstring oldText = mText;
    const int32_t oldCursor = mCursor;
    const int32_t oldAnchor = mAnchor;
    const std::wstring oldUndoText = mUndoText;
    const int32_t oldUndoCursor = mUndoCursor;
    const int32_t oldUndoAnchor = mUndoAnchor;
    // Shift stretches the selection only with the keys that move the cursor: with a character it
    // is just how a capital letter is typed, and with Backspace or Delete it edits as without.
    const bool stretch = shift && (key == KEY_LEFT || key == KEY_RIGHT || key == KEY_HOME || key == KEY_END);
    if (stretch && mAnchor < 0)
        mAnchor = mCursor;
    bool dropSelection = !stretch;
    // change marks an edit that starts a new undo step; edits continuing a run leave it false, so
    // the undo keeps the text from before the run.
    bool change = false;
    WidgetHost* host = GetWidgetHost();
    const int32_t length = static_cast<int32_t>(mText.size());

    if (character == CHAR_COPY || character == CHAR_CUT) {
        if (HasSelection()) {
            const int32_t start = std::min(mCursor, mAnchor);
            // Copies from the masked text, so a password field puts mask characters on the
            // clipboard.
            const std::wstring part =
                MaskedText().substr(static_cast<size_t>(start), static_cast<size_t>(std::abs(mCursor - mAnchor)));
            host->PutClipboardText(WideToAnsiText(part));
            if (character == CHAR_CUT) {
                DeleteSelection();
                change = true;
            } else {
                dropSelection = false;
            }
        }
    } else if (character == CHAR_PASTE) {
        const std::string clip = host->GetClipboardText();
        std::wstring pasted = AnsiToWideText(clip);
        // Only the first line is pasted: everything from the first CR or LF is dropped.
        pasted = pasted.substr(0, pasted.find_first_of(L"\r\n"));
        bool first = true;
        for (wchar_t c : pasted) {
            // Characters the font draws with no width, and those the listener refuses, are skipped
            // one by one; the selection is replaced only once a character is accepted.
            if (FontOrDefault()->WideCharWidth(c) == 0)
                continue;
            if (mListener && !mListener->AcceptsCharacter(mId, static_cast<char16_t>(c)))
                continue;
            if (first && HasSelection())
                DeleteSelection();
            first = false;
            mText.insert(static_cast<size_t>(std::min(mCursor, static_cast<int32_t>(mText.size()))), 1, c);
            ++mCursor;
        }
        if (!clip.empty())
            change = true;
    } else if (character == CHAR_UNDO) {
        // An exchange rather than a stack, so a second undo swaps the edit back; change stays
        // false so the exchange itself is not recorded over as an undo step.
        std::swap(mText, mUndoText);
        std::swap(mCursor, mUndoCursor);
        std::swap(mAnchor, mUndoAnchor);
        dropSelection = false;
        mEditRunPosition = -1;
    } else {
        switch (key) {
        case KEY_BACKSPACE:
            if (HasSelection()) {
                DeleteSelection();
                change = true;
                break;
            }
            // At the start there is nothing before the cursor to remove.
            if (mCursor > 0 && mCursor <= length) {
                mText.erase(static_cast<size_t>(mCursor - 1), 1);
                --mCursor;
            }
            // A run of backspaces is one undo step: Backspace at cursor 5 sets the run position to
            // 3, so the next Backspace, from cursor 4, equals run + 1 and records nothing new.
            if (oldCursor != mEditRunPosition + 1)
                change = true;
            mEditRunPosition = oldCursor - 2;
            break;
        case KEY_RETURN:
            if (mListener)
                mListener->OnEditEnter(mId, mText);
            break;
        case KEY_END:
            mCursor = length;
            break;
        case KEY_HOME:
            mCursor = 0;
            break;
        case KEY_LEFT: {
            const std::wstring& text = MaskedText();
            if (ctrl) {
                // Ctrl+Left skips non-word characters and then the word before them, landing on
                // its start.
                while (mCursor > 0 && !IsWordCharacter(text[static_cast<size_t>(mCursor - 1)]))
                    --mCursor;
                while (mCursor > 0 && IsWordCharacter(text[static_cast<size_t>(mCursor - 1)]))
                    --mCursor;
            } else if (!shift && HasSelection()) {
                mCursor = std::min(mCursor, mAnchor);
            } else {
                --mCursor;
            }
            break;
        }
        case KEY_RIGHT: {
            const std::wstring& text = MaskedText();
            if (ctrl) {
                // Ctrl+Right looks one character ahead, skipping the rest of the current word and
                // then the non-word characters, before the common step below adds one.
                while (mCursor + 1 < length && IsWordCharacter(text[static_cast<size_t>(mCursor + 1)]))
                    ++mCursor;
                while (mCursor + 1 < length && !IsWordCharacter(text[static_cast<size_t>(mCursor + 1)]))
                    ++mCursor;
            }
            // Without Shift, Right on a selection goes to its end; otherwise one step, which may
            // pass the end until clamped.
            if (shift || !HasSelection())
                ++mCursor;
            else
                mCursor = std::max(mCursor, mAnchor);
            break;
        }
        case KEY_DELETE:
            if (HasSelection()) {
                DeleteSelection();
                change = true;
                break;
            }
            // At the end there is nothing after the cursor to remove.
            if (mCursor >= 0 && mCursor < length)
                mText.erase(static_cast<size_t>(mCursor), 1);
            // Delete keeps the cursor in place, so repeated deletes at the same position make one
            // undo step.
            if (mCursor != mEditRunPosition)
                change = true;
            mEditRunPosition = mCursor;
            break;
        default: {
            if (character == 0)
                break;
            if (ctrl || alt) {
                dropSelection = false;
                break;
            }
            WidgetManager* manager = mManager ? mManager : host->GetWidgetManager();
            // The character is taken from the manager's last typed character when a manager is
            // reachable, not from the argument.
            const char16_t typed = manager ? manager->mLastTypedChar : character;
            if (FontOrDefault()->WideCharWidth(static_cast<wchar_t>(typed)) < 1 ||
                (mListener && !mListener->AcceptsCharacter(mId, typed))) {
                dropSelection = false;
                break;
            }
            if (!HasSelection()) {
                // Typing at run + 1 continues a run: typing "ab" from cursor 0 records an undo
                // step for a (run becomes 0, cursor 1) but not for b, whose cursor 1 equals run +
                // 1.
                if (mCursor != mEditRunPosition + 1)
                    change = true;
                mEditRunPosition = mCursor;
            } else {
                DeleteSelection();
                change = true;
            }
            mCursor = std::clamp(mCursor, 0, static_cast<int32_t>(mText.size()));
            mText.insert(static_cast<size_t>(mCursor), 1, static_cast<wchar_t>(typed));
            ++mCursor;
            ScrollToCursor(false);
            break;
        }
        }
    }

    if (mCharLimit != -1) {
        // A negative limit other than -1 allows no text at all.
        const size_t limit = static_cast<size_t>(std::max(mCharLimit, 0));
        if (mText.size() > limit)
            mText.resize(limit);
    }
    // Width limits come after the character limit; either can move the end before the cursor,
    // which ClampIndices then pulls back.
    EnforceMaxWidth();
    ClampIndices();
    if (mCursor != oldCursor)
        RestartBlink();
    ScrollToCursor(true);
    // A selection left empty by the edit, e.g. Shift+Left then Shift+Right, is dropped.
    if (dropSelection || mAnchor == mCursor)
        mAnchor = -1;

    if (mListener && !mListener->AcceptsText(mId, mText)) {
        // Everything as before the key, the undo state (which an undo exchanged) included.
        mText = oldText;
        mCursor = oldCursor;
        mAnchor = oldAnchor;
        mUndoText = oldUndoText;
        mUndoCursor = oldUndoCursor;
        mUndoAnchor = oldUndoAnchor;
        ClampIndices();
        ScrollToCursor(true);
    } else if (change) {
        // The pre-key state becomes the single undo step; edits inside a run leave it as recorded
        // at the run's start.
        mUndoText = oldText;
        mUndoCursor = oldCursor;
        mUndoAnchor = oldAnchor;
    }
    Invalidate();
}

void EditWidget::OnKeyDown(int32_t key)
{
    // Letters arrive as characters.
    if (!(key >= 'A' && key <= 'Z') && (!mListener || mListener->AcceptsKey(mId, key)))
        HandleEditKey(key, 0);
    Widget::OnKeyDown(key);
}

void EditWidget::OnChar(char16_t character)
{
    if (!mListener || mListener->AcceptsCharacter(mId, character))
        HandleEditKey(0, character);
}

void EditWidget::Invalidate()
{
    // A field whose background is not fully opaque uses InvalidateFull instead of the plain
    // invalidate.
    if (GetColorAt(EDIT_COLOR_BACKGROUND).mAlpha != 255)
        InvalidateFull();
    else
        Widget::Invalidate();
}

void EditWidget::UpdateCaretPosition()
{
    WidgetHost* host = GetWidgetHost();
    const Point at = GetScreenPosition();
    // Lower bound last: a window narrower than both margins still gets a caret inside it.
    const int32_t x = std::max(kCaretEdge, std::min(at.mX, host->GetWindowWidth() - kCaretEdge));
    const int32_t y = std::max(kCaretEdge, std::min(at.mY, host->GetWindowHeight() - kCaretEdge));
    SetCaretPos(x, y);
}

void EditWidget::Update()
{
    Widget::Update();
    if (!mHasFocus)
        return;
    if (GetWidgetHost()->IsTabletPC())
        UpdateCaretPosition();
    // With a period of 40 the caret toggles on the 41st update after the last restart.
    if (++mBlinkCounter > mBlinkPeriod) {
        mCaretShown = !mCaretShown;
        mBlinkCounter = 0;
        Invalidate();
    }
}

void EditWidget::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::SetBounds(x, y, width, height);
    ScrollToCursor(false);
}

bool EditWidget::TakesFocusOnClick() const
{
    return true;
}

void EditWidget::OnFocusGained()
{
    Widget::OnFocusGained();
    WidgetHost* host = GetWidgetHost();
    if (host->IsTabletPC()) {
        // An empty caret: it only tells the input panel where text goes.
        CreateCaret(host->GetMainWindow(), nullptr, 0, 0);
        UpdateCaretPosition();
        ShowCaret(host->GetMainWindow());
    }
    RestartBlink();
    Invalidate();
}

void EditWidget::OnFocusLost()
{
    Widget::OnFocusLost();
    WidgetHost* host = GetWidgetHost();
    if (host->IsTabletPC()) {
        HideCaret(host->GetMainWindow());
        DestroyCaret();
    }
    // mCaretShown false gives the caret band no width, so no caret is drawn until focus returns.
    mCaretShown = false;
    Invalidate();
}

void EditWidget::OnMouseEnter()
{
    GetWidgetHost()->SetCursorKind(CURSOR_TEXT);
    GetWidgetHost()->ApplyCursorImage();
}

void EditWidget::OnMouseLeave()
{
    GetWidgetHost()->SetCursorKind(CURSOR_DEFAULT);
    GetWidgetHost()->ApplyCursorImage();
}

void EditWidget::OnMouseButtonDown(int32_t x, int32_t y, int32_t, int32_t count)
{
    mAnchor = -1;
    mCursor = PositionAt(x, y);
    // A double click selects the word now and again at release, from the release position.
    if (count >= 2) {
        mWordSelectPending = true;
        SelectWordAtCursor();
    }
    Invalidate();
    ScrollToCursor(false);
}

void EditWidget::OnMouseDrag(int32_t x, int32_t y)
{
    if (mAnchor < 0)
        mAnchor = mCursor;
    mCursor = PositionAt(x, y);
    Invalidate();
    ScrollToCursor(false);
}

void EditWidget::OnMouseButtonUp(int32_t x, int32_t y, int32_t, int32_t)
{
    if (mAnchor == mCursor)
        mAnchor = -1;
    if (mWordSelectPending) {
        mCursor = PositionAt(x, y);
        mWordSelectPending = false;
        SelectWordAtCursor();
    }
    Invalidate();
}

void EditWidget::Draw(Graphics& graphics)
{
    FontOrDefault();
    graphics.mColor = GetColorAt(EDIT_COLOR_BACKGROUND);
    graphics.FillRectangle(0, 0, mWidth, mHeight);

    const std::wstring& text = MaskedText();
    const std::wstring visible = text.substr(std::min(static_cast<size_t>(mFirstVisible), text.size()));
    const int32_t fontHeight = mFont->Height();
    const int32_t top = (mHeight - fontHeight) / 2;
    const int32_t baseline = top + mFont->Ascent();

    std::unique_ptr<Graphics> plain(graphics.Clone());
    plain->mFont = mFont;
    plain->IntersectClip(kTextInset, 0, mWidth - 2 * kTextInset, mHeight);
    plain->mColor = GetColorAt(EDIT_COLOR_TEXT);
    plain->DrawText(visible, kTextInset, baseline);

    std::unique_ptr<Graphics> marked(graphics.Clone());
    marked->mFont = mFont;
    const int32_t c = Width(mFont, text, mCursor);
    const int32_t f = Width(mFont, text, mFirstVisible);
    // The band runs from the cursor to the anchor when there is a selection, else it is the caret:
    // 2 pixels wide while shown, empty while hidden. With 10-pixel characters, cursor 3 and
    // nothing scrolled, c = 30 and the caret band spans x = 34 to 36.
    int32_t h = HasSelection() ? Width(mFont, text, mAnchor) - f : c - f + 2;
    int32_t l = mCaretShown ? c - f : c - f + 2;
    const int32_t limit = std::max(0, mWidth - 2 * kTextInset);
    // Both ends are clamped to the inner width, so a selection reaching out of view stops at the
    // inset edge.
    h = std::clamp(h, 0, limit);
    l = std::clamp(l, 0, limit);
    const Rect band(std::min(l, h) + kTextInset, top, std::abs(h - l), fontHeight);
    marked->IntersectClip(band);
    // Unfocused, unless mShowSelectionUnfocused is set, the band gets no fill and its text is
    // redrawn in the normal colour, so nothing shows.
    if (mHasFocus || mShowSelectionUnfocused) {
        marked->mColor = GetColorAt(EDIT_COLOR_SELECTION);
        marked->FillRectangle(band);
        marked->mColor = GetColorAt(EDIT_COLOR_SELECTED_TEXT);
    } else {
        marked->mColor = GetColorAt(EDIT_COLOR_TEXT);
    }
    marked->DrawText(visible, kTextInset, baseline);

    graphics.mColor = GetColorAt(EDIT_COLOR_FRAME);
    graphics.OutlineRectangle(0, 0, mWidth - 1, mHeight - 1);
}

} // namespace Pavo
