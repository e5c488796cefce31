/*
 * Implements the base widget behaviour: state setters, a growable colour table, click-code
 * decoding, Tab focus movement and geometry helpers. Setters return early when the value is
 * unchanged, so a repeated call causes no redraw and no mouse recheck. Changes that affect what
 * lies under the pointer ask the manager, when there is one, to recheck it afterwards. Press and
 * release handlers decode the click code through MapClickCode before calling the button-level
 * handlers that concrete widgets override.
 */
#include "framework/widgets/Widget.h"

#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"

namespace Pavo {

Widget::~Widget() = default;

void Widget::OnOrderChanged() {}

void Widget::SetVisible(bool visible)
{
    if (mVisible == visible)
        return;
    mVisible = visible;
    // Showing needs only the widget's own area redrawn; hiding uses the full invalidation so that
    // what it covered is repainted too.
    if (visible)
        Invalidate();
    else
        InvalidateFull();
    if (mManager)
        mManager->RecheckMouseOver();
}

void Widget::SetColorTableRGBA(const int32_t (*rows)[4], int32_t count)
{
    // Clearing first means rows of an earlier, longer table do not survive; SetColorAt then grows
    // the table one index at a time.
    mColorTable.clear();
    for (int32_t i = 0; i < count; ++i)
        SetColorAt(i, Color(rows[i][0], rows[i][1], rows[i][2], rows[i][3]));
    Invalidate();
}

void Widget::SetColorTableRGB(const int32_t (*rows)[3], int32_t count)
{
    mColorTable.clear();
    for (int32_t i = 0; i < count; ++i)
        SetColorAt(i, Color(rows[i][0], rows[i][1], rows[i][2], 255));
    Invalidate();
}

void Widget::SetColorAt(int32_t index, const Color& color)
{
    // Negative indices are ignored; index 3 on a one-entry table pads indices 1 and 2 with opaque
    // black before storing the colour.
    if (index < 0)
        return;
    if (static_cast<size_t>(index) >= mColorTable.size())
        mColorTable.resize(static_cast<size_t>(index) + 1, Color(0, 0, 0, 255));
    mColorTable[static_cast<size_t>(index)] = color;
    Invalidate();
}

Color Widget::GetColorOr(int32_t index, const Color& fallback) const
{
    if (index < 0 || static_cast<size_t>(index) >= mColorTable.size())
        return fallback;
    return mColorTable[static_cast<size_t>(index)];
}

Color Widget::GetColorAt(int32_t index) const
{
    return GetColorOr(index, Color(0, 0, 0, 255));
}

void Widget::SetDisabled(bool disabled)
{
    if (mDisabled == disabled)
        return;
    mDisabled = disabled;
    // The manager forgets the widget only when it is being disabled, and before the redraw and the
    // mouse recheck.
    if (disabled && mManager)
        mManager->ForgetWidget(this);
    Invalidate();
    if (!mManager)
        return;
    if (disabled) {
        // The widget beneath may now be the one under the mouse.
        mManager->RecheckMouseOver();
        return;
    }
    // The manager's mouse position is moved into the parent's coordinates, which ContainsPoint
    // expects; if the enabled widget is under the pointer, that position is passed to the manager
    // again.
    Point origin = mParent ? mParent->GetScreenPosition() : Point();
    if (ContainsPoint(mManager->mMouseX - origin.mX, mManager->mMouseY - origin.mY))
        mManager->UpdateMousePosition(mManager->mMouseX, mManager->mMouseY);
}

void Widget::SetLinkCursor(bool link)
{
    if (!mManager)
        return;
    // The cursor kind is set first, and only then is the image applied.
    WidgetHost* host = mManager->GetHost();
    host->SetCursorKind(link ? CURSOR_LINK : CURSOR_DEFAULT);
    host->ApplyCursorImage();
}

void Widget::SetBoundsRect(const Rect& rect)
{
    SetBounds(rect.mX, rect.mY, rect.mWidth, rect.mHeight);
}

void Widget::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    if (x == mX && y == mY && width == mWidth && height == mHeight)
        return;
    // The old rectangle is fully invalidated before the fields change and the new one afterwards,
    // so both areas are redrawn.
    InvalidateFull();
    mX = x;
    mY = y;
    mWidth = width;
    mHeight = height;
    Invalidate();
    if (mManager)
        mManager->RecheckMouseOver();
}

void Widget::MoveTo(int32_t x, int32_t y)
{
    SetBounds(x, y, mWidth, mHeight);
}

bool Widget::TakesFocusOnClick() const
{
    return mTakesFocusOnClick;
}

void Widget::DrawDeferred(Graphics& graphics, int32_t)
{
    DrawOverlay(graphics);
}

void Widget::DrawOverlay(Graphics&) {}

void Widget::OnFocusGained()
{
    mHasFocus = true;
}

void Widget::OnFocusLost()
{
    mHasFocus = false;
}

void Widget::OnChar(char16_t) {}

void Widget::OnKeyDown(int32_t key)
{
    // Only Tab is handled, and only with a manager; a missing neighbour leaves the focus where it
    // is.
    if (key != KEY_TAB || !mManager)
        return;
    // Shift comes from the manager's key table, which demos replay, not from the platform.
    Widget* neighbour = mManager->mKeysDown[KEY_SHIFT] ? mTabPrevious : mTabNext;
    if (neighbour)
        mManager->FocusWidget(neighbour);
}

void Widget::OnKeyUp(int32_t) {}

void Widget::OnMouseEnter() {}

void Widget::OnMouseLeave() {}

void Widget::OnMouseMove(int32_t, int32_t) {}

void Widget::OnMouseButtonDown(int32_t, int32_t, int32_t, int32_t) {}

void Widget::MapClickCode(int32_t clickCode, int32_t& button, int32_t& count)
{
    // CLICK_RIGHT_DOUBLE (-2) gives button 1 with count -2, and CLICK_LEFT_DOUBLE gives button 0
    // with count 2: the count keeps the code's sign.
    if (clickCode == CLICK_MIDDLE) {
        button = 2;
        count = 1;
    } else if (clickCode < 0) {
        button = 1;
        count = clickCode;
    } else {
        button = 0;
        count = clickCode;
    }
}

void Widget::OnMouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    int32_t button = 0;
    int32_t count = 0;
    MapClickCode(clickCode, button, count);
    OnMouseButtonDown(x, y, button, count);
}

void Widget::OnMouseButtonUp(int32_t, int32_t, int32_t, int32_t) {}

void Widget::OnMouseUp(int32_t x, int32_t y, int32_t clickCode)
{
    // The plain release handler runs before the button-level one.
    OnMouseRelease(x, y);
    int32_t button = 0;
    int32_t count = 0;
    MapClickCode(clickCode, button, count);
    OnMouseButtonUp(x, y, button, count);
}

void Widget::OnMouseRelease(int32_t, int32_t) {}

void Widget::OnMouseDrag(int32_t, int32_t) {}

void Widget::OnMouseWheel(int32_t) {}

bool Widget::HitTest(int32_t, int32_t)
{
    return true;
}

int32_t Widget::CountDigits(int32_t value)
{
    // Powers of ten in 64 bits, so values above 10^9 still count right.
    int32_t count = 1;
    // For 1000, the powers 10, 100 and 1000 pass, giving 4. Zero and negative values give 1.
    for (int64_t power = 10; power <= value; power *= 10)
        ++count;
    return count;
}

bool Widget::ContainsPoint(int32_t x, int32_t y) const
{
    return GetBounds().ContainsXY(x, y);
}

Rect Widget::GetInnerRect() const
{
    // Each inset trims its own edge: width 100 with left inset 5 and right inset 10 gives width 85
    // starting at mX + 5.
    return Rect(mX + mInsetLeft, mY + mInsetTop, mWidth - mInsetLeft - mInsetRight,
                mHeight - mInsetTop - mInsetBottom);
}

} // namespace Pavo
