// The window procedure of the main and the invisible window, the application's own input queue and
// the hand-over of its messages to the widgets (one per loop step, in logical coordinates), focus,
// the cursor images and the system boxes.
#include "framework/app/PavoAppBase.h"

#include "framework/graphics/DDInterface.h"
#include "framework/images/Image.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/dsound/WinMM.h"
#include "platform/win32/Win32.h"

#include <cstdint>

namespace Pavo {

namespace {

// Picks the messages that go through the application's own queue instead of being answered on the
// spot: moves, sizes, close, colour and display changes, keys, the timer, the wheel, activation,
// and every message from WM_MOUSEMOVE to WM_MBUTTONUP (mouse moves and left, right and middle
// button downs, ups and double-clicks). ProcessQueuedMessage hands these to the widgets one per
// loop step.
bool IsQueuedKind(UINT message)
{
    switch (message) {
    case WM_MOVE:
    case WM_SIZE:
    case WM_CLOSE:
    case WM_SYSCOLORCHANGE:
    case WM_DISPLAYCHANGE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_TIMER:
    case WM_MOUSEWHEEL:
    case WM_ACTIVATEAPP:
        return true;
    default:
        return message >= WM_MOUSEMOVE && message <= WM_MBUTTONUP;
    }
}

// Signed difference of two tick counts that stays right across the 32-bit wrap: a later value of 5
// and an earlier one of 0xFFFFFFFB give 10.
int32_t MessageTimeDiff(DWORD later, DWORD earlier)
{
    return static_cast<int32_t>(later - earlier);
}

} // namespace

// The application is found through the pointer kept in GWLP_USERDATA. Messages that come before
// that pointer is set get the wide default procedure.
LRESULT CALLBACK PavoAppBase::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* app = reinterpret_cast<PavoAppBase*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!app)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return app->HandleWindowMessage(hwnd, message, wParam, lParam);
}

// Order matters here. The screen-saver filter sees each message first, then a few messages are
// answered directly, then the activation flag is set, then queued kinds are appended and get their
// immediate reply, and the rest (cursor, background, system commands, notify message) are handled
// at the end.
LRESULT PavoAppBase::HandleWindowMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Uses the default procedure whose character set matches mUnicodeClasses.
    auto defaultHandling = [&]() {
        return mUnicodeClasses ? DefWindowProcW(hwnd, message, wParam, lParam)
                               : DefWindowProcA(hwnd, message, wParam, lParam);
    };
    // In screen-saver mode, a message the filter claims gets the filter's result, and nothing
    // below runs for it.
    if (mScreenSaverMode) {
        LRESULT result = 0;
        if (ScreenSaverFilter(hwnd, message, wParam, lParam, result))
            return result;
    }

    switch (message) {
    case WM_DESTROY: {
        char line[64];
        // The handle is printed cut down to an int.
        std::snprintf(line, sizeof line, "DESTROYED HWND: %d\r\n", static_cast<int>(reinterpret_cast<intptr_t>(hwnd)));
        OutputDebugStringA(line);
        break;
    }
    case WM_ENABLE:
        // A zero wParam means the window was disabled. CanRestoreWindow reads this flag to refuse
        // WM_QUERYOPEN.
        mWindowDisabled = wParam == 0;
        break;
    case WM_PAINT:
        // BeginPaint and EndPaint validate the region so the message is not sent again. A present
        // only happens while the main loop runs.
        if (mInitialized && !mMainWindowHidden) {
            PAINTSTRUCT paint;
            BeginPaint(hwnd, &paint);
            if (mInMainLoop)
                Redraw(nullptr);
            EndPaint(hwnd, &paint);
            return 0;
        }
        return defaultHandling();
    case WM_QUERYOPEN:
        // Returning 0 to WM_QUERYOPEN keeps the minimised window iconic.
        if (!CanRestoreWindow())
            return 0;
        return defaultHandling();
    case WM_ENDSESSION:
        Shutdown();
        break;
    default:
        break;
    }

    // Only the main window's activation counts, and during playback mActive is left as it is.
    if (message == WM_ACTIVATEAPP && hwnd == mHWnd && !mPlaying)
        mActive = wParam != 0;

    if (IsQueuedKind(message)) {
        // While a system box shows, queued kinds skip the queue and go to the default procedure,
        // so the widgets never get input meant for the box.
        if (mSystemBoxShowing)
            return defaultHandling();
        bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        bool keyUp = message == WM_KEYUP || message == WM_SYSKEYUP;
        // Ctrl and Alt are tracked as they arrive, ahead of the queue, so the asynchronous
        // developer hook sees the modifiers. A key that hook claims returns 0 and is never queued.
        if (keyDown || keyUp) {
            if (wParam == static_cast<WPARAM>(VK_CONTROL))
                mCtrlDown = keyDown;
            if (wParam == static_cast<WPARAM>(VK_MENU))
                mAltDown = keyDown;
            if (keyDown && OnDeveloperKeyAsync(static_cast<int32_t>(wParam), mCtrlDown, mAltDown))
                return 0;
        }
        if (mPlaying) {
            // Real input only steers the playback; the widgets get the recorded input.
            if (message == WM_CHAR)
                OnDemoKey(static_cast<wchar_t>(wParam));
            else if (message == WM_KEYDOWN)
                OnDeveloperKey(static_cast<int32_t>(wParam));
        }

        // Queue thinning works in three ways. Nothing is added while the last entry is a WM_CLOSE.
        // A timer right behind another queued timer is dropped. At most one colour or display
        // change waits in the queue at a time.
        bool queue = true;
        if (!mInputQueue.empty() && mInputQueue.back().message == WM_CLOSE)
            queue = false;
        else if (message == WM_TIMER && !mInputQueue.empty() && mInputQueue.back().message == WM_TIMER)
            queue = false;
        else if (message == WM_SYSCOLORCHANGE || message == WM_DISPLAYCHANGE) {
            for (const QueuedMessage& queued : mInputQueue) {
                if (queued.message == WM_SYSCOLORCHANGE || queued.message == WM_DISPLAYCHANGE)
                    queue = false;
            }
        }
        if (queue)
            mInputQueue.push_back(QueuedMessage{hwnd, message, wParam, lParam});

        // mMinimizedNow follows the size message at once. mMinimized changes only when the queued
        // copy is processed.
        if (message == WM_SIZE) {
            mMinimizedNow = wParam == SIZE_MINIMIZED;
            return defaultHandling();
        }
        if (message == WM_SYSKEYDOWN && wParam != static_cast<WPARAM>(VK_F4))
            return 0; // Alt never opens the system menu; Alt+F4 still closes
        // Returning 0 keeps the default procedure from destroying the window. Shutdown comes when
        // the queued copy is processed.
        if (message == WM_CLOSE) {
            OnCloseRequested();
            return 0;
        }
        return defaultHandling();
    }

    switch (message) {
    // Returning 1 reports the cursor as set, so the default does not put the class cursor back.
    case WM_SETCURSOR:
        if (!mMainWindowHidden)
            ApplyCursorImage();
        return 1;
    // Reporting the background as erased keeps the system from painting over the frame.
    case WM_ERASEBKGND:
        return 1;
    case WM_NCLBUTTONDOWN: {
        // The default handling of a caption click runs the move loop and returns only when the
        // drag ends.
        LRESULT result = defaultHandling();
        // The time spent dragging the window is not caught up.
        ResetFrameTiming();
        return result;
    }
    case WM_SYSCHAR:
        if (ConsumesAltKey(static_cast<wchar_t>(wParam)))
            return 0;
        break;
    case WM_SYSCOMMAND: {
        // Windows uses the low four bits of a system command value internally, so they are masked
        // off before comparing.
        WPARAM command = wParam & 0xFFF0;
        bool loadingPending = !mLoadingHandedOver;
        // The screen saver may start only in a window and only once loading was handed over.
        // Returning 0 blocks it.
        if (command == SC_SCREENSAVE)
            return (mIsWindowed && !loadingPending) ? defaultHandling() : 0;
        if (command == SC_MONITORPOWER) {
            // The request time and flag are kept even when the request is blocked during loading.
            mMonitorPowerTime = GetTickCount();
            mMonitorPowerRequested = true;
            return loadingPending ? 0 : defaultHandling();
        }
        break;
    }
    default:
        // A registered notify message (mNotifyMessage not 0) sent to the main window brings the
        // program to front, passing wParam on.
        if (mNotifyMessage != 0 && message == mNotifyMessage && hwnd == mHWnd) {
            BringToFront(wParam);
            return 0;
        }
        break;
    }
    return defaultHandling();
}

// Handles one queued message and returns whether more remain. RunLoopStep stays in its input state
// while this returns true, so updates resume only once the queue is empty.
bool PavoAppBase::ProcessQueuedMessage()
{
    if (mInputQueue.empty())
        return false;
    // The message is copied before the pop because the lambdas and the code below use it
    // afterwards.
    QueuedMessage m = mInputQueue.front();
    mInputQueue.pop_front();
    auto remaining = [this]() { return !mInputQueue.empty(); };
    WidgetManager* manager = mWidgetManager;
    // A key-down is recorded once it is known not to be a developer key: playback replays
    // recorded keys to the widgets, which never saw the ones the developer keys took.
    const bool keyDown = m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN;
    // A key-down that the widgets may get is recorded later, after the developer keys had their
    // chance. Every other message is recorded now. record() writes only while recording and not
    // shut down.
    const bool recordLater = keyDown && !mPlaying && manager;
    auto record = [&]() {
        if (mRecording && !mShutdown)
            RecordDemoMessage(m.hwnd, m.message, m.wParam, m.lParam);
    };
    if (!recordLater)
        record();

    // In playback, or with no widget manager, none of this dispatch runs. Only the close check at
    // the end applies.
    if (!mPlaying && manager) {
        switch (m.message) {
        case WM_MOVE:
            if (m.hwnd == mHWnd && mWantWindowed) {
                WINDOWPLACEMENT placement{};
                placement.length = sizeof placement;
                // Only a normally shown window's position becomes the preferred one, so a
                // minimised or maximised placement is not kept.
                if (GetWindowPlacement(mHWnd, &placement) &&
                    (placement.showCmd == SW_SHOW || placement.showCmd == SW_SHOWNORMAL)) {
                    mPreferredX = placement.rcNormalPosition.left;
                    mPreferredY = placement.rcNormalPosition.top;
                }
            }
            break;
        case WM_SIZE:
            if (m.hwnd == mHWnd && !mShutdown) {
                bool minimized = m.wParam == SIZE_MINIMIZED;
                // Muting and a full invalidate happen only when the minimised state really
                // changes, not on every size message.
                if (minimized != mMinimized) {
                    mMinimized = minimized;
                    if (!minimized) {
                        if (mMuteOnLostFocus)
                            UnmuteSound(true);
                        manager->InvalidateAll();
                    } else if (mMuteOnLostFocus) {
                        MuteSound(true);
                    }
                }
                UpdateFocus();
                // Maximising the window leads to a ChangeScreenMode(false) call.
                if (m.wParam == SIZE_MAXIMIZED)
                    ChangeScreenMode(false);
            }
            break;
        case WM_SYSCOLORCHANGE:
        case WM_DISPLAYCHANGE:
            manager->OnSystemColorsChangedTree();
            manager->InvalidateAll();
            break;
        case WM_ACTIVATEAPP:
            if (m.hwnd == mHWnd && !mMainWindowHidden && !mShutdown) {
                UpdateFocus();
                if (mActive && !mIsWindowed)
                    manager->InvalidateAll();
                // Losing activation while a web address is pending counts as the address having
                // opened.
                if (mWebPending && !mActive)
                    OnWebAddressOpened(mWebAddress);
            }
            break;
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN: {
            // The input time is the last timer tick, not the current time.
            mLastInputTime = mLastTimerTick;
            int32_t key = static_cast<int32_t>(m.wParam);
            SwitchDeveloperModeOnKey(manager, key);
            // Alt+Enter switches between window and full screen unless full screen is forced or
            // has failed. It is recorded first, key states are cleared so Alt is not left down,
            // and the widgets never get the key.
            if (m.message == WM_SYSKEYDOWN && key == VK_RETURN && !mForceFullscreen && !mFullscreenFailed) {
                record();
                ChangeScreenMode(!mWantWindowed);
                ClearKeyStates();
                return remaining();
            }
            // A key the developer mode takes is neither recorded nor passed to the widgets.
            if (mDeveloperMode && OnDeveloperKey(key))
                break;
            record();
            BYTE state[256];
            if (GetKeyboardState(state)) {
                wchar_t text[4] = {};
                // Bits 16 to 23 of lParam hold the scan code. ToUnicode with the current keyboard
                // state gives the typed character, stored before OnKeyDown runs.
                UINT scanCode = static_cast<UINT>((static_cast<uint64_t>(m.lParam) >> 16) & 0xFF);
                if (ToUnicode(static_cast<UINT>(key), scanCode, state, text, 4, 0) > 0)
                    manager->mLastTypedChar = static_cast<char16_t>(text[0]);
            }
            manager->OnKeyDown(key);
            break;
        }
        case WM_KEYUP:
        case WM_SYSKEYUP:
            mLastInputTime = mLastTimerTick;
            manager->OnKeyUp(static_cast<int32_t>(m.wParam));
            break;
        case WM_CHAR:
            mLastInputTime = mLastTimerTick;
            // The edit field types the character the message carries (the key's own is a US layout's).
            manager->mLastTypedChar = static_cast<char16_t>(m.wParam);
            manager->OnKeyChar(static_cast<char16_t>(m.wParam));
            break;
        case WM_TIMER:
            if (!mMainWindowHidden && mInMainLoop) {
                // A gap of more than 500 ms since the last tick marks a resume. A pending web
                // address is judged only 5 s after that. It counts as opened after 8 s once
                // inactive, and as failed after 12 s while still active. For a request at tick 0
                // and an app that stays active, the failure is reported at the first tick past
                // 12000.
                DWORD now = GetTickCount();
                if (MessageTimeDiff(now, mLastTimerTick) > 500)
                    mTicksResumed = now;
                mLastTimerTick = now;
                if (mWebPending && MessageTimeDiff(now, mTicksResumed) > 5000) {
                    if (MessageTimeDiff(now, mWebRequestTick) > 8000 && !mActive)
                        OnWebAddressOpened(mWebAddress);
                    else if (MessageTimeDiff(now, mWebRequestTick) > 12000 && mActive)
                        OnWebAddressOpenFailed(mWebAddress);
                }
                POINT cursor{};
                // No message tells when the mouse leaves, so each tick polls for it. Each change
                // is recorded as an enter or leave command.
                bool inside = RealMouseOverClient(cursor);
                if (inside != mMouseInside) {
                    if (mRecording && !mShutdown) {
                        DemoCommand edge;
                        edge.mId = inside ? DEMO_MOUSE_ENTER : DEMO_MOUSE_LEAVE;
                        DemoWriteCommand(edge);
                    }
                    if (!inside) {
                        // The exit position is turned into client coordinates and passed to
                        // MapWindowPoint before OnMouseExit.
                        POINT client = cursor;
                        ScreenToClient(mHWnd, &client);
                        manager->MapWindowPoint(client.x, client.y);
                        manager->OnMouseExit();
                    }
                    mMouseInside = inside;
                    ApplyCursorImage();
                }
                // Timer messages return here and never reach the close check.
                return remaining();
            }
            break;
        case WM_MOUSEWHEEL: {
            // The delta is counted in whole notches of WHEEL_DELTA (120). A delta of -240 gives
            // -2, and a partial notch under 120 gives 0.
            int32_t delta = static_cast<int32_t>(GET_WHEEL_DELTA_WPARAM(m.wParam)) / WHEEL_DELTA;
            manager->OnMouseWheel(static_cast<int8_t>(delta));
            return remaining();
        }
        default:
            if (m.message >= WM_MOUSEMOVE && m.message <= WM_MBUTTONUP && !mMainWindowHidden) {
                const Rect& window = manager->mWindowRect;
                // An empty presentation rectangle (minimised, display lost) maps nothing.
                if (window.mWidth <= 0 || window.mHeight <= 0)
                    break;
                const Rect& logical = manager->mLogicalRect;
                int32_t x = GET_X_LPARAM(m.lParam);
                int32_t y = GET_Y_LPARAM(m.lParam);
                // Window coordinates are scaled into logical ones with truncating integer
                // division. With a window at x 100 and width 1600, and a logical rect at x 0 and
                // width 800, a click at x 900 gives 800 * 800 / 1600 = 400.
                x = (x - window.mX) * logical.mWidth / window.mWidth + logical.mX;
                y = (y - window.mY) * logical.mHeight / window.mHeight + logical.mY;
                mLastInputTime = mLastTimerTick;
                manager->mLastInputFrame = manager->mUpdateCount;
                if (manager->mButtonsDown != 0)
                    manager->OnMouseDrag(x, y);
                else
                    manager->OnMouseMove(x, y);
                // The first mouse message after a leave counts as an enter, the same as the
                // timer's poll.
                if (!mMouseInside) {
                    // Recorded too, so playback's mouse-inside flag and cursor image follow.
                    if (mRecording && !mShutdown) {
                        DemoCommand entered;
                        entered.mId = DEMO_MOUSE_ENTER;
                        DemoWriteCommand(entered);
                    }
                    mMouseInside = true;
                    ApplyCursorImage();
                }
                // Click counts: 1 and 2 are the left single and double click, -1 and -2 the right
                // ones, and 3 the middle. Each press captures the mouse so its release still
                // arrives outside the window.
                switch (m.message) {
                case WM_LBUTTONDOWN:
                    SetCapture(mHWnd);
                    manager->OnMouseDown(x, y, 1);
                    break;
                case WM_LBUTTONDBLCLK:
                    SetCapture(mHWnd);
                    manager->OnMouseDown(x, y, 2);
                    break;
                case WM_RBUTTONDOWN:
                    SetCapture(mHWnd);
                    manager->OnMouseDown(x, y, -1);
                    break;
                case WM_RBUTTONDBLCLK:
                    SetCapture(mHWnd);
                    manager->OnMouseDown(x, y, -2);
                    break;
                case WM_MBUTTONDOWN:
                    SetCapture(mHWnd);
                    manager->OnMouseDown(x, y, 3);
                    break;
                case WM_LBUTTONUP:
                    // Capture is released only when, going by mButtonsDown, the released button is
                    // the only one down. Left is checked as "no button but bit 1", right as
                    // exactly 2, middle as exactly 4.
                    if ((manager->mButtonsDown & ~1u) == 0)
                        ReleaseCapture();
                    manager->OnMouseUp(x, y, 1);
                    break;
                case WM_RBUTTONUP:
                    if (manager->mButtonsDown == 2)
                        ReleaseCapture();
                    manager->OnMouseUp(x, y, -1);
                    break;
                case WM_MBUTTONUP:
                    if (manager->mButtonsDown == 4)
                        ReleaseCapture();
                    manager->OnMouseUp(x, y, 3);
                    break;
                default:
                    break;
                }
            }
            break;
        }
    }

    // A close of the main or the invisible window shuts down even during playback.
    if (m.message == WM_CLOSE && (m.hwnd == mHWnd || m.hwnd == mInvisHWnd)) {
        // The window layer closes the program when its display went away; it leaves as at a close.
        if (PavoDisplayLost() && !mShutdown)
            PLOG_ERROR("The display went away: the game closes as at a close, saving what a close saves");
        mDemoEndedByClose = true;
        Shutdown();
    }
    return remaining();
}

// Focus means active and not minimised. Only a change acts. Losing focus also releases the system
// capture and the widgets' capture.
void PavoAppBase::UpdateFocus()
{
    bool focus = mActive && !mMinimized;
    if (focus == mHasFocus)
        return;
    mHasFocus = focus;
    if (focus) {
        if (mMuteOnLostFocus)
            UnmuteSound(true);
        if (mWidgetManager)
            mWidgetManager->OnAppActivated();
        OnAppFocusGained();
    } else {
        if (mMuteOnLostFocus)
            MuteSound(true);
        if (mWidgetManager)
            mWidgetManager->OnAppDeactivated();
        OnAppFocusLost();
        ReleaseCapture();
        if (mWidgetManager)
            mWidgetManager->ReleaseMouseCapture();
    }
}

// Indices 1 and 2 are the custom cursors, 3 to 10 standard system cursors, and 11 and 12 no
// cursor. Any other index, 0 and negatives included, gives the arrow.
HCURSOR PavoAppBase::SystemCursorOf(int32_t index) const
{
    switch (index) {
    case 1:
        return mCustomCursors[0];
    case 2:
        return mCustomCursors[1];
    case 3:
        return LoadCursorA(nullptr, IDC_IBEAM);
    case 4:
        return LoadCursorA(nullptr, IDC_NO);
    case 5:
        return LoadCursorA(nullptr, IDC_SIZEALL);
    case 6:
        return LoadCursorA(nullptr, IDC_SIZENESW);
    case 7:
        return LoadCursorA(nullptr, IDC_SIZENS);
    case 8:
        return LoadCursorA(nullptr, IDC_SIZENWSE);
    case 9:
        return LoadCursorA(nullptr, IDC_SIZEWE);
    case 10:
        return LoadCursorA(nullptr, IDC_WAIT);
    case 11:
    case 12:
        return nullptr;
    default:
        return LoadCursorA(nullptr, IDC_ARROW);
    }
}

// True only when the window under the cursor is the main window and the point lies within the
// display size from the client origin. cursor keeps the screen position, or 0,0 when it could not
// be read.
bool PavoAppBase::RealMouseOverClient(POINT& cursor) const
{
    cursor = POINT{0, 0};
    if (!mHWnd || !GetCursorPos(&cursor) || WindowFromPoint(cursor) != mHWnd)
        return false;
    POINT origin{0, 0};
    ClientToScreen(mHWnd, &origin);
    // Without a display interface, the window size stands in for the display size.
    int32_t w = mDDInterface ? mDDInterface->mDisplayWidth : mWidth;
    int32_t h = mDDInterface ? mDDInterface->mDisplayHeight : mHeight;
    return cursor.x >= origin.x && cursor.y >= origin.y && cursor.x < origin.x + w && cursor.y < origin.y + h;
}

// An image cursor is drawn by the display when the slot holds an image and there is playback,
// custom cursors are on, or the index is 12. Otherwise a system cursor is set and the display's
// cursor image is cleared. A change forces a redraw because the drawn cursor is part of the frame.
void PavoAppBase::ApplyCursorImage()
{
    ++mCursorApplyCount;
    if (!mDDInterface)
        return;
    if (mMainWindowHidden || !mMouseInside) {
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
        return;
    }
    int32_t index = mCursorIndex;
    Image* image = index >= 0 && index < CURSOR_IMAGE_SLOTS ? mCursorImages[index] : nullptr;
    if (image && (mPlaying || mCustomCursorsEnabled || index == 12)) {
        bool changed;
        {
            DisplayLock lock(this);
            changed = mDDInterface->ChangeCursorImage(image);
        }
        if (changed)
            mForceRedraw = true;
        if (mPlaying) {
            // The demo's cursor is drawn; the real one says that the mouse steers nothing here.
            POINT cursor{};
            SetCursor(LoadCursorA(nullptr, RealMouseOverClient(cursor) ? IDC_NO : IDC_ARROW));
        } else {
            // A null cursor hides the system one so only the drawn image shows.
            SetCursor(nullptr);
        }
        return;
    }
    // An override cursor takes precedence over the index.
    HCURSOR cursor = mOverrideCursor ? mOverrideCursor : SystemCursorOf(index);
    SetCursor(cursor);
    bool changed;
    {
        DisplayLock lock(this);
        changed = mDDInterface->ChangeCursorImage(nullptr);
    }
    if (changed)
        mForceRedraw = true;
}

void PavoAppBase::PrepareSystemBox()
{
    // In full screen the box must be able to show over the game's picture.
    if (!mIsWindowed && mDDInterface && mDDInterface->mDD) {
        // Flipping to the GDI surface puts the system's drawing surface in front.
        mDDInterface->mDD->FlipToGDISurface();
        mSystemBoxShowing = true;
    }
}

void PavoAppBase::FinishSystemBox()
{
    // The time the box stayed open is not caught up. Key states are cleared because key-ups may
    // have gone to the box.
    if (!mIsWindowed)
        mSystemBoxShowing = false;
    ResetFrameTiming();
    ClearKeyStates();
    if (mWidgetManager && mWidgetManager->mCaptureWidget)
        mWidgetManager->ReleaseMouseCapture();
}

void PavoAppBase::ClearKeyStates()
{
    if (mWidgetManager) {
        for (bool& key : mWidgetManager->mKeysDown)
            key = false;
    }
    mCtrlDown = false;
    mAltDown = false;
}

bool PavoAppBase::ConsumesAltKey(wchar_t character)
{
    // An Alt combination with carriage return, r or R is swallowed. Every other system character
    // falls through to the default procedure.
    return character == L'\r' || character == L'r' || character == L'R';
}

bool PavoAppBase::CanRestoreWindow()
{
    return !mWindowDisabled;
}

void PavoAppBase::OnAppFocusGained() {}
void PavoAppBase::OnAppFocusLost() {}
void PavoAppBase::SwitchDeveloperModeOnKey(WidgetManager* manager, int32_t key)
{
    // Ctrl+Alt+D toggles developer mode. Ctrl and Alt are read from the widget manager's key
    // states, which their own earlier key-downs set before this D arrives.
    if (key == 'D' && manager->mKeysDown[VK_CONTROL] && manager->mKeysDown[VK_MENU]) {
        PlaySoundA("c:\\windows\\media\\Windows XP Menu Command.wav", nullptr, SND_ASYNC | SND_FILENAME);
        mDeveloperMode = !mDeveloperMode;
    }
}

bool PavoAppBase::OnPlayedDeveloperKey(int32_t key)
{
    // A recording takes F11 before it records, so only a written demo holds it: the shot is taken
    // where the script asks, and Shift (as recorded) makes it the images' dump, as live.
    if (key != VK_F11)
        return false;
    // Shift is read from the widgets' key states, which the played input keeps.
    if (mWidgetManager && mWidgetManager->mKeysDown[VK_SHIFT])
        DumpImages();
    else
        TakeScreenshot();
    return true;
}

// The default hook claims no key, so every key is queued.
bool PavoAppBase::OnDeveloperKeyAsync(int32_t, bool, bool)
{
    return false;
}
// The default does nothing. The close is still answered with 0 and later handled from the queue.
void PavoAppBase::OnCloseRequested() {}

} // namespace Pavo
