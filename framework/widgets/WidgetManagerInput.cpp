// The manager's input side: who receives each mouse and keyboard event, hover, capture and keys.
#include "framework/widgets/WidgetManager.h"

namespace Pavo {

// The middle click code is checked first and gives 4; any other negative code gives 2 and every
// other code gives 1. The result is the bit that mButtonsDown and mCaptureButtons use for that
// button.
uint32_t WidgetManager::ButtonBit(int32_t clickCode)
{
    if (clickCode == CLICK_MIDDLE)
        return 4;
    return clickCode < 0 ? 2 : 1;
}

// mIsOver is cleared before OnMouseLeave runs, so the handler already sees the widget as not
// hovered. Callers clear mHoverWidget first, so a recheck started from the handler cannot leave
// the same widget twice.
void WidgetManager::LeaveHover(Widget* widget)
{
    widget->mIsOver = false;
    widget->OnMouseLeave();
    if (widget->mLinkCursorOnHover)
        widget->SetLinkCursor(false);
}

void WidgetManager::EnterHover(Widget* widget)
{
    widget->mIsOver = true;
    widget->OnMouseEnter();
    if (widget->mLinkCursorOnHover)
        widget->SetLinkCursor(true);
}

Widget* WidgetManager::FindWidgetAt(WidgetContainer* container, int32_t x, int32_t y, uint32_t flags,
                                    int32_t* widgetX, int32_t* widgetY)
{
    // Flag masks pile up down the tree: each level first adds its own bits and then removes its
    // own bits from what the level above passed down.
    flags = (flags | container->mFlagsAdd) & ~container->mFlagsRemove;
    bool belowModal = false;
    // Children are visited from the last to the first. A deeper match is returned before its
    // parent is tested, so the innermost widget under the point wins.
    for (auto it = container->mChildren.rbegin(); it != container->mChildren.rend(); ++it) {
        Widget* child = *it;
        // A subtree on its way out (or a widget a handler already re-added elsewhere) is not under
        // the mouse any more.
        if (child->mDisabled || child->mLeaving || child->mParent != container)
            continue;
        uint32_t childFlags = (flags | child->mFlagsAdd) & ~child->mFlagsRemove;
        // Children listed before the modal widget are visited after it in this reverse walk. They
        // get the manager's below-modal masks, which can remove WIDGETFLAG_MOUSE and hide them.
        // The modal widget itself keeps its own flags.
        if (belowModal)
            childFlags = (childFlags | mBelowModalFlagsAdd) & ~mBelowModalFlagsRemove;
        if (child == mModalWidget)
            belowModal = true;
        if (!(childFlags & WIDGETFLAG_MOUSE) || !child->mVisible)
            continue;
        const int32_t cx = x - child->mX;
        const int32_t cy = y - child->mY;
        // The point moves into the child's coordinates. For example, (100, 40) with the child at
        // (30, 10) becomes (70, 30).
        if (Widget* found = FindWidgetAt(child, cx, cy, childFlags, widgetX, widgetY))
            return found;
        // The inner rect is tested with the parent-space point, while HitTest gets child
        // coordinates. A widget whose mMouseVisible is false can still pass the point to its
        // children.
        if (child->mMouseVisible && child->GetInnerRect().ContainsXY(x, y) && child->HitTest(cx, cy)) {
            if (widgetX)
                *widgetX = cx;
            if (widgetY)
                *widgetY = cy;
            return child;
        }
    }
    return nullptr;
}

Widget* WidgetManager::FindEnabledWidgetAt(int32_t x, int32_t y, int32_t* widgetX, int32_t* widgetY)
{
    Widget* widget = FindWidgetAt(this, x, y, GetEffectiveFlags(), widgetX, widgetY);
    // A disabled widget found under the point blocks the search instead of letting it fall through
    // to the widgets beneath it.
    return widget && !widget->mDisabled ? widget : nullptr;
}

void WidgetManager::UpdateMousePosition(int32_t x, int32_t y)
{
    // This is worked out before the stored position is overwritten. That way a recheck at the same
    // point sends no OnMouseMove.
    const bool moved = x != mMouseX || y != mMouseY;
    mMouseX = x;
    mMouseY = y;
    int32_t wx = 0;
    int32_t wy = 0;
    Widget* widget = FindEnabledWidgetAt(x, y, &wx, &wy);
    if (widget == mHoverWidget) {
        if (moved && widget)
            widget->OnMouseMove(wx, wy);
        return;
    }
    if (Widget* old = mHoverWidget) {
        // Clearing the hover first means that any hover found after LeaveHover was set by the
        // leave handler.
        mHoverWidget = nullptr;
        LeaveHover(old);
        // The leave handler may have changed the tree, or re-checked the hover itself (which
        // then entered the widget under the mouse already): decide again from what is there now.
        if (mHoverWidget)
            return;
        widget = FindEnabledWidgetAt(x, y, &wx, &wy);
    }
    if (!widget)
        return;
    mHoverWidget = widget;
    EnterHover(widget);
    // The enter handler may already have moved the hover. In that case the move goes only to the
    // new hover.
    if (mHoverWidget == widget)
        widget->OnMouseMove(wx, wy);
}

void WidgetManager::RecheckMouseOver()
{
    // While buttons are captured, only the capture widget may be hovered. This path can only drop
    // the hover; OnMouseDrag restores it.
    if (mCaptureWidget) {
        if (mHoverWidget && FindEnabledWidgetAt(mMouseX, mMouseY, nullptr, nullptr) != mCaptureWidget) {
            Widget* hover = mHoverWidget;
            mHoverWidget = nullptr;
            LeaveHover(hover);
        }
        return;
    }
    if (mMouseInside)
        UpdateMousePosition(mMouseX, mMouseY);
}

bool WidgetManager::OnMouseMove(int32_t x, int32_t y)
{
    RecordInput();
    // Any captured button turns a move into a drag, which skips the normal hover search.
    if (mCaptureButtons != 0)
        return OnMouseDrag(x, y);
    mMouseInside = true;
    UpdateMousePosition(x, y);
    return true;
}

bool WidgetManager::OnMouseDrag(int32_t x, int32_t y)
{
    RecordInput();
    mMouseInside = true;
    mMouseX = x;
    mMouseY = y;
    if (mHoverWidget && mHoverWidget != mCaptureWidget) {
        Widget* hover = mHoverWidget;
        mHoverWidget = nullptr;
        LeaveHover(hover);
    }
    if (Widget* capture = mCaptureWidget) {
        const Point origin = capture->GetScreenPosition();
        // Drag points are relative to the capture widget even after the mouse leaves it. For
        // example, the mouse at (250, 120) with the capture at (200, 100) gives (50, 20).
        capture->OnMouseDrag(x - origin.mX, y - origin.mY);
        // The drag handler may have ended the capture.
        capture = mCaptureWidget;
        if (!capture)
            return true;
        Widget* under = FindEnabledWidgetAt(x, y, nullptr, nullptr);
        // The hover follows whether the capture widget is under the mouse. It is entered again
        // when the mouse returns and left when the mouse moves off.
        if (under == capture) {
            if (!mHoverWidget) {
                mHoverWidget = capture;
                EnterHover(capture);
            }
        } else if (Widget* hover = mHoverWidget) {
            mHoverWidget = nullptr;
            LeaveHover(hover);
        }
    }
    return true;
}

bool WidgetManager::OnMouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    RecordInput();
    const uint32_t bit = ButtonBit(clickCode);
    mButtonsDown |= bit;
    UpdateMousePosition(x, y);
    if (mPopupWidget && !mPopupWidget->ContainsPoint(x, y))
        ClosePopup();

    int32_t wx = 0;
    int32_t wy = 0;
    Widget* receiver = FindEnabledWidgetAt(x, y, &wx, &wy);
    if (mCaptureWidget) {
        // Another button is held: the press goes where the first one went. With nothing under the
        // mouse the point is taken in the capture widget's coordinates, as a drag would be.
        if (!receiver) {
            const Point origin = mCaptureWidget->GetScreenPosition();
            wx = x - origin.mX;
            wy = y - origin.mY;
        }
        receiver = mCaptureWidget;
    }
    // The bit is recorded even when nothing is under the mouse. Until that button is released,
    // moves are handled as drags with no capture widget, and nothing stays hovered.
    mCaptureButtons |= bit;
    mCaptureWidget = receiver;
    if (!receiver)
        return true;
    if (receiver->TakesFocusOnClick()) {
        FocusWidget(receiver);
        // A focus handler that ended the capture (or removed the receiver) cancelled the press:
        // delivering it now would leave the receiver pressed with nothing to release it.
        if (mCaptureWidget != receiver)
            return true;
    }
    receiver->mIsDown = true;
    receiver->OnMouseDown(wx, wy, clickCode);
    return true;
}

bool WidgetManager::OnMouseUp(int32_t x, int32_t y, int32_t clickCode)
{
    RecordInput();
    const uint32_t bit = ButtonBit(clickCode);
    mButtonsDown &= ~bit;
    Widget* capture = mCaptureWidget;
    // Only the release of a button the capture holds reaches the widget. The capture ends with its
    // last button, before OnMouseUp, so the handler sees no capture. Releasing one of two held
    // buttons keeps the capture.
    if (capture && (mCaptureButtons & bit)) {
        mCaptureButtons &= ~bit;
        if (mCaptureButtons == 0)
            mCaptureWidget = nullptr;
        capture->mIsDown = false;
        // Releases arrive in the widget's own coordinates, like presses and drags.
        const Point origin = capture->GetScreenPosition();
        capture->OnMouseUp(x - origin.mX, y - origin.mY, clickCode);
    } else {
        mCaptureButtons &= ~bit;
    }
    // The hover is recomputed after the release, so a widget left during the drag can be entered
    // again.
    UpdateMousePosition(x, y);
    return true;
}

bool WidgetManager::ReleaseMouseCapture()
{
    if (mCaptureWidget && mCaptureButtons != 0) {
        Widget* capture = mCaptureWidget;
        const uint32_t buttons = mCaptureButtons;
        // The capture state is cleared before the ups are sent, so the handlers see no capture and
        // a call made from inside them does nothing.
        mCaptureButtons = 0;
        mCaptureWidget = nullptr;
        SendMouseUps(capture, buttons);
    }
    return true;
}

bool WidgetManager::OnMouseExit()
{
    RecordInput();
    mMouseInside = false;
    if (Widget* hover = mHoverWidget) {
        mHoverWidget = nullptr;
        LeaveHover(hover);
    }
    return true;
}

bool WidgetManager::OnMouseWheel(int32_t delta)
{
    RecordInput();
    if (mFocusWidget)
        mFocusWidget->OnMouseWheel(delta);
    return true;
}

bool WidgetManager::OnKeyDown(int32_t key)
{
    RecordInput();
    // Keys outside the table are still delivered to the focus widget but are not recorded as held.
    if (key >= 0 && key < NUM_KEYS)
        mKeysDown[key] = true;
    if (mFocusWidget && !mFocusWidget->mDisabled)
        mFocusWidget->OnKeyDown(key);
    return true;
}

bool WidgetManager::OnKeyUp(int32_t key)
{
    RecordInput();
    if (key >= 0 && key < NUM_KEYS)
        mKeysDown[key] = false;
    // A Tab release while Control is held is kept from the focus widget, matching OnKeyChar, which
    // sends Ctrl+Tab to mCtrlTabWidget.
    if (key == KEY_TAB && mKeysDown[KEY_CONTROL])
        return true;
    if (mFocusWidget)
        mFocusWidget->OnKeyUp(key);
    return true;
}

bool WidgetManager::OnKeyChar(char16_t character)
{
    RecordInput();
    if (character == KEY_TAB && mKeysDown[KEY_CONTROL]) {
        if (mCtrlTabWidget)
            mCtrlTabWidget->OnChar(character);
        return true;
    }
    if (mFocusWidget)
        mFocusWidget->OnChar(character);
    return true;
}

bool WidgetManager::OnAppDeactivated()
{
    if (!mAppActive)
        return true;
    // Buttons are forgotten but the capture is kept. Each held key gets a made-up release while
    // mAppActive is still true.
    mButtonsDown = 0;
    for (int32_t key = 0; key < NUM_KEYS; ++key) {
        if (mKeysDown[key])
            OnKeyUp(key);
    }
    mAppActive = false;
    // mFocusWidget is kept, so that OnAppActivated can hand the same widget OnFocusGained.
    if (mFocusWidget)
        mFocusWidget->OnFocusLost();
    return true;
}

bool WidgetManager::OnAppActivated()
{
    if (mAppActive)
        return true;
    mAppActive = true;
    if (mFocusWidget)
        mFocusWidget->OnFocusGained();
    return true;
}

} // namespace Pavo
