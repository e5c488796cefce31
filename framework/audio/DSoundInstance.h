// One playing sound: a duplicate of its sound's buffer with its own volume, pan, pitch and play
// state.  Without a source buffer (no DirectSound) it plays nothing.
#pragma once

#include <cstdint>

#include "framework/audio/SoundInstance.h"
#include "platform/dsound/DSound.h"

namespace Pavo {

class DSoundManager;

class DSoundInstance : public SoundInstance
{
public:
    // A failed duplication of the source buffer ends the process (see the source).
    DSoundInstance(DSoundManager* manager, IDirectSoundBuffer* sourceBuffer);
    ~DSoundInstance() override;
    DSoundInstance(const DSoundInstance&) = delete;
    DSoundInstance& operator=(const DSoundInstance&) = delete;

    void Release() override;
    void SetDefaultVolume(double volume) override;
    void SetDefaultPan(int pan) override;
    void ShiftPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool WasReleased() override;
    double GetVolume() override;

    IDirectSoundBuffer* GetBuffer() const { return mBuffer; }
    bool GetAutoRelease() const { return mAutoRelease; }
    void SetAutoRelease(bool autoRelease) { mAutoRelease = autoRelease; }

private:
    void ApplyVolume();

    DSoundManager* mManager;
    IDirectSoundBuffer* mSourceBuffer;
    IDirectSoundBuffer* mBuffer = nullptr;
    bool mAutoRelease = false;
    bool mPlayed = false;
    bool mReleased = false;
    int32_t mBasePan = 0;
    int32_t mPan = 0;
    double mBaseVolume = 1.0;
    double mVolume = 1.0;
    int32_t mBaseFrequency = 44100;
};

} // namespace Pavo
