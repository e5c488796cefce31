/*
 * Plays one copy of a sound slot's buffer: the constructor duplicates the source buffer through
 * the manager's DirectSound object, and each setter pushes its value straight to that duplicate.
 * The volume sent is instance volume times default volume times the manager's master volume; the
 * pan sent is default pan plus instance pan. The manager polls WasReleased to find finished
 * auto-release instances and deletes them.
 */
#include "framework/audio/DSoundInstance.h"

#include <cmath>
#include <cstdlib>

#include "framework/audio/DSoundManager.h"
#include "framework/log/ProcessLog.h"
#include "platform/win32/WinMessageBox.h"

namespace Pavo {

namespace {

// The errors a failed duplication is reported by name; any other is only logged.
const char* DuplicationErrorName(HRESULT hr)
{
    switch (hr) {
    case DSERR_OUTOFMEMORY:
        return "DSERR_OUTOFMEMORY";
    case DSERR_INVALIDPARAM:
        return "DSERR_INVALIDPARAM";
    case DSERR_ALLOCATED:
        return "DSERR_ALLOCATED";
    case DSERR_INVALIDCALL:
        return "DSERR_INVALIDCALL";
    case DSERR_UNINITIALIZED:
        return "DSERR_UNINITIALIZED";
    default:
        return nullptr;
    }
}

constexpr double kSemitone = 1.0594630943592953;

} // namespace

DSoundInstance::DSoundInstance(DSoundManager* manager, IDirectSoundBuffer* sourceBuffer)
    : mManager(manager), mSourceBuffer(sourceBuffer)
{
    if (mSourceBuffer) {
        HRESULT hr = mManager->GetDirectSound()->DuplicateSoundBuffer(mSourceBuffer, &mBuffer);
        if (FAILED(hr)) {
            // Without its buffer the game cannot go on; the exit code says it failed.
            if (const char* name = DuplicationErrorName(hr)) {
                MessageBoxA(nullptr, name, "Hey", MB_OK);
            } else {
                PLOG_ERROR("DuplicateSoundBuffer failed: 0x%08X", static_cast<unsigned>(hr));
            }
            std::exit(1);
        }
        // mBaseFrequency keeps 44100 unless the duplicate reports its own rate; ShiftPitch always
        // scales from this value, so pitch shifts do not add up.
        DWORD frequency = 0;
        if (SUCCEEDED(mBuffer->GetFrequency(&frequency)))
            mBaseFrequency = static_cast<int32_t>(frequency);
    }
    ApplyVolume();
}

DSoundInstance::~DSoundInstance()
{
    if (mBuffer)
        mBuffer->Release();
}

// The buffer is not freed here; the flag only lets the manager's purge delete the instance, and
// the destructor then releases the buffer.
void DSoundInstance::Release()
{
    Stop();
    mReleased = true;
}

void DSoundInstance::SetDefaultVolume(double volume)
{
    mBaseVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetDefaultPan(int pan)
{
    mBasePan = pan;
    if (mBuffer)
        mBuffer->SetPan(mBasePan + mPan);
}

void DSoundInstance::ShiftPitch(double semitones)
{
    if (!mBuffer)
        return;
    // Example: 12 semitones up from 44100 Hz gives about 88200 Hz, 12 down about 22050 Hz. Results
    // outside the DirectSound range are clamped before the call.
    double frequency = mBaseFrequency * std::pow(kSemitone, semitones);
    if (!(frequency >= DSBFREQUENCY_MIN)) // also a NaN
        frequency = DSBFREQUENCY_MIN;
    if (frequency > DSBFREQUENCY_MAX)
        frequency = DSBFREQUENCY_MAX;
    mBuffer->SetFrequency(static_cast<DWORD>(frequency));
}

void DSoundInstance::SetVolume(double volume)
{
    mVolume = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan)
{
    mPan = pan;
    if (mBuffer)
        mBuffer->SetPan(mBasePan + mPan);
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    // Stop rewinds and clears the auto-release flag, so a replay starts at the beginning and keeps
    // only this call's flag.
    Stop();
    mAutoRelease = autoRelease;
    // Set even without a buffer, so a silent instance still counts as played and can be
    // auto-released.
    mPlayed = true;
    if (!mBuffer)
        return false;
    return SUCCEEDED(mBuffer->Play(0, 0, looping ? DSBPLAY_LOOPING : 0));
}

void DSoundInstance::Stop()
{
    if (mBuffer) {
        mBuffer->Stop();
        mBuffer->SetCurrentPosition(0);
    }
    mAutoRelease = false;
}

bool DSoundInstance::IsPlaying()
{
    if (!mPlayed || !mBuffer)
        return false;
    DWORD status = 0;
    return SUCCEEDED(mBuffer->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
}

bool DSoundInstance::WasReleased()
{
    // An instance releases itself here the first time it is seen stopped after playing with
    // auto-release on. Stop clears that flag, so a sound that was stopped is not released this
    // way.
    if (!mReleased && mAutoRelease && mPlayed && !IsPlaying())
        Release();
    return mReleased;
}

double DSoundInstance::GetVolume()
{
    return mVolume;
}

void DSoundInstance::ApplyVolume()
{
    if (mBuffer)
        mBuffer->SetVolume(SoundVolumeToHundredthsDb(mVolume * mBaseVolume * mManager->GetMasterVolume()));
}

} // namespace Pavo
