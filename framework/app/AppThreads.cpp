// The program's own threads besides the main one: the cursor thread, which hands the mouse
// position to the display every 10 ms so the software cursor moves between frames, and the
// loading thread, which loads a board's images while the main thread animates the loading screen.
// Both are joined: the cursor thread by Shutdown, the loading thread at its hand-over wait and at
// destruction.
#include "framework/app/PavoAppBase.h"

#include "framework/graphics/DDInterface.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cstdio>

namespace Pavo {

namespace {

constexpr DWORD kCursorPollMs = 10;
constexpr DWORD kLoadingPollMs = 20;
// The cursor stops following while the loop is late by more than a refresh period and this.
constexpr int32_t kCursorStallSlackMs = 5;

} // namespace

void PavoAppBase::StartCursorThread()
{
    if (mCursorThreadRunning.exchange(true))
        return;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    mCursorThread = std::thread([this]() {
        CoInitialize(nullptr);
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
        int32_t rememberedX = 0;
        int32_t rememberedY = 0;
        for (;;) {
            // The generation before the flags: a stop that comes after this wakes the sleep below.
            unsigned long long generation = PavoClockWakeGeneration();
            if (mShutdown || mStopCursorThread)
                break;
            CursorThreadStep(rememberedX, rememberedY);
            PavoSleepUnlessWoken(kCursorPollMs, generation);
        }
        mCursorThreadRunning = false;
    });
}

void PavoAppBase::CursorThreadStep(int32_t& rememberedX, int32_t& rememberedY)
{
    DDInterface* display = mDDInterface;
    if (!display)
        return;
    POINT position{0, 0};
    if (mPlaying) {
        position.x = mDemoMouseX;
        position.y = mDemoMouseY;
    } else {
        GetCursorPos(&position);
        if (mHWnd)
            ScreenToClient(mHWnd, &position);
    }
    if (mDrawCount > 0) {
        rememberedX = display->mCursorX;
        rememberedY = display->mCursorY;
    }
    if (position.x == rememberedX && position.y == rememberedY)
        return;
    int32_t late = static_cast<int32_t>(timeGetTime() - mNextDrawTime.load());
    if (late <= display->mMillisecondsPerFrame + kCursorStallSlackMs)
        display->SetCursorPos(position.x, position.y);
    // While the loop stalls the cursor stays where it was last drawn.
    rememberedX = position.x;
    rememberedY = position.y;
}

void PavoAppBase::StopCursorThread()
{
    mStopCursorThread = true;
    if (!mCursorThread.joinable() || mCursorThread.get_id() == std::this_thread::get_id())
        return;
    // Woken rather than waited for: the manual clock then moves by nothing at shutdown, so a
    // run's time does not depend on how the threads were scheduled.
    PavoClockWakeSleepers();
    mCursorThread.join();
}

void PavoAppBase::BeginBackgroundLoading()
{
    if (mLoadingStarted)
        return;
    // A finished thread of an earlier loading is collected before the next one starts.
    if (mLoadingThread.joinable())
        mLoadingThread.join();
    mThrottleLoading = true;
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_ABOVE_NORMAL);
    mLoadingStarted = true;
    mLoadingThread = std::thread([this]() {
        CoInitialize(nullptr);
        LoadInBackground();
        char line[64];
        std::snprintf(line, sizeof line, "Resource Loading Time: %d\r\n",
                      static_cast<int>(GetTickCount() - mConstructTick));
        OutputDebugStringA(line);
        mLoadingDone = true;
    });
}

void PavoAppBase::LoadInBackground() {}

float PavoAppBase::GetLoadingThreadProgress() const
{
    if (mLoadingHandedOver)
        return 1.0f;
    if (!mLoadingStarted)
        return 0.0f;
    int32_t total = mLoadingTotal;
    if (total == 0)
        return 0.0f;
    return std::min(static_cast<float>(mLoadingCount) / static_cast<float>(total), 1.0f);
}

void PavoAppBase::WaitForLoadingThread()
{
    // Main-thread sleeps: on the manual clock they move time, so the loading thread's own waits end.
    while (mLoadingStarted && !mLoadingDone)
        Sleep(kLoadingPollMs);
    if (mLoadingThread.joinable())
        mLoadingThread.join();
}

void PavoAppBase::StopProgramThreads()
{
    // Nothing the threads use may be freed (nor the exit-time saving run) before they are gone.
    StopCursorThread();
    if (mLoadingThread.joinable() && mLoadingThread.get_id() == std::this_thread::get_id())
        return; // a fatal end from the loading thread itself
    WaitForLoadingThread();
}

} // namespace Pavo
