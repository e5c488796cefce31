/*
 * A draggable message box with a header, wrapped body lines, a footer and no, one or two buttons.
 * The buttons are siblings under the same manager, not children. They join and leave with the
 * dialog and are kept in front of it when the order changes. LayoutButtons places them in parent
 * coordinates whenever the bounds change, and they report back through OnButtonPressed and
 * OnButtonReleased. Fonts are made lazily and owned. WaitForResult runs the host loop until a
 * release sets the result, the dialog leaves its manager or the loop ends.
 */
#include "framework/widgets/Dialog.h"

#include "framework/graphics/Graphics.h"
#include "framework/graphics/SysFont.h"
#include "framework/images/Image.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/WinGdiText.h"

#include <algorithm>

namespace Pavo {

namespace {

// Seven RGB entries, indexed by the dialog's colour indices.
constexpr int32_t kDialogColors[7][3] = {
    {255, 255, 255}, {255, 255, 0}, {255, 255, 255}, {0, 0, 0}, {0, 0, 0}, {80, 80, 80}, {255, 255, 255},
};
// How far past each screen edge a dialog may be dragged.
constexpr int32_t kDragOverhang = 8;
// Space between the parts stacked in the box.
constexpr int32_t kPartGap = 8;

// Lower bound first: a dialog wider than the screen still ends at the lower bound.
int32_t KeepWithin(int32_t value, int32_t lo, int32_t hi)
{
    // Example: KeepWithin(500, -8, 300) gives 300, and with hi below lo, as in KeepWithin(100, -8,
    // -40), the result is -8.
    return std::max(std::min(value, hi), lo);
}

} // namespace

Dialog::Dialog(int32_t id, bool modal, const std::wstring& header, const std::wstring& lines,
               const std::wstring& footer, int32_t buttonMode)
    : mDialogListener(GetWidgetHost()->GetDefaultDialogListener()), mHeader(header), mFooter(footer),
      mLines(lines), mButtonMode(buttonMode), mDialogId(id), mModal(modal)
{
    // Yes/no and ok/cancel both make buttons with ids ID_YES and ID_NO, so they report alike.
    // Footer mode makes one ID_OK button captioned with the footer, and any other mode makes no
    // buttons.
    if (buttonMode == DIALOG_BUTTONS_YES_NO || buttonMode == DIALOG_BUTTONS_OK_CANCEL) {
        const bool yesNo = buttonMode == DIALOG_BUTTONS_YES_NO;
        mFirstButton = new DialogButton(ID_YES, this);
        mFirstButton->mLabel = yesNo ? L"YES" : L"OK";
        mSecondButton = new DialogButton(ID_NO, this);
        mSecondButton->mLabel = yesNo ? L"NO" : L"CANCEL";
    } else if (buttonMode == DIALOG_BUTTONS_FOOTER) {
        mFirstButton = new DialogButton(ID_OK, this);
        mFirstButton->mLabel = footer;
    }
    mShowsThrough = true;
    mInvalidatesBeneath = true;
    mOverlayLevel = 1;
    // Through SetColorAt, so the buttons' captions take colours 3 and 4.
    SetColorTableRGB(kDialogColors, 7);
}

Dialog::~Dialog()
{
    // The dialog owns its buttons even though the manager holds them, so each is taken from its
    // parent before it is freed.
    for (DialogButton* button : {mFirstButton, mSecondButton}) {
        if (button && button->mParent)
            button->mParent->RemoveChild(button);
        delete button;
    }
    // Both fonts were cloned or created by the dialog, so it frees them.
    delete mHeaderFont;
    delete mBodyFont;
}

void Dialog::OnAttachedToManager(WidgetManager* manager)
{
    Widget::OnAttachedToManager(manager);
    for (DialogButton* button : {mFirstButton, mSecondButton}) {
        if (!button)
            continue;
        // The same band as the dialog, so they land just in front of it.
        button->mPriority = mPriority;
        // The buttons become the manager's children, which is why LayoutButtons works in parent
        // coordinates.
        manager->AddChild(button);
    }
}

void Dialog::OnDetachedFromManager(WidgetManager* manager)
{
    Widget::OnDetachedFromManager(manager);
    for (DialogButton* button : {mFirstButton, mSecondButton}) {
        // Detached together with the dialog, so no button stays in the manager without its box.
        if (button)
            manager->RemoveChild(button);
    }
}

void Dialog::OnOrderChanged()
{
    // Without a manager there is no order to fix.
    if (!mManager)
        return;
    // The second first, so that both end up in front in their own order.
    for (DialogButton* button : {mSecondButton, mFirstButton}) {
        if (button)
            mManager->PlaceChildInFront(button, this);
    }
}

void Dialog::SetColorAt(int32_t index, const Color& color)
{
    Widget::SetColorAt(index, color);
    if (index != DIALOG_COLOR_BUTTON_LABEL && index != DIALOG_COLOR_BUTTON_LABEL_HILITE)
        return;
    // Only the two label colours pass to the buttons: DIALOG_COLOR_BUTTON_LABEL becomes button
    // colour 0 (BUTTON_COLOR_LABEL) and the hilite becomes colour 1 (BUTTON_COLOR_LABEL_HILITE).
    const int32_t buttonIndex = index == DIALOG_COLOR_BUTTON_LABEL ? 0 : 1;
    for (DialogButton* button : {mFirstButton, mSecondButton}) {
        if (button)
            button->SetColorAt(buttonIndex, color);
    }
}

void Dialog::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    Widget::SetBounds(x, y, width, height);
    // The buttons do not move with the dialog by themselves, so each bounds change places them
    // again.
    LayoutButtons();
}

void Dialog::LayoutButtons()
{
    if (!mFirstButton)
        return;
    // The buttons are the dialog's siblings: parent coordinates.
    const int32_t y = mY + mHeight - mContentBottom - mFrameBottom - mButtonHeight;
    // Content width; e.g. width 400 with content insets 20 + 20 and frame 10 + 10 leaves 340.
    const int32_t inner = mWidth - mContentLeft - mContentRight - mFrameLeft - mFrameRight;
    if (!mSecondButton) {
        // A single button spans the whole content width and ignores the side margins.
        mFirstButton->SetBounds(mX + mFrameLeft + mContentLeft, y, inner, mButtonHeight);
        return;
    }
    // Two buttons split what is left: with side margin 20 and gap 10, (340 - 40 - 10) / 2 = 145
    // each; an odd remainder leaves a pixel spare.
    const int32_t w = (inner - 2 * mButtonSideMargin - mButtonGap) / 2;
    const int32_t firstX = mX + mFrameLeft + mContentLeft + mButtonSideMargin;
    mFirstButton->SetBounds(firstX, y, w, mButtonHeight);
    mSecondButton->SetBounds(firstX + w + mButtonGap, y, w, mButtonHeight);
}

void Dialog::OnButtonPressed(int32_t id)
{
    // Only the yes and no ids are passed on for a press.
    if ((id == ID_YES || id == ID_NO) && mDialogListener)
        mDialogListener->OnDialogButtonPressed(mDialogId, id);
}

void Dialog::OnButtonReleased(int32_t id)
{
    if (id != ID_YES && id != ID_NO)
        return;
    // WaitForResult polls mResult. It is set before the listener runs, so a listener that closes
    // the dialog still leaves the answer.
    mResult = id;
    if (mDialogListener)
        mDialogListener->OnDialogButtonReleased(mDialogId, id);
}

void Dialog::SetButtonFont(Font* font)
{
    for (DialogButton* button : {mFirstButton, mSecondButton}) {
        if (button)
            button->SetLabelFont(font);
    }
}

void Dialog::SetHeaderFont(Font* font)
{
    delete mHeaderFont;
    // A clone is stored, so the caller keeps its own font; null falls back to the default at the
    // next EnsureFonts.
    mHeaderFont = font ? font->Clone() : nullptr;
    Invalidate();
}

void Dialog::SetBodyFont(Font* font)
{
    delete mBodyFont;
    mBodyFont = font ? font->Clone() : nullptr;
    Invalidate();
}

void Dialog::EnsureFonts()
{
    // Made only where none is set. GetPreferredHeight and Draw call this first, because
    // BodyLineSpacing and the height sums read the fonts directly.
    if (!mHeaderFont)
        mHeaderFont = new SysFont("Arial Unicode MS", 14, ANSI_CHARSET);
    if (!mBodyFont)
        mBodyFont = new SysFont("Arial Unicode MS", 12, ANSI_CHARSET);
}

int32_t Dialog::BodyLineSpacing() const
{
    return mBodyFont->LineAdvance() + mLineSpacingOffset;
}

int32_t Dialog::BodyWidth(int32_t width) const
{
    // The 4 leaves two pixels per side, matching the +2 where Draw writes the lines.
    return width - mContentLeft - mContentRight - mFrameLeft - mFrameRight - 4;
}

int32_t Dialog::GetPreferredHeight(int32_t width)
{
    EnsureFonts();
    // Sums the same parts Draw lays out, with a gap only between parts that are present. Example:
    // header and buttons only gives frame and content insets + header height + 8 + mButtonHeight +
    // 8.
    int32_t height = mFrameTop + mContentTop + mFrameBottom + mContentBottom;
    bool before = false;
    if (!mHeader.empty()) {
        height += mHeaderFont->Height() - mHeaderFont->ExtraLineSpacing();
        before = true;
    }
    if (!mLines.empty()) {
        if (before)
            height += mHeaderSpacing;
        // A bare Graphics whose only job is to carry the body font for measuring.
        Graphics measure;
        measure.mFont = mBodyFont;
        height += MeasureWrappedText(measure, BodyWidth(width), mLines, BodyLineSpacing());
        before = true;
    }
    // In footer mode the footer is the button's caption, so it gets no line of its own.
    if (!mFooter.empty() && mButtonMode != DIALOG_BUTTONS_FOOTER) {
        if (before)
            height += kPartGap;
        height += mHeaderFont->LineAdvance();
        before = true;
    }
    if (mFirstButton) {
        if (before)
            height += kPartGap;
        height += mButtonHeight + kPartGap;
    }
    return height;
}

bool Dialog::IsModal() const
{
    return mModal;
}

// A screen mode change needs no work from the dialog.
void Dialog::OnScreenModeChanged(bool) {}

void Dialog::Draw(Graphics& graphics)
{
    EnsureFonts();
    // A box image is drawn as a bordered grid inside the frame insets. Without one, a flat box is
    // drawn 12 pixels in from the edges, with half-transparent shadow strips on the right and
    // bottom.
    if (mBoxImage) {
        graphics.DrawImageGridWithBorders(Rect(0, 0, mBoxImage->mWidth, mBoxImage->mHeight),
                                          Rect(mFrameLeft, mFrameTop, mWidth - mFrameLeft - mFrameRight,
                                               mHeight - mFrameTop - mFrameBottom),
                                          mBoxImage, mBoxBorders);
    } else {
        graphics.mColor = GetColorOr(DIALOG_COLOR_BOX_OUTLINE, Color(255, 255, 255));
        graphics.OutlineRectangle(12, 12, mWidth - 25, mHeight - 25);
        graphics.mColor = GetColorOr(DIALOG_COLOR_BOX, Color(80, 80, 80));
        graphics.FillRectangle(13, 13, mWidth - 26, mHeight - 26);
        graphics.mColor = Color(0, 0, 0, 128);
        graphics.FillRectangle(mWidth - 12, 24, 12, mHeight - 36);
        graphics.FillRectangle(24, mHeight - 12, mWidth - 24, 12);
    }

    int32_t y = mFrameTop + mContentTop;
    if (!mHeader.empty()) {
        // y moves down by the header's ascent to place its text, then below by the rest of its
        // height plus mHeaderSpacing.
        y += mHeaderFont->Ascent() - mHeaderFont->ExtraLineSpacing();
        graphics.mFont = mHeaderFont;
        graphics.mColor = GetColorAt(DIALOG_COLOR_HEADER);
        DrawCenteredText(graphics, y, mHeader);
        y += mHeaderFont->Height() - mHeaderFont->Ascent() + mHeaderSpacing;
    }

    if (!mLines.empty()) {
        graphics.mFont = mBodyFont;
        graphics.mColor = GetColorAt(DIALOG_COLOR_LINES);
        const int32_t bodyWidth = BodyWidth(mWidth);
        WriteColoredWrappedText(graphics, Rect(mFrameLeft + mContentLeft + 2, y, bodyWidth, mHeight - y),
                                mLines, BodyLineSpacing(), mLinesJustify);
        // y advances by the height measured with the same width and spacing that were used to
        // write.
        y += MeasureWrappedText(graphics, bodyWidth, mLines, BodyLineSpacing());
    }

    if (!mFooter.empty() && mButtonMode != DIALOG_BUTTONS_FOOTER) {
        // The footer goes one header line plus a gap below the body.
        y += mHeaderFont->LineAdvance() + kPartGap;
        graphics.mFont = mHeaderFont;
        graphics.mColor = GetColorAt(DIALOG_COLOR_FOOTER);
        DrawCenteredText(graphics, y, mFooter);
    }
}

void Dialog::OnMouseButtonDown(int32_t x, int32_t y, int32_t, int32_t count)
{
    // A single left click or a middle click; double clicks and right clicks do not drag.
    if (count != 1)
        return;
    // The attached manager's host if there is one, else the global host.
    WidgetHost* host = mManager ? mManager->GetHost() : GetWidgetHost();
    host->SetCursorKind(CURSOR_DRAGGING);
    host->ApplyCursorImage();
    // The grab point, in the dialog's own coordinates.
    mDragX = x;
    mDragY = y;
    mDragging = true;
}

void Dialog::OnMouseDrag(int32_t x, int32_t y)
{
    if (!mDragging)
        return;
    const int32_t screenWidth = mManager ? mManager->mWidth : 0;
    const int32_t screenHeight = mManager ? mManager->mHeight : 0;
    // Follows the mouse, at most 8 pixels past each edge. Example: a 200-wide dialog on an 800
    // screen at mX 100, grabbed at 50, with the mouse at 700 gives 750, held to 608.
    const int32_t newX = KeepWithin(mX + x - mDragX, -kDragOverhang, screenWidth - mWidth + kDragOverhang);
    const int32_t newY = KeepWithin(mY + y - mDragY, -kDragOverhang, screenHeight - mHeight + kDragOverhang);
    // Where the mouse now holds the dialog, so it follows again once the mouse comes back.
    mDragX = KeepWithin(x + mX - newX, kDragOverhang, mWidth - 9);
    // In the same example the grab point becomes 700 + 100 - 608 = 192, held to 191 (width - 9),
    // so the dialog follows again once the mouse comes back.
    mDragY = KeepWithin(y + mY - newY, kDragOverhang, mHeight - 9);
    MoveTo(newX, newY);
}

void Dialog::OnMouseButtonUp(int32_t, int32_t, int32_t, int32_t)
{
    // A release without a drag changes nothing.
    if (!mDragging)
        return;
    WidgetHost* host = mManager ? mManager->GetHost() : GetWidgetHost();
    host->SetCursorKind(CURSOR_DEFAULT);
    host->ApplyCursorImage();
    mDragging = false;
}

int32_t Dialog::WaitForResult(bool close)
{
    // Returns NO_RESULT when the loop ends or the dialog leaves its manager before an answer.
    WidgetHost* host = mManager ? mManager->GetHost() : GetWidgetHost();
    // Closing the dialog inside a step queues it for deletion; the hold keeps it alive for the
    // loop's test below and for the result we return.
    ++mDeleteHolds;
    // One step runs before the test, so the loop always steps at least once.
    bool goOn = host->RunLoopStep();
    // Stops when the host loop ends, the dialog leaves its manager, or a yes or no release has set
    // mResult.
    while (goOn && mManager && mResult == NO_RESULT)
        goOn = host->RunLoopStep();
    --mDeleteHolds;
    const int32_t result = mResult;
    // The close is asked for only after the hold is dropped and the result is copied.
    if (close)
        host->CloseDialog(mDialogId);
    return result;
}

} // namespace Pavo
