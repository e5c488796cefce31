// The sound manager over DirectSound: 256 sound slots, each a static buffer of decoded PCM with a
// default volume and pan, and up to 32 playing instances made by duplicating a slot's buffer.
// Without a window or without DirectSound it is silent and every load "succeeds".
#pragma once

#include <cstdint>
#include <string>

#include "framework/audio/SoundManager.h"
#include "platform/dsound/DSound.h"

namespace Pavo {

struct FMOD_INSTANCE;

class DSoundManager : public SoundManager
{
public:
    static constexpr int kSlots = 256;
    static constexpr int kInstances = 32;
    // The flags of every sound buffer: static, software, frequency, pan, volume, global focus.
    static constexpr DWORD kBufferFlags = 0x80EA;

    DSoundManager(HWND window, bool useFmod);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool IsInitialized() override;
    int LoadSound(const std::string& name) override;
    bool LoadSoundAt(int id, const std::string& name) override;
    void FreeSoundSlot(int id) override;
    void SetOverallVolume(double volume) override;
    bool SetDefaultVolume(int id, double volume) override;
    bool SetDefaultPan(int id, int pan) override;
    SoundInstance* CreateInstance(int id) override;
    void ReleaseAllSounds() override;
    void ReleaseAllInstances() override;
    double GetMixerVolume() override;
    void SetMixerVolume(double volume) override;
    void Idle() override;
    void AttachToWindow(HWND window, bool windowed) override;
    void StopAll() override;
    int FindFreeSoundSlot() override;
    int CountLoadedSounds() override;

    // For the loaders and for inspection.
    IDirectSound* GetDirectSound() const { return mDirectSound; }
    IDirectSoundBuffer* GetPrimaryBuffer() const { return mPrimaryBuffer; }
    double GetMasterVolume() const { return mMasterVolume; }
    bool UsesFmod() const { return mUseFmod; }
    FMOD_INSTANCE* GetFmod() const { return mFmod; }
    IDirectSoundBuffer* GetSoundBuffer(int id) const { return ValidId(id) ? mSlots[id].buffer : nullptr; }
    const std::string& GetSoundFileName(int id) const;
    int32_t GetSoundDataSize(int id) const { return ValidId(id) ? mSlots[id].dataSize : 0; }
    SoundInstance* GetInstanceSlot(int index) const
    {
        return index >= 0 && index < kInstances ? mInstances[index] : nullptr;
    }
    // Makes slot id's buffer (kBufferFlags) for PCM of the format and size; null on failure.
    IDirectSoundBuffer* MakeSlotBuffer(int id, const WAVEFORMATEX& format, DWORD bytes);
    // Releases slot id's buffer after a failed load (the name stays).
    void DropSlotBuffer(int id);
    void SetSlotDataSize(int id, int32_t bytes);

    static bool ValidId(int id) { return id >= 0 && id < kSlots; }

private:
    struct Slot
    {
        IDirectSoundBuffer* buffer = nullptr;
        std::string fileName;
        int32_t dataSize = 0;
        double baseVolume = 1.0;
        int32_t basePan = 0;
    };

    bool SlotIsEmpty(int id) const { return !mSlots[id].buffer && mSlots[id].fileName.empty(); }
    // The instance slot to use, after the purge; -1 when all are busy.
    int FindInstanceSlot();

    Slot mSlots[kSlots];
    IDirectSoundBuffer* mPrimaryBuffer = nullptr;
    IDirectSound* mDirectSound = nullptr;
    bool mUseFmod;
    FMOD_INSTANCE* mFmod = nullptr;
    double mMasterVolume = 1.0;
    uint32_t mLastPurgeTime = 0;
    SoundInstance* mInstances[kInstances] = {};
};

// The buffer volume in hundredths of a decibel for a linear level: the whole part of
// 2333 * (log10(9v + 1) - 1), and silence (-10000) below -2000 or for levels of 0 and less.
int32_t SoundVolumeToHundredthsDb(double level);

} // namespace Pavo
