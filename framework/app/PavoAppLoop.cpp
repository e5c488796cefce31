// The main loop: one state machine that pumps window messages, hands queued input to the widgets
// one message per step, runs fixed 10 ms update steps from an accumulator of real time (capped at
// 200 ms), optionally paces updates to the monitor refresh in full screen, draws only what is
// dirty (or once a second) and sleeps until the next step is due.
#include "framework/app/PavoAppBase.h"

#include "framework/base/Profiler.h"
#include "framework/audio/MusicInterface.h"
#include "framework/graphics/DDInterface.h"
#include "framework/images/Image.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

// The accumulator never holds more than this much real time (20 update steps).
constexpr double kMaxAccumulated = 200.0;
// Real time between forced presents and between screen-saver checks.
constexpr DWORD kOneSecond = 1000;
// A pacing window is suspicious when it sees its updates in this little time.
constexpr DWORD kPacingWindowMs = 800;
constexpr int32_t kPacingStrikesToGiveUp = 3;
// The loading throttle never sleeps longer than this in one step.
constexpr int32_t kMaxThrottleMs = 250;

// Signed difference of two timeGetTime values, valid across the 32-bit wrap.
int32_t LoopTimeDiff(DWORD later, DWORD earlier)
{
    return static_cast<int32_t>(later - earlier);
}

} // namespace

void PavoAppBase::MainLoop()
{
    while (!mShutdown) {
        mLeaveLoop = false;
        RunLoopIteration();
    }
}

bool PavoAppBase::RunLoopIteration()
{
    for (;;) {
        bool updated = false;
        if (!RunLoopStep(&updated))
            return false;
        if (updated)
            return true;
    }
}

bool PavoAppBase::RunLoopStep(bool* updated)
{
    if (mLeaveLoop)
        return false;
    if (updated)
        *updated = false;
    if (mLoopState == 3)
        mLoopState = 0;
    ++mLoopDepth;

    if (mLoopState == 0) {
        FlushFrameHash();
        MSG msg;
        while (!mShutdown && PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // Live input reaches no widget while a demo plays, but a developer key (F11) may take a
            // screenshot, which sees the frame the loop's last draw left.
            if (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN)
                DrawOwedFrame();
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        PlayDemoCommands();
        if (!ProcessQueuedMessage())
            mLoopState = 1;
    }

    if (mLoopState == 1 || mLoopState == 2) {
        if (mSingleStep == 0) {
            int32_t before = mUpdateCount;
            Process(true);
            if (updated && mUpdateCount != before)
                *updated = true;
        } else if (mSingleStep == 2) {
            Sleep(static_cast<DWORD>(mFrameTime));
            mLoopState = 3;
        } else if (mSingleStep == 1) {
            mSingleStep = 2;
            DoUpdateFrames();
            UpdateSmoothFraction(1.0f);
            DrawDirtyStuff();
        }
    }

    --mLoopDepth;
    return true;
}

void PavoAppBase::ComputeInterval(float& interval, float& fraction) const
{
    // Single precision, as the pacing arithmetic has always run; a refresh rate of 0 never
    // reaches the division (pacing is then off, see Process).
    if (mRefreshPaced && mRefreshRate > 0) {
        interval = 1000.0f / static_cast<float>(mRefreshRate) / static_cast<float>(mSpeedFactor);
        fraction = 1000.0f / static_cast<float>(mRefreshRate * mFrameTime);
    } else {
        interval = static_cast<float>(mFrameTime) / static_cast<float>(mSpeedFactor);
        fraction = 1.0f;
    }
}

bool PavoAppBase::Process(bool allowSleep)
{
    if (mShutdownRequested.exchange(false))
        Shutdown();

    // A refresh the display could not read, or had to clamp, is not the rate presents really come
    // at: pacing to it would run the game at the monitor's speed instead of 100 updates a second.
    const bool paced = !mPlaying && mRefreshPaced && !mLastDrawWasEmpty && !mPacingUnreliable &&
                       !mRefreshUnreliable && !mIsWindowed && mRefreshRate > 0;
    float interval = 0.0f;
    float fraction = 1.0f;
    if (mSpeedFactor > 0.0)
        ComputeInterval(interval, fraction);

    if (mPlaying && DemoFastForward()) {
        SweepDeferredDeletes();
        return true;
    }

    DWORD start = timeGetTime();
    int32_t slept = 0;
    bool doThrottle = true;

    if (!mPaused && mSpeedFactor > 0.0) {
        if (!paced) {
            DWORD t = timeGetTime();
            if (mLastProcessTime != 0)
                mUpdateAccumulator =
                    std::min(mUpdateAccumulator + static_cast<double>(LoopTimeDiff(t, mLastProcessTime)), kMaxAccumulated);
            mLastProcessTime = t;
        }

        if (mLoopState == 2) {
            mLoopState = 3;
            mFractionAccumulator += static_cast<double>(fraction) - 1.0;
            SweepDeferredDeletes();
            while (mFractionAccumulator >= 1.0) {
                PlayDemoCommands();
                ++mPhaseSteps;
                if (!DoUpdateFrames())
                    break;
                SweepDeferredDeletes();
                mFractionAccumulator -= 1.0;
            }
            UpdateSmoothFraction(fraction);
            SweepDeferredDeletes();
            mUpdateAccumulator -= static_cast<double>(interval);
            if (paced)
                mUpdateAccumulator = std::max(mUpdateAccumulator - static_cast<double>(0.2f), 0.0);
            // An update whose frame is to be hashed (in a playback, every 10th update, hashed or
            // not) ends its phase here, with the loop's own draw before the input of its step (see
            // FrameHashes.cpp).
            if (mFrameHashDrawDue && mUpdatedSinceDraw) {
                mPhaseSteps = 0;
                mDrawBeforeInput = true;
                DrawDirtyStuff();
                mDrawBeforeInput = false;
            }
        } else {
            bool endPhase = false;
            // At most ceil(speed x 10) updates in a phase once loading was handed over: the step
            // after the last of them ends the phase with a draw.
            ++mPhaseSteps;
            if (mPhaseSteps > static_cast<int32_t>(std::ceil(mSpeedFactor * 10.0)) && mLoadingHandedOver) {
                endPhase = true;
            } else {
                bool due = paced ? (!mUpdatedSinceDraw ||
                                    mUpdateAccumulator >= static_cast<double>(static_cast<int32_t>(0.75f * interval)))
                                 : mUpdateAccumulator >= static_cast<double>(interval);
                if (!due) {
                    endPhase = true;
                } else {
                    if (!mPlaying && mSpeedFactor == 1.0) {
                        // Refresh pacing checks itself: 100 updates must take about a second.
                        if (++mPacingUpdates >= (mFrameTime + 999) / mFrameTime) {
                            DWORD now = timeGetTime();
                            if (LoopTimeDiff(now, mPacingCheckTime) <= static_cast<int32_t>(kPacingWindowMs)) {
                                if (++mPacingStrikes >= kPacingStrikesToGiveUp)
                                    mPacingUnreliable = true;
                            } else {
                                mPacingStrikes = 0;
                            }
                            mPacingCheckTime = now;
                            mPacingUpdates = 0;
                        }
                    }
                    if (DoUpdateFrames()) {
                        mLoopState = 2;
                        mUpdatedSinceDraw = true;
                    } else {
                        endPhase = true;
                    }
                }
            }
            if (endPhase) {
                mLoopState = 3;
                mPhaseSteps = 0;
                if (mUpdatedSinceDraw) {
                    DrawDirtyStuff();
                } else {
                    // Less than a millisecond short still sleeps one: a step that neither updates,
                    // draws nor sleeps would spin without letting time pass.
                    int32_t ms = std::max(static_cast<int32_t>(interval - static_cast<float>(mUpdateAccumulator)), 1);
                    // No update and no draw come while idle, so the check that ends it runs here.
                    DWORD now = timeGetTime();
                    if (mDisplayIdle && LoopTimeDiff(now, mLastScreenSaverCheck) > static_cast<int32_t>(kOneSecond)) {
                        mLastScreenSaverCheck = now;
                        IdleScreenSaverCheck(now);
                    }
                    {
                        if (!allowSleep)
                            return false;
                        ++mSleepCount;
                        Sleep(static_cast<DWORD>(ms));
                        slept = ms;
                    }
                }
            }
        }
    } else {
        doThrottle = false;
    }

    if (doThrottle && mThrottleLoading) {
        DWORD now = timeGetTime();
        int32_t ms = 2 * (LoopTimeDiff(now, start) - slept) - slept;
        ms = std::min(ms, kMaxThrottleMs);
        // Never a sleep of zero or less.
        if (ms > 0) {
            if (!allowSleep)
                return false;
            Sleep(static_cast<DWORD>(ms));
        }
    }

    SweepDeferredDeletes();
    return true;
}

bool PavoAppBase::DoUpdateFrames()
{
    PerfSection section("PavoAppBase::DoUpdateFrames");
    if (mDisplayIdle)
        return false;
    if (!mPlaying) {
        if (mLoadingDone && !mLoadingHandedOver) {
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
            mLoadingHandedOver = true;
            mThrottleLoading = false;
            OnBackgroundLoadDone();
            if (mRecording) {
                DemoCommand handOver;
                handOver.mId = DEMO_LOADING_DONE;
                DemoWriteCommand(handOver);
            }
        }
        UpdateTick();
        return true;
    }
    // Playback hands over where the recording did, once the loading thread is really done too,
    // and runs no update while a recorded command is due.
    if (mDemoLoadingDoneReplayed) {
        if (!mLoadingDone)
            return false;
        mDemoLoadingDoneReplayed = false;
        if (!mLoadingHandedOver) {
            SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_NORMAL);
            mLoadingHandedOver = true;
            mThrottleLoading = false;
            OnBackgroundLoadDone();
        }
    }
    if (DemoReadCommandHeader()) {
        // A value recorded before this update that nobody asked for: the run went another way.
        if (DemoValuePending())
            DemoStop(DemoCommandName(mDemoShortForm, mDemoCommandId) + " not asked for");
        return false;
    }
    UpdateTick();
    return true;
}

void PavoAppBase::UpdateTick()
{
    FlushFrameHash();
    ++mUpdateCount;
    if (!mMinimized && mWidgetManager && mWidgetManager->UpdateFrame())
        ++mChangedUpdateCount;
    if (mMusicInterface)
        mMusicInterface->UpdateFades();
    if (mPurgeSharedImagesFlag)
        PurgeSharedImages();
    RecordFrameHash();
}

void PavoAppBase::UpdateSmoothFraction(float fraction)
{
    if (!mRefreshPaced || mMinimized || !mWidgetManager)
        return;
    PerfSection section("WidgetManager::UpdateFrame");
    mWidgetManager->UpdateFrameSmooth(fraction);
}

bool PavoAppBase::DrawDirtyStuff()
{
    PerfSection section("PavoAppBase::DrawDirtyStuff");
    mFrameHashDrawDue = false;
    // Presents stop at shutdown: the screen keeps the last frame drawn, which the loop's end shows.
    if (mShutdown)
        return false;
    DWORD stepStart = timeGetTime();
    if (mDisplayLost) {
        Redraw(nullptr);
        return false;
    }
    if (LoopTimeDiff(stepStart, mLastScreenSaverCheck) > static_cast<int32_t>(kOneSecond)) {
        mLastScreenSaverCheck = stepStart;
        IdleScreenSaverCheck(stepStart);
    }
    if (mDisplayIdle) {
        // Nothing to draw until the screen saver ends: the loop sleeps meanwhile.
        mUpdatedSinceDraw = false;
        return false;
    }

    if (FramesUnwatched()) {
        // The overlays keep their own time (the time left is redrawn once a second of draw steps),
        // so they step here as they would in a watched playback.
        PrepareDeveloperOverlays();
        // The frame is owed, unless a hash asks for it, input soon takes it or drawing it changes
        // what the widgets do next.
        mFrameOwed = true;
        if (UnwatchedDrawNeeded()) {
            DrawWidgetsUnpresented();
            HashDrawnFrame();
        }
        mFrameHashPending = 0;
        mUpdatedSinceDraw = false;
        mForceRedraw = false;
        return false;
    }
    PrepareDeveloperOverlays();

    bool drew = false;
    if (mWidgetManager && mWidgetManager->mScreenImage) {
        mDrawing = true;
        drew = mWidgetManager->DrawScreen();
        mDrawing = false;
        HashDrawnFrame();
    }
    DWORD now = timeGetTime();
    // A frame drawn for a hash alone is still to be shown.
    bool wanted = drew || mPresentOwed || LoopTimeDiff(now, mLastDrawTime) >= static_cast<int32_t>(kOneSecond) ||
                  mForceRedraw;
    if (!wanted || LoopTimeDiff(now, mNextDrawTime) < 0) {
        mUpdatedSinceDraw = false;
        mLastDrawWasEmpty = true;
        return false;
    }

    ++mDrawCount;
    mLastDrawWasEmpty = false;
    mDrawTime += LoopTimeDiff(now, stepStart);
    BlitDeveloperOverlays();
    if (mWaitForVSync && mIsWindowed && mDDInterface) {
        int32_t period = mDDInterface->mMillisecondsPerFrame;
        int32_t wait = period - LoopTimeDiff(timeGetTime(), mLastDrawTime);
        if (wait > 0)
            Sleep(static_cast<DWORD>(wait));
    }
    DWORD presentStart = timeGetTime();
    mLastDrawTime = presentStart;
    Redraw(nullptr);
    mPresentOwed = false;
    RestoreUnderDeveloperOverlays();
    DWORD presentEnd = timeGetTime();
    if (mLastProcessTime != 0)
        mUpdateAccumulator =
            std::min(mUpdateAccumulator + static_cast<double>(LoopTimeDiff(presentEnd, mLastProcessTime)), kMaxAccumulated);
    mLastProcessTime = presentEnd;
    mLastPresentTime = LoopTimeDiff(presentEnd, presentStart);

    if (mLoadingStarted && !mLoadingDone) {
        // While loading, presents come at least 50 ms apart, so the loading thread gets the time.
        int32_t duration = LoopTimeDiff(presentEnd, stepStart);
        mNextDrawTime += static_cast<DWORD>(std::max(duration, 15) + 35);
        if (LoopTimeDiff(presentEnd, mNextDrawTime) >= 0)
            mNextDrawTime = presentEnd;
    } else {
        mNextDrawTime = presentEnd;
    }
    mUpdatedSinceDraw = false;
    mForceRedraw = false;
    return true;
}

bool PavoAppBase::FramesUnwatched() const
{
    return mDrawOnlyTakenFrames && mPlaying;
}

bool PavoAppBase::DemoTakesFrameSoon() const
{
    // The next draw step comes after the next phase, which runs at most the accumulator's 20
    // updates (200 ms of 10 ms updates, fractional steps included), and at most
    // ceil(speed x 10) once loading is handed over. Every update's input comes before its phase's
    // draw step, so the input of the phase's last update still sees this step's frame; a frame
    // taken further ahead sees a later draw step's. A playback also draws every 10th update's
    // frame, before that update's input (or, when a fractional step follows it, before the input
    // ahead of that step), and ends its phase there with a draw before the input of the update
    // just run: that input sees the frame of such a draw step, and no input from the next 10th
    // update on sees this step's.
    constexpr int32_t kAccumulatedUpdates = 20;
    const int32_t perPhase = static_cast<int32_t>(std::ceil(mSpeedFactor * 10.0));
    const int32_t reach = mLoadingHandedOver ? std::min(perPhase, kAccumulatedUpdates) : kAccumulatedUpdates;
    const int32_t nextTenth = (mUpdateCount / kFrameHashEvery + 1) * kFrameHashEvery;
    const int32_t lastSeeing = std::min(mUpdateCount + reach, nextTenth - 1);
    auto next = mDrawBeforeInput ? std::lower_bound(mDemoTakenUpdates.begin(), mDemoTakenUpdates.end(), mUpdateCount)
                                 : std::upper_bound(mDemoTakenUpdates.begin(), mDemoTakenUpdates.end(), mUpdateCount);
    return next != mDemoTakenUpdates.end() && *next <= lastSeeing;
}

bool PavoAppBase::DrawChangesState()
{
    return false;
}

bool PavoAppBase::UnwatchedDrawNeeded()
{
    return (mFrameHashPending != 0 && FrameHashesAsked()) || DemoTakesFrameSoon() || DrawChangesState();
}

void PavoAppBase::DrawWidgetsUnpresented()
{
    if (mWidgetManager && mWidgetManager->mScreenImage) {
        mDrawing = true;
        if (mWidgetManager->DrawScreen())
            mPresentOwed = true;
        mDrawing = false;
    }
    mFrameOwed = false;
}

void PavoAppBase::DrawOwedFrame()
{
    if (mFrameOwed && FramesUnwatched())
        DrawWidgetsUnpresented();
}

void PavoAppBase::PresentOwedFrame()
{
    DrawOwedFrame();
    if (!mPresentOwed || mDisplayLost)
        return;
    // The run's last frame as the loop would have shown it, developer overlays and all. The loop
    // has ended: Redraw lets this one present through. Unwatched, the overlays stepped at every
    // draw step already; one more step here would show a later time than a watched run.
    if (!FramesUnwatched())
        PrepareDeveloperOverlays();
    BlitDeveloperOverlays();
    mPresentingLastFrame = true;
    Redraw(nullptr);
    mPresentingLastFrame = false;
    RestoreUnderDeveloperOverlays();
    mPresentOwed = false;
}

void PavoAppBase::Redraw(const Rect* rect)
{
    PerfSection section("PavoAppBase::Redraw");
    ++mRedrawCount;
    if (mDrawing || (mShutdown && !mPresentingLastFrame) || mDisplayIdle || !mDDInterface)
        return;
    if (mDDInterface->Redraw(rect)) {
        mDisplayLost = false;
        return;
    }
    mDisplayLost = true;
    if (mShutdown)
        return;
    DWORD now = timeGetTime();
    bool attempt = (mActive || (LoopTimeDiff(now, mLastRecoveryTime) > static_cast<int32_t>(kOneSecond) && mIsWindowed)) &&
                   !mMinimized;
    if (!attempt)
        return;
    mLastRecoveryTime = now;
    if (mWidgetManager)
        mWidgetManager->mScreenImage = nullptr;

    if (mIsWindowed && mWidth >= GetSystemMetrics(SM_CXFULLSCREEN) && mHeight >= GetSystemMetrics(SM_CYFULLSCREEN)) {
        if (mFullscreenFailed) {
            ShowPopupText(GetString("PLEASE_SET_COLOR_DEPTH", L"Please set your desktop color depth to 16 bit."));
            Shutdown();
        } else {
            mForceFullscreen = true;
            ChangeScreenMode(false);
        }
        return;
    }
    int32_t result = InitDisplay();
    if (result == DDInterface::RESULT_INVALID_COLORDEPTH && mIsWindowed) {
        if (mActive) {
            mForceFullscreen = true;
            mWindowColorDepthFailed = true;
            ChangeScreenMode(false);
        }
    } else if (result == DDInterface::RESULT_3D_FAIL) {
        Switch3D(false, true);
    } else if (result == DDInterface::RESULT_OK) {
        mDisplayLost = false;
        RestoreImages();
        GiveScreenImageToWidgets();
        mLastDisplayReset = timeGetTime();
    }
    // Any other failure: the next draw step tries again.
}

void PavoAppBase::ResetFrameTiming()
{
    mUpdateAccumulator = 0.0;
    mLastProcessTime = timeGetTime();
}

} // namespace Pavo
