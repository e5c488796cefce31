// The classes behind IDirectSound and IDirectSoundBuffer.  Internal to the stand-in.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/dsound/DSound.h"
#include "platform/dsound/PcmVoice.h"

namespace Pavo::Audio {

class SoundBuffer;

// What buffers know of the object that made them; it outlives the object itself, so a buffer
// released after its DirectSound object stays safe to call.
struct DeviceState
{
    std::atomic<bool> alive{true};
    std::atomic<DWORD> level{0};
    std::mutex mutex; // guards the lists below
    std::vector<std::weak_ptr<PcmVoice>> voices;
    SoundBuffer* primary = nullptr;
};

// The result a test asked a call to answer, or S_OK.
HRESULT InjectedFault(const char* call);

// Checks a PCM format a buffer may take: DS_OK, DSERR_INVALIDPARAM or DSERR_BADFORMAT.
HRESULT CheckPcmFormat(const WAVEFORMATEX* format);

class SoundBuffer final : public IDirectSoundBuffer
{
public:
    // The primary buffer.
    explicit SoundBuffer(std::shared_ptr<DeviceState> device);
    // A secondary buffer over data (shared with duplicates).
    SoundBuffer(std::shared_ptr<DeviceState> device, std::shared_ptr<PcmData> data, DWORD flags);

    HRESULT QueryInterface(REFIID iid, void** object) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetCaps(LPDSBCAPS caps) override;
    HRESULT GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor) override;
    HRESULT GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten) override;
    HRESULT GetVolume(LPLONG volume) override;
    HRESULT GetPan(LPLONG pan) override;
    HRESULT GetFrequency(LPDWORD frequency) override;
    HRESULT GetStatus(LPDWORD status) override;
    HRESULT Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2, LPDWORD bytes2,
                 DWORD flags) override;
    HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) override;
    HRESULT SetCurrentPosition(DWORD position) override;
    HRESULT SetFormat(LPCWAVEFORMATEX format) override;
    HRESULT SetVolume(LONG volume) override;
    HRESULT SetPan(LONG pan) override;
    HRESULT SetFrequency(DWORD frequency) override;
    HRESULT Stop() override;
    HRESULT Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2) override;
    HRESULT Restore() override;

    bool IsPrimary() const { return !mVoice; }
    // A new secondary buffer over the same data, with this one's volume, pan and frequency,
    // stopped at position 0.
    SoundBuffer* Duplicate();

private:
    ~SoundBuffer() override;
    HRESULT CheckSecondary(DWORD control) const;
    void ApplyGains();

    struct PendingLock
    {
        std::unique_ptr<uint8_t[]> copy;
        DWORD offset;
        DWORD size1;
        DWORD size2;
    };

    std::atomic<ULONG> mRefs{1};
    std::shared_ptr<DeviceState> mDevice;
    DWORD mFlags;
    WAVEFORMATEX mPrimaryFormat{};
    std::shared_ptr<PcmVoice> mVoice; // null for the primary
    LONG mVolume = 0;
    LONG mPan = 0;
    std::mutex mLockMutex;
    std::vector<PendingLock> mLocks;
};

} // namespace Pavo::Audio
