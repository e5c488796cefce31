// The sound-effect manager: loaded sounds in numbered slots, and playing instances of them.
#pragma once

#include <string>

#include "framework/audio/SoundInstance.h"
#include "platform/win32/WinTypes.h"

namespace Pavo {

class SoundManager
{
public:
    virtual ~SoundManager() = default;
    virtual bool IsInitialized() = 0;
    // The slot already holding `name`, else the highest empty slot loaded from it; -1 on failure.
    virtual int LoadSound(const std::string& name) = 0;
    virtual bool LoadSoundAt(int id, const std::string& name) = 0;
    virtual void FreeSoundSlot(int id) = 0;
    virtual void SetOverallVolume(double volume) = 0;
    virtual bool SetDefaultVolume(int id, double volume) = 0;
    virtual bool SetDefaultPan(int id, int pan) = 0;
    virtual SoundInstance* CreateInstance(int id) = 0;
    virtual void ReleaseAllSounds() = 0;
    virtual void ReleaseAllInstances() = 0;
    virtual double GetMixerVolume() = 0;
    virtual void SetMixerVolume(double volume) = 0;
    virtual void Idle() = 0;
    // The main window was made again, windowed or full screen.
    virtual void AttachToWindow(HWND window, bool windowed) = 0;
    virtual void StopAll() = 0;
    // The lowest empty slot (neither sound nor name), -1 when none.
    virtual int FindFreeSoundSlot() = 0;
    virtual int CountLoadedSounds() = 0;
};

} // namespace Pavo
