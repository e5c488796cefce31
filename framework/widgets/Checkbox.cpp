/*
 * Flips the check state on any button press and tells the listener by id. SetChecked stores a
 * given state and tells the listener only on request. Both paths invalidate so the next draw shows
 * the state. Draw chooses one of three looks from which images and cells are set.
 */
#include "framework/widgets/Checkbox.h"

#include "framework/graphics/Graphics.h"
#include "framework/widgets/CheckboxListener.h"

namespace Pavo {

Checkbox::Checkbox(CheckboxListener* listener) : mListener(listener)
{
    mLinkCursorOnHover = true;
}

void Checkbox::OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t)
{
    // Position, button and click count are ignored, so every press flips the state and two quick
    // presses leave it where it began.
    mChecked = !mChecked;
    if (mListener)
        mListener->OnCheckboxChanged(mId, mChecked);
    Invalidate();
}

void Checkbox::SetChecked(bool checked, bool tell)
{
    // This sets rather than flips: setting the same value again still invalidates, and with tell
    // set it still reports.
    mChecked = checked;
    if (tell && mListener)
        mListener->OnCheckboxChanged(mId, mChecked);
    Invalidate();
}

bool Checkbox::IsChecked() const
{
    return mChecked;
}

void Checkbox::Draw(Graphics& graphics)
{
    // Two whole images with no cells: the state picks one, drawn at the top-left.
    if (mCheckedRect.mWidth == 0 && mCheckedImage && mUncheckedImage) {
        graphics.DrawImageAt(mChecked ? mCheckedImage : mUncheckedImage, 0, 0);
        return;
    }
    if (mCheckedRect.mWidth != 0 && mUncheckedImage) {
        // With cells, mUncheckedImage is the sheet for both states; e.g. mCheckedRect {20,0,20,20}
        // cuts the right half of a 40-wide sheet.
        graphics.DrawImagePart(mUncheckedImage, 0, 0, mChecked ? mCheckedRect : mUncheckedRect);
        return;
    }
    // One image without cells is a half-made look: nothing is drawn rather than a guess.
    if (mCheckedImage || mUncheckedImage)
        return;
    // No images: the outline colour fills the box, then the inside is inset one pixel per side, so
    // a 16 x 16 box gets a 14 x 14 inside at (1,1).
    graphics.mColor = mOutlineColour;
    graphics.FillRectangle(0, 0, mWidth, mHeight);
    graphics.mColor = mInsideColour;
    graphics.FillRectangle(1, 1, mWidth - 2, mHeight - 2);
    if (mChecked) {
        graphics.mColor = mCheckColour;
        // Two crossing diagonals inside the frame draw the check mark.
        graphics.DrawLineSegment(1, 1, mWidth - 2, mHeight - 2);
        graphics.DrawLineSegment(mWidth - 1, 1, 1, mHeight - 2);
    }
}

} // namespace Pavo
