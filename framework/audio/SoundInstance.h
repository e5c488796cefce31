// One playing sound, made by a SoundManager.
#pragma once

namespace Pavo {

class SoundInstance
{
public:
    virtual ~SoundInstance() = default;
    // Stops the sound; the manager deletes the instance later.  Not to be used afterwards.
    virtual void Release() = 0;
    virtual void SetDefaultVolume(double volume) = 0;
    virtual void SetDefaultPan(int pan) = 0;
    virtual void ShiftPitch(double semitones) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int pan) = 0;
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool WasReleased() = 0;
    virtual double GetVolume() = 0;
};

} // namespace Pavo
