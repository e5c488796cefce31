// The main window: created at start-up and again for every switch between windowed and full
// screen, the display initialised for it (with the automatic fallbacks between the modes and away
// from 3-D), and where the logical screen lies in the drawn picture.
#include "framework/app/PavoAppBase.h"

#include "framework/base/AnsiText.h"
#include "framework/audio/SoundManager.h"
#include "framework/graphics/D3DTester.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/DDImage.h"
#include "framework/images/MemoryImage.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <algorithm>

namespace Pavo {

namespace {

// Gap kept from each work-area edge when a preferred window position is clamped onto the desktop.
constexpr int32_t kWorkAreaMargin = 4;
// Id of the frame timer that is set again on every newly created window.
constexpr UINT_PTR kFrameTimerId = 100;

} // namespace

// Turns a display result code into its name for the failure popup; any code not listed here,
// RESULT_3D_FAIL among them, becomes "RESULT_UNKNOWN".
const char* PavoAppBase::ResultName(int32_t result)
{
    switch (result) {
    case DDInterface::RESULT_OK:
        return "RESULT_OK";
    case DDInterface::RESULT_FAIL:
        return "RESULT_FAIL";
    case DDInterface::RESULT_DD_CREATE_FAIL:
        return "RESULT_DD_CREATE_FAIL";
    case DDInterface::RESULT_SURFACE_FAIL:
        return "RESULT_SURFACE_FAIL";
    case DDInterface::RESULT_EXCLUSIVE_FAIL:
        return "RESULT_EXCLUSIVE_FAIL";
    case DDInterface::RESULT_DISPCHANGE_FAIL:
        return "RESULT_DISPCHANGE_FAIL";
    case DDInterface::RESULT_INVALID_COLORDEPTH:
        return "RESULT_INVALID_COLORDEPTH";
    default:
        return "RESULT_UNKNOWN";
    }
}

// Replaces any existing window, creates a windowed or full-screen one, and initialises the display
// for it. When initialisation fails, it falls back between the two modes or away from 3-D through
// calls that re-enter this method and then return. On success it restores the images, hands the
// screen image to the widgets and starts the frame timer.
void PavoAppBase::CreateMainWindow()
{
    if (mHWnd) {
        HWND old = mHWnd;
        // The stored object pointer is cleared and mHWnd is reset before DestroyWindow, so the
        // destroyed window no longer carries this object.
        SetWindowLongPtrW(old, GWLP_USERDATA, 0);
        mHWnd = nullptr;
        DestroyWindow(old);
        if (mWidgetManager)
            mWidgetManager->mScreenImage = nullptr;
    }

    // A demo plays back in a window; it is recorded in one too, so both runs draw the same
    // frames at the same size.
    if (mPlaying || mRecording || mWantWindowed) {
        DWORD style = WS_POPUPWINDOW | WS_CLIPCHILDREN | WS_DLGFRAME | WS_MINIMIZEBOX;
        if (mAllowMaximize)
            style |= WS_MAXIMIZEBOX;
        // Grows the mWidth x mHeight client rectangle by the frame of this style, so the client
        // area comes out at the logical size.
        RECT outer{0, 0, mWidth, mHeight};
        AdjustWindowRect(&outer, style, FALSE);
        int32_t outerWidth = outer.right - outer.left;
        int32_t outerHeight = outer.bottom - outer.top;
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        // A position counts as preferred when either coordinate is set: with (-1, 200), x becomes
        // max(-1, work.left + 4).
        bool preferred = mPreferredX != -1 || mPreferredY != -1;
        int32_t x = 64;
        int32_t y = 64;
        if (preferred) {
            x = std::max(mPreferredX, static_cast<int32_t>(work.left) + kWorkAreaMargin);
            y = std::max(mPreferredY, static_cast<int32_t>(work.top) + kWorkAreaMargin);
            // Pulls the window back inside the right and bottom margins: work right 1920, outer
            // width 806 and preferred x 1500 give 2306 > 1916, so x becomes 1110.
            if (x + outerWidth > work.right - kWorkAreaMargin)
                x = work.right - kWorkAreaMargin - outerWidth;
            if (y + outerHeight > work.bottom - kWorkAreaMargin)
                y = work.bottom - kWorkAreaMargin - outerHeight;
        }
        if (mUnicodeClasses)
            mHWnd = CreateWindowExW(0, L"MainWindow", mTitle.c_str(), style, x, y, outerWidth, outerHeight, nullptr,
                                    nullptr, mInstance, nullptr);
        else
            mHWnd = CreateWindowExA(0, "MainWindow", WideToAnsiText(mTitle).c_str(), style, x, y, outerWidth,
                                    outerHeight, nullptr, nullptr, mInstance, nullptr);
        // Without a preferred position the window is centred horizontally and its top is placed at
        // 0.382 of the spare height: a 1040-pixel work area and a 506-pixel window give 534 spare
        // pixels and a top of 203.
        if (mHWnd && !preferred) {
            int32_t left = work.left + (work.right - work.left - outerWidth) / 2;
            int32_t top = work.top + static_cast<int32_t>(0.382 * (work.bottom - work.top - outerHeight));
            SetWindowPos(mHWnd, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
        }
        mIsWindowed = true;
    } else {
        // Full screen uses a topmost popup of the logical size at the screen origin.
        DWORD style = WS_POPUP | WS_VISIBLE;
        if (mUnicodeClasses)
            mHWnd = CreateWindowExW(WS_EX_TOPMOST, L"MainWindow", mTitle.c_str(), style, 0, 0, mWidth, mHeight,
                                    nullptr, nullptr, mInstance, nullptr);
        else
            mHWnd = CreateWindowExA(WS_EX_TOPMOST, "MainWindow", WideToAnsiText(mTitle).c_str(), style, 0, 0, mWidth,
                                    mHeight, nullptr, nullptr, mInstance, nullptr);
        mIsWindowed = false;
    }
    // Without a window nothing can be drawn, so the program reports it and ends with code 1.
    if (!mHWnd) {
        ShowPopupText(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") + L"CreateWindow");
        FatalExit(1);
    }
    // A window exactly the size of the screen is moved to the origin.
    if (mWidth == GetSystemMetrics(SM_CXSCREEN) && mHeight == GetSystemMetrics(SM_CYSCREEN))
        MoveWindow(mHWnd, 0, 0, mWidth, mHeight, FALSE);
    SetWindowLongPtrW(mHWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

    // The display device is made once and then reused for every later window. A stored "Is3D"
    // value switches auto-detection off and marks 3-D as known; a stored true marks it known even
    // when auto-detection was already off.
    if (!mDDInterface) {
        mDDInterface = new DDInterface(this);
        bool stored3D = false;
        if (RegistryReadBool("Is3D", stored3D)) {
            if (mAutoDetect3D) {
                mAutoDetect3D = false;
                mIs3DKnown = true;
            }
            if (stored3D)
                mIs3DKnown = true;
            mDDInterface->mIs3D = stored3D;
        }
    }

    int32_t result = InitDisplay();
    // A fresh device-test result decides from now on, not the stored choice.
    if (mDDInterface->mD3DTester && mDDInterface->mD3DTester->mFreshResult)
        RegistryDeleteValue(L"Is3D");

    bool retryLater = false;
    if (result != DDInterface::RESULT_OK) {
        // The window was refused for its colour depth, so full screen is forced; if full screen
        // has already failed, no mode is left. ChangeScreenMode re-enters this method, and the
        // return ends this call.
        if (mIsWindowed && result == DDInterface::RESULT_INVALID_COLORDEPTH) {
            if (mFullscreenFailed)
                ColorDepthExit();
            mForceFullscreen = true;
            mWindowColorDepthFailed = true;
            ChangeScreenMode(false);
            return;
        }
        // Full screen was refused: the program falls back to a window unless full screen is
        // forced.
        if (!mIsWindowed &&
            (result == DDInterface::RESULT_EXCLUSIVE_FAIL || result == DDInterface::RESULT_DISPCHANGE_FAIL)) {
            mFullscreenFailed = true;
            if (!mForceFullscreen) {
                ChangeScreenMode(true);
                return;
            }
            // Neither mode is left: the window was refused for its colour depth, which is what
            // the player can change.
            if (mWindowColorDepthFailed)
                ColorDepthExit();
            // The window does not fit this desktop, so full screen is all there is: the display
            // stays lost and the draw steps set it up again, as after a failed present.
            retryLater = true;
        }
        if (!retryLater) {
            // A 3-D failure, or any failure while in 3-D, retries in 2-D; Switch3D reinitialises
            // and ends the program itself if that also fails.
            if (result == DDInterface::RESULT_3D_FAIL || Is3D()) {
                Switch3D(false, true);
                return;
            }
            ShowPopupText(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
                          AnsiToWideText(std::string(ResultName(result)) + " " + mDDInterface->mErrorString));
            FatalExit(1);
        }
    }

    // Activity is taken from the new window; a minimised state is cleared, undoing the automatic
    // mute taken when focus was lost.
    bool wasActive = mActive;
    mActive = GetActiveWindow() == mHWnd;
    mMinimizedNow = false;
    if (mMinimized) {
        if (mMuteOnLostFocus)
            UnmuteSound(true);
        mMinimized = false;
        UpdateFocus();
    }
    if (mActive != wasActive)
        UpdateFocus();

    // On a deferred retry the widgets lose their screen image until the display is set up again.
    if (retryLater) {
        mDisplayLost = true;
        if (mWidgetManager)
            mWidgetManager->mScreenImage = nullptr;
    } else {
        RestoreImages();
        GiveScreenImageToWidgets();
    }
    // Uses the same timer id on the new window, at mFrameTime milliseconds.
    SetTimer(mHWnd, kFrameTimerId, static_cast<UINT>(mFrameTime), nullptr);
}

void PavoAppBase::ColorDepthExit()
{
    ShowPopupText(GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
    FatalExit(1);
}

// Runs the pre-display hook, drops every image's native buffers, initialises the device and
// records the display settings even when initialisation fails. On success it centres the drawn
// picture: logical 800x600 drawn at 640x480 gives offsets 80 and 60 and a widget area of 800x600.
// With logical 800 drawn at 1067, the offset is -133 and the widget width is 801.
int32_t PavoAppBase::InitDisplay()
{
    PreDisplayInitHook();
    ReleaseImageSurfaces();
    int32_t result = mDDInterface->InitDisplay(mHWnd, mIsWindowed);
    // The refresh rate the loop paces to; a recording notes it with the screen mode.
    RecordDisplaySettings();
    if (result != DDInterface::RESULT_OK)
        return result;

    // Integer division truncates toward zero, also for a draw size wider than the logical one.
    mScreenOffsetX = (mWidth - mDDInterface->mWidth) / 2;
    mScreenOffsetY = (mHeight - mDDInterface->mHeight) / 2;
    mDrawWidth = mDDInterface->mWidth;
    mDrawHeight = mDDInterface->mHeight;
    if (mWidgetManager) {
        mWidgetManager->mWidth = mDrawWidth + 2 * mScreenOffsetX;
        mWidgetManager->mHeight = mDrawHeight + 2 * mScreenOffsetY;
        mWidgetManager->mLogicalRect = Rect(mScreenOffsetX, mScreenOffsetY, mDrawWidth, mDrawHeight);
        mWidgetManager->mWindowRect = mDDInterface->mPresentationRect;
    }
    PostDisplayInitHook();
    return DDInterface::RESULT_OK;
}

// Runs under the display lock so that no image's buffers change while they are released before the
// device is reinitialised.
void PavoAppBase::ReleaseImageSurfaces()
{
    DisplayLock lock(this);
    for (MemoryImage* image : mImageSet)
        image->DeleteNativeBuffers();
}

void PavoAppBase::GiveScreenImageToWidgets()
{
    if (!mWidgetManager)
        return;
    mWidgetManager->mScreenImage = mDDInterface ? mDDInterface->mScreenImage : nullptr;
    mWidgetManager->InvalidateAll();
}

bool PavoAppBase::Is3DRecommended() const
{
    return mDDInterface && mDDInterface->mD3DTester && mDDInterface->mD3DTester->Recommends3D();
}

bool PavoAppBase::Has3DSupport() const
{
    return mDDInterface && mDDInterface->mD3DTester && mDDInterface->mD3DTester->Supports3D();
}

void PavoAppBase::PreDisplayInitHook() {}
void PavoAppBase::PostDisplayInitHook() {}

// Does nothing without a device or when the mode already matches; otherwise it marks the change.
// Without reinitialise only the flag changes, and the next InitDisplay uses it. A failure in 3-D
// retries in 2-D; a failure in 2-D ends the program.
void PavoAppBase::Switch3D(bool use3D, bool reinitialise)
{
    if (!mDDInterface || mDDInterface->mIs3D == use3D)
        return;
    m3DChanged = true;
    mDDInterface->mIs3D = use3D;
    if (!reinitialise)
        return;
    int32_t result = InitDisplay();
    if (result != DDInterface::RESULT_OK) {
        if (use3D) {
            Switch3D(false, true);
            return;
        }
        ShowPopupText(GetString("FAILED_INIT_DIRECTDRAW", L"Failed to initialize DirectDraw: ") +
                      AnsiToWideText(std::string(ResultName(result)) + " " + mDDInterface->mErrorString));
        FatalExit(1);
    }
    RestoreImages();
    GiveScreenImageToWidgets();
}

// Forced full screen overrides a request for a window. When the window mode stays the same and
// force is off, only the 3-D state changes, reinitialised in place. Otherwise the 3-D flag is set
// without reinitialising, because CreateMainWindow initialises the display anyway.
void PavoAppBase::ChangeScreenMode(bool windowed, bool use3D, bool force)
{
    if (mForceFullscreen)
        windowed = false;
    if (windowed == mWantWindowed && !force) {
        Switch3D(use3D, true);
        return;
    }
    Switch3D(use3D, false);
    mWantWindowed = windowed;
    CreateMainWindow();
    // While a web address request is pending, the window is shown without being activated or
    // brought to the front.
    if (mWebPending) {
        ShowWindow(mHWnd, SW_SHOWNOACTIVATE);
    } else {
        ShowWindow(mHWnd, SW_SHOWNORMAL);
        SetForegroundWindow(mHWnd);
    }
    if (mSoundManager)
        mSoundManager->AttachToWindow(mHWnd, mIsWindowed);
    // Stamps the time of this display reset.
    mLastDisplayReset = timeGetTime();
}

// Keeps the current 3-D state and recreates the window only when the windowed choice changes.
void PavoAppBase::ChangeScreenMode(bool windowed)
{
    ChangeScreenMode(windowed, Is3D(), false);
}

// Forces the window to be recreated in the mode already wanted, keeping the 3-D state.
void PavoAppBase::ChangeScreenMode()
{
    ChangeScreenMode(mWantWindowed, Is3D(), true);
}

void PavoAppBase::HideMainWindow()
{
    // Music is silenced before the window is hidden; the cursor is then reapplied for the hidden
    // state.
    SetMusicLevel(0.0);
    ShowWindow(mHWnd, SW_HIDE);
    mMainWindowHidden = true;
    ApplyCursorImage();
}

void PavoAppBase::BringToFront(WPARAM flag)
{
    // Only a flag of 0 acts; a minimised window is restored before it is brought forward.
    if (flag != 0)
        return;
    if (IsIconic(mHWnd))
        ShowWindow(mHWnd, SW_RESTORE);
    SetForegroundWindow(mHWnd);
}

void PavoAppBase::SetVideoMemoryScreen(bool on)
{
    // The flag is stored even without a device; the screen image is rebuilt, and handed to the
    // widgets, only once a device exists.
    if (on == mVideoMemoryScreen)
        return;
    mVideoMemoryScreen = on;
    if (!mDDInterface)
        return;
    mDDInterface->RebuildScreenImage(on);
    GiveScreenImageToWidgets();
}

} // namespace Pavo
