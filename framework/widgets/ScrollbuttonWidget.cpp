/*
 * Draws the arrow button: with images it defers to the plain button. Otherwise it paints a
 * bevelled face, raised or sunk by the pressed look, and a four-line triangle that sits one pixel
 * further down and right when pressed.
 */
#include "framework/widgets/ScrollbuttonWidget.h"

#include "framework/graphics/Graphics.h"

namespace Pavo {

namespace {

const Color kFace(212, 212, 212);
const Color kShadow(132, 132, 132);

} // namespace

ScrollbuttonWidget::ScrollbuttonWidget(int32_t id, ButtonListener* listener) : ButtonWidget(id, listener) {}

void ScrollbuttonWidget::Draw(Graphics& graphics)
{
    if (mUsesImages) {
        ButtonWidget::Draw(graphics);
        return;
    }
    const int32_t w = mWidth;
    const int32_t h = mHeight;
    graphics.mColor = kFace;
    graphics.FillRectangle(0, 0, w, h);

    const bool pressed = IsPressedLook();
    // A one-pixel shift of the arrow when pressed, to look pushed in.
    const int32_t s = pressed ? 1 : 0;
    if (pressed) {
        graphics.mColor = kShadow;
        graphics.OutlineRectangle(0, 0, w - 1, h - 1);
    } else {
        graphics.mColor = Color::White;
        graphics.FillRectangle(1, 1, w - 2, 1);
        graphics.FillRectangle(1, 1, 1, h - 2);
        graphics.mColor = Color::Black;
        graphics.FillRectangle(0, h - 1, w, 1);
        graphics.FillRectangle(w - 1, 0, 1, h);
        graphics.mColor = kShadow;
        graphics.FillRectangle(1, h - 2, w - 2, 1);
        graphics.FillRectangle(w - 2, 1, 1, h - 2);
    }

    graphics.mColor = mDisabled ? kShadow : Color::Black;
    // Vertical unless the bar is horizontal or the arrow type names left or right.
    const bool vertical = !mHorizontal && mArrowType != SCROLL_ARROW_LEFT && mArrowType != SCROLL_ARROW_RIGHT;
    for (int32_t i = 0; i < 4; ++i) {
        const int32_t length = 2 * i + 1;
        if (vertical) {
            // Id 0 always points up; for other ids the arrow type decides, so id 1 with the
            // default type points down.
            const bool up = mId == 0 || mArrowType == SCROLL_ARROW_UP;
            // Lines of lengths 1, 3, 5 and 7 with the tip row first: pointing up with h 16, the
            // rows are y 6 to 9; pointing down, they run from y 9 back to y 6.
            const int32_t y = up ? (h - 4) / 2 + i + s : (h - 4) / 2 - i + 3 + s;
            graphics.FillRectangle(w / 2 - i - 1 + s, y, length, 1);
        } else {
            const bool left = mId == 0 || mArrowType == SCROLL_ARROW_LEFT;
            const int32_t x = left ? (w - 4) / 2 + i + s : (w - 4) / 2 - i + 3 + s;
            graphics.FillRectangle(x, h / 2 - i - 1 + s, 1, length);
        }
    }
}

} // namespace Pavo
