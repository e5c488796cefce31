// What the developer watching a demo can do with it: the playback keys (speed, pause, single
// steps, jumps towards the end), the fast-forward that runs updates without drawing, and the
// jump-to-time and marker-list choices.
#include "framework/app/PavoAppBase.h"

#include "framework/audio/SoundManager.h"
#include "platform/win32/Win32.h"

#include <cwctype>

namespace Pavo {

namespace {

// During a fast-forward the screen is drawn at most once per this many milliseconds; between
// draws, updates run back to back without returning to the message loop.
constexpr DWORD kFastForwardDrawMs = 1000;
// Longest text kept as "DemoJumpTime", and the most read back.
constexpr size_t kJumpTextMax = 500;
// The registry read gets a buffer one byte longer than this, left zero, so the text ends in a zero
// even when the value fills the buffer.
constexpr DWORD kJumpReadMax = 1000;

// A signed difference of two tick counts, so it stays right across the counter's wraparound: later
// 5 and earlier 0xFFFFFFFB give 10.
int32_t DemoTimeDiff(DWORD later, DWORD earlier)
{
    return static_cast<int32_t>(later - earlier);
}

} // namespace

// Returns whether the key was a playback key. Letters are upper-cased first, so 'j' and 'J' both
// open Jump To Time.
bool PavoAppBase::OnDemoKey(wchar_t key)
{
    // Turns a time before the end into updates at one per frame time, with a zero frame time taken
    // as 1: with a 10 ms frame time, 30000 ms lands 3000 updates before the last.
    auto backFromEnd = [this](int32_t ms) { mDemoTargetUpdate = mDemoTotalUpdates - ms / std::max(mFrameTime, 1); };
    switch (std::towupper(static_cast<wint_t>(key))) {
    case L'+':
        mSpeedFactor *= 1.5;
        return true;
    case L'-':
        mSpeedFactor /= 1.5;
        return true;
    case L'=':
        mSpeedFactor = 1.0;
        return true;
    case L'0':
        mDemoTargetUpdate = mDemoTotalUpdates;
        return true;
    case L'4':
        backFromEnd(120000);
        return true;
    case L'5':
        backFromEnd(90000);
        return true;
    case L'6':
        backFromEnd(60000);
        return true;
    case L'7':
        backFromEnd(30000);
        return true;
    case L'8':
        backFromEnd(10000);
        return true;
    case L'9':
        backFromEnd(5000);
        return true;
    case L'J':
        ShowJumpToTimeDialog();
        return true;
    case L'L':
        ShowDemoPositionsDialog();
        return true;
    case L'M':
        mDemoFastForwardNoEnd = true;
        return true;
    case L'N':
        // A single step: the target is one update ahead, and the forced draw both shows that
        // update and keeps DemoFastForward from muting the sound.
        mDemoTargetUpdate = mUpdateCount + 1;
        mDemoForceDraw = true;
        return true;
    case L'P':
        mPaused = !mPaused;
        ResetFrameTiming();
        return true;
    case L'S':
        ToggleDemoSound();
        return true;
    default:
        return false;
    }
}

// The volumes are saved only when muting, so unmuting restores the levels saved at the last mute.
void PavoAppBase::ToggleDemoSound()
{
    if (!mDemoSoundOff) {
        mDemoSavedMusicVolume = mMusicVolume;
        mDemoSavedEffectsVolume = mEffectsVolume;
        SetMusicLevel(0.0);
        SetEffectsLevel(0.0);
    } else {
        SetMusicLevel(mDemoSavedMusicVolume);
        SetEffectsLevel(mDemoSavedEffectsVolume);
    }
    mDemoSoundOff = !mDemoSoundOff;
}

// Returns false when no fast-forward is wanted, so the caller runs a normal frame. Otherwise it
// runs updates until a draw is due, the target is reached or shutdown begins, and returns true.
// Sound muted for the run is stopped and restored by the first call that finds nothing left to do.
bool PavoAppBase::DemoFastForward()
{
    auto wanted = [this]() { return mUpdateCount < mDemoTargetUpdate || mDemoFastForwardNoEnd; };
    if (!wanted()) {
        if (mDemoFastForwardMuted) {
            mDemoFastForwardMuted = false;
            if (mSoundManager)
                mSoundManager->StopAll();
            UnmuteSound(true);
        }
        return false;
    }
    if (!mDemoFastForwardMuted && !mDemoForceDraw) {
        MuteSound(true);
        mDemoFastForwardMuted = true;
    }
    while (wanted() && !mShutdown) {
        ResetFrameTiming();
        PlayDemoCommands();
        if (!DoUpdateFrames())
            return true;
        float interval = 0.0f;
        float fraction = 1.0f;
        ComputeInterval(interval, fraction);
        // The fraction beyond one update is banked here and spent as extra updates: with a
        // fraction of 1.5, every second pass runs one more update.
        mFractionAccumulator += static_cast<double>(fraction) - 1.0;
        SweepDeferredDeletes();
        while (mFractionAccumulator >= 1.0) {
            PlayDemoCommands();
            if (!DoUpdateFrames())
                break;
            SweepDeferredDeletes();
            mFractionAccumulator -= 1.0;
        }
        UpdateSmoothFraction(fraction);
        SweepDeferredDeletes();
        DWORD now = GetTickCount();
        // With nothing left to play, a fast-forward with no end must still let messages in.
        bool ended = mDemoFastForwardNoEnd && DemoEnded();
        // Keeps updating without drawing until a second has passed since the last draw, unless a
        // draw is forced or an endless fast-forward has run out of demo.
        if (DemoTimeDiff(now, mDemoLastFastDraw) < static_cast<int32_t>(kFastForwardDrawMs) && !mDemoForceDraw && !ended)
            continue;
        mDemoForceDraw = false;
        mDemoLastFastDraw = now;
        DrawDirtyStuff();
        return true;
    }
    return true;
}

std::string PavoAppBase::ReadDemoJumpTime()
{
    std::string keyPath;
    std::string valueName;
    if (!RegistryLocation("DemoJumpTime", false, keyPath, valueName))
        return std::string();
    // Straight from the registry: reading it through the recorded layer would put playback out
    // of step with its recording.
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::string();
    char text[kJumpReadMax + 1] = {};
    DWORD type = REG_NONE;
    DWORD length = kJumpReadMax;
    bool ok = RegQueryValueExA(key, valueName.c_str(), nullptr, &type, reinterpret_cast<uint8_t*>(text), &length) ==
              ERROR_SUCCESS;
    RegCloseKey(key);
    if (!ok || type != REG_SZ)
        return std::string();
    // A value too long for the buffer fails the query and gives empty text; otherwise the text is
    // cut at its first zero byte within the length read.
    return std::string(text, strnlen(text, std::min<DWORD>(length, kJumpReadMax)));
}

void PavoAppBase::WriteDemoJumpTime(const std::string& text)
{
    std::string keyPath;
    std::string valueName;
    if (!RegistryLocation("DemoJumpTime", false, keyPath, valueName))
        return;
    HKEY key = nullptr;
    DWORD disposition = 0;
    LSTATUS status = RegCreateKeyExA(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                     KEY_ALL_ACCESS, nullptr, &key, &disposition);
    if (status == ERROR_SUCCESS) {
        // The stored size counts the terminating zero as well.
        std::string kept = text.substr(0, kJumpTextMax);
        status =
            RegSetValueExA(key, valueName.c_str(), 0, REG_SZ, reinterpret_cast<const uint8_t*>(kept.c_str()),
                           static_cast<DWORD>(kept.size() + 1));
        RegCloseKey(key);
    }
    TellRegistryChange(keyPath, valueName, "saved", status);
}

void PavoAppBase::ApplyJumpToTime(const std::string& text)
{
    std::string kept = text.substr(0, kJumpTextMax);
    WriteDemoJumpTime(kept);
    // The text is saved first so the dialog offers it again next time; the target counts back from
    // the demo's end.
    mDemoTargetUpdate = JumpTargetUpdate(kept, mDemoTotalUpdates, mFrameTime);
}

void PavoAppBase::ApplyDemoMarkerChoice(int32_t updateCount)
{
    // Fast-forward only moves ahead, so a marker at or before the current update is ignored.
    if (updateCount > mUpdateCount)
        mDemoTargetUpdate = updateCount;
}

} // namespace Pavo
