/*
 * Implements DirectSound buffers over the shared mixer. A primary buffer has no voice: it only
 * records a format and reports success. Each secondary buffer owns a PcmVoice over PcmData that
 * its duplicates share; the voice is added to the device's list and attached to the mixer when the
 * buffer is made, and detached when it is destroyed. Calls pass CheckSecondary, then read or
 * change the voice under a Change() guard, so each effect lands on the clock frame of the call.
 * Lock hands out private copies of the bytes, and Unlock writes them back into the shared data.
 */
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dsound/DSoundObjects.h"
#include "platform/win32/WinDebug.h"

namespace Pavo::Audio {

namespace {

// The interface id that QueryInterface accepts alongside IID_IDirectSoundBuffer.
const GUID kBufferIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

bool SameGuid(const GUID& a, const GUID& b)
{
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

Mixer& TheMixer()
{
    return Mixer::Instance();
}

// Counts secondary buffers made, duplicates included; read through PavoDSoundBuffersMade.
std::atomic<unsigned> g_buffersMade{0};

} // namespace

// A primary buffer has no voice, so every method that touches mVoice first rules out IsPrimary.
SoundBuffer::SoundBuffer(std::shared_ptr<DeviceState> device)
    : mDevice(std::move(device)), mFlags(DSBCAPS_PRIMARYBUFFER)
{
    // A primary buffer starts at 22.05 kHz 8-bit stereo until the program sets its format.
    mPrimaryFormat = {WAVE_FORMAT_PCM, 2, 22050, 44100, 2, 8, 0};
}

SoundBuffer::SoundBuffer(std::shared_ptr<DeviceState> device, std::shared_ptr<PcmData> data, DWORD flags)
    : mDevice(std::move(device)), mFlags(flags & ~DSBCAPS_PRIMARYBUFFER)
{
    mVoice = std::make_shared<PcmVoice>(std::move(data));
    ++g_buffersMade;
    {
        std::lock_guard<std::mutex> lock(mDevice->mutex);
        mDevice->voices.push_back(mVoice);
    }
    // A new voice is not playing, so attaching it outside a guard changes nothing in the mix until
    // Play.
    TheMixer().Attach(mVoice);
}

SoundBuffer::~SoundBuffer()
{
    if (mVoice) {
        // Stop and Detach share one guard; a primary buffer has nothing to detach.
        auto lock = TheMixer().Change();
        mVoice->Stop();
        TheMixer().Detach(mVoice.get());
    }
}

HRESULT SoundBuffer::QueryInterface(REFIID iid, void** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    if (SameGuid(iid, kBufferIidUnknown) || SameGuid(iid, IID_IDirectSoundBuffer)) {
        AddRef();
        *object = static_cast<IDirectSoundBuffer*>(this);
        return DS_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG SoundBuffer::AddRef()
{
    return ++mRefs;
}

ULONG SoundBuffer::Release()
{
    ULONG left = --mRefs;
    // The primary clears the device's pointer only while it is still the device's primary, and
    // does so under the device mutex before deleting itself.
    if (left == 0) {
        if (IsPrimary()) {
            std::lock_guard<std::mutex> lock(mDevice->mutex);
            if (mDevice->primary == this)
                mDevice->primary = nullptr;
        }
        delete this;
    }
    return left;
}

// Secondary-only calls that need a control flag (0 for none) on a living device.
HRESULT SoundBuffer::CheckSecondary(DWORD control) const
{
    // The checks run in this order: a dead device first, then a primary buffer (CONTROLUNAVAIL
    // when a control was asked for, INVALIDCALL otherwise), then a missing control flag.
    if (!mDevice->alive.load())
        return DSERR_UNINITIALIZED;
    if (IsPrimary())
        return control ? DSERR_CONTROLUNAVAIL : DSERR_INVALIDCALL;
    if (control && !(mFlags & control))
        return DSERR_CONTROLUNAVAIL;
    return DS_OK;
}

HRESULT SoundBuffer::GetCaps(LPDSBCAPS caps)
{
    if (!caps || caps->dwSize != sizeof(DSBCAPS))
        return DSERR_INVALIDPARAM;
    caps->dwFlags = mFlags;
    caps->dwBufferBytes = IsPrimary() ? 0 : static_cast<DWORD>(mVoice->Data()->bytes.size());
    caps->dwUnlockTransferRate = 0;
    caps->dwPlayCpuOverhead = 0;
    return DS_OK;
}

HRESULT SoundBuffer::GetCurrentPosition(LPDWORD playCursor, LPDWORD writeCursor)
{
    if (HRESULT hr = CheckSecondary(0); FAILED(hr))
        return hr;
    // Change() renders up to the clock first, so the cursor is current. Whole frames times block
    // align: frame 100 of 16-bit stereo gives byte 400. Both cursors are reported the same.
    auto lock = TheMixer().Change();
    DWORD position = mVoice->Position() * mVoice->Data()->format.BlockAlign();
    if (playCursor)
        *playCursor = position;
    if (writeCursor)
        *writeCursor = position;
    return DS_OK;
}

HRESULT SoundBuffer::GetFormat(LPWAVEFORMATEX format, DWORD sizeAllocated, LPDWORD sizeWritten)
{
    // With no structure given, the call only reports the size it needs.
    if (!format) {
        if (!sizeWritten)
            return DSERR_INVALIDPARAM;
        *sizeWritten = sizeof(WAVEFORMATEX);
        return DS_OK;
    }
    if (sizeAllocated < sizeof(WAVEFORMATEX))
        return DSERR_INVALIDPARAM;
    if (IsPrimary()) {
        *format = mPrimaryFormat;
    } else {
        const PcmFormat& f = mVoice->Data()->format;
        format->wFormatTag = WAVE_FORMAT_PCM;
        format->nChannels = f.channels;
        format->nSamplesPerSec = f.rate;
        format->nBlockAlign = static_cast<WORD>(f.BlockAlign());
        // For example, 22050 Hz mono 16-bit gives 22050 * 2 = 44100 bytes a second.
        format->nAvgBytesPerSec = f.rate * f.BlockAlign();
        format->wBitsPerSample = f.bitsPerSample;
        format->cbSize = 0;
    }
    if (sizeWritten)
        *sizeWritten = sizeof(WAVEFORMATEX);
    return DS_OK;
}

HRESULT SoundBuffer::GetVolume(LPLONG volume)
{
    if (!volume)
        return DSERR_INVALIDPARAM;
    if (HRESULT hr = CheckSecondary(DSBCAPS_CTRLVOLUME); FAILED(hr))
        return hr;
    *volume = mVolume;
    return DS_OK;
}

HRESULT SoundBuffer::GetPan(LPLONG pan)
{
    if (!pan)
        return DSERR_INVALIDPARAM;
    if (HRESULT hr = CheckSecondary(DSBCAPS_CTRLPAN); FAILED(hr))
        return hr;
    *pan = mPan;
    return DS_OK;
}

HRESULT SoundBuffer::GetFrequency(LPDWORD frequency)
{
    if (!frequency)
        return DSERR_INVALIDPARAM;
    if (HRESULT hr = CheckSecondary(DSBCAPS_CTRLFREQUENCY); FAILED(hr))
        return hr;
    auto lock = TheMixer().Change();
    *frequency = mVoice->Frequency();
    return DS_OK;
}

HRESULT SoundBuffer::GetStatus(LPDWORD status)
{
    if (!status)
        return DSERR_INVALIDPARAM;
    *status = 0;
    if (IsPrimary())
        return DS_OK;
    // A buffer whose device has gone reports status 0 without touching the mixer.
    if (!mDevice->alive.load())
        return DS_OK; // stopped along with its device
    auto lock = TheMixer().Change();
    // A one-shot that has played its last frame reads as stopped, because the voice clears its
    // playing flag in the same block.
    if (mVoice->IsPlaying())
        *status = DSBSTATUS_PLAYING | (mVoice->IsLooping() ? DSBSTATUS_LOOPING : 0);
    return DS_OK;
}

HRESULT SoundBuffer::Lock(DWORD offset, DWORD bytes, LPVOID* audio1, LPDWORD bytes1, LPVOID* audio2,
                          LPDWORD bytes2, DWORD flags)
{
    if (HRESULT hr = CheckSecondary(0); FAILED(hr))
        return hr;
    // A failure from InjectedFault is returned as it is, before the pointers are checked.
    if (HRESULT hr = InjectedFault("Lock"); FAILED(hr))
        return hr;
    if (!audio1 || !bytes1)
        return DSERR_INVALIDPARAM;
    const DWORD size = static_cast<DWORD>(mVoice->Data()->bytes.size());
    // ENTIREBUFFER replaces both offset and bytes; FROMWRITECURSOR replaces only the offset, with
    // the current cursor.
    if (flags & DSBLOCK_ENTIREBUFFER) {
        offset = 0;
        bytes = size;
    } else if (flags & DSBLOCK_FROMWRITECURSOR) {
        DWORD play = 0;
        GetCurrentPosition(&play, nullptr);
        offset = play;
    }
    if (bytes == 0 || bytes > size || offset >= size)
        return DSERR_INVALIDPARAM;
    // A lock that wraps splits in two: with 1000 bytes, offset 800 and 500 bytes, size1 is 200 and
    // size2 is 300 from the start.
    DWORD size1 = std::min(bytes, size - offset);
    DWORD size2 = bytes - size1;
    if (size2 > 0 && (!audio2 || !bytes2))
        return DSERR_INVALIDPARAM; // the lock wraps but the caller cannot take the second part
    // A nothrow allocation, so running out of memory returns DSERR_OUTOFMEMORY instead of
    // throwing.
    PendingLock pending{std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]), offset, size1, size2};
    if (!pending.copy)
        return DSERR_OUTOFMEMORY;
    {
        // The copy is taken under the same guard that Unlock writes under, so it never holds half
        // of a write-back.
        auto lock = TheMixer().Change();
        const std::vector<uint8_t>& data = mVoice->Data()->bytes;
        std::memcpy(pending.copy.get(), data.data() + offset, size1);
        if (size2)
            std::memcpy(pending.copy.get() + size1, data.data(), size2);
    }
    *audio1 = pending.copy.get();
    *bytes1 = size1;
    if (audio2)
        *audio2 = size2 ? pending.copy.get() + size1 : nullptr;
    if (bytes2)
        *bytes2 = size2;
    std::lock_guard<std::mutex> lock(mLockMutex);
    // Each lock is kept under the address of its copy, which is what Unlock looks it up by.
    mLocks.push_back(std::move(pending));
    return DS_OK;
}

HRESULT SoundBuffer::Unlock(LPVOID audio1, DWORD bytes1, LPVOID audio2, DWORD bytes2)
{
    if (IsPrimary())
        return DSERR_INVALIDCALL;
    PendingLock pending;
    {
        std::lock_guard<std::mutex> lock(mLockMutex);
        auto it = std::find_if(mLocks.begin(), mLocks.end(),
                               [&](const PendingLock& l) { return l.copy.get() == audio1; });
        if (!audio1 || it == mLocks.end())
            return DSERR_INVALIDPARAM;
        // audio2 must point at the second part of the same copy.
        if (audio2 && audio2 != it->copy.get() + it->size1)
            return DSERR_INVALIDPARAM;
        pending = std::move(*it);
        mLocks.erase(it);
    }
    // Writing back under Change() renders up to the clock first, so frames due before the call
    // still play the old bytes. Each part is clamped to the size that was locked.
    auto lock = TheMixer().Change();
    std::vector<uint8_t>& data = mVoice->Data()->bytes;
    std::memcpy(data.data() + pending.offset, pending.copy.get(), std::min(bytes1, pending.size1));
    if (audio2)
        std::memcpy(data.data(), pending.copy.get() + pending.size1, std::min(bytes2, pending.size2));
    return DS_OK;
}

HRESULT SoundBuffer::Play(DWORD reserved, DWORD priority, DWORD flags)
{
    if (reserved != 0)
        return DSERR_INVALIDPARAM;
    (void)priority; // only buffers with deferred voice management use it
    if (!mDevice->alive.load())
        return DSERR_UNINITIALIZED;
    if (IsPrimary())
        return DS_OK; // the mix always runs
    bool looping = (flags & DSBPLAY_LOOPING) != 0;
    {
        auto lock = TheMixer().Change();
        // The position is kept, so a stopped buffer resumes where it stopped, and one that ran to
        // its end (which reset it to 0) plays again from the start.
        mVoice->Play(looping);
    }
    const PcmFormat& f = mVoice->Data()->format;
    PavoTrace("dsound play bytes=" + std::to_string(mVoice->Data()->bytes.size()) +
              " rate=" + std::to_string(mVoice->Frequency()) + " bits=" + std::to_string(f.bitsPerSample) +
              " channels=" + std::to_string(f.channels) + " looping=" + (looping ? "1" : "0"));
    return DS_OK;
}

HRESULT SoundBuffer::SetCurrentPosition(DWORD position)
{
    if (HRESULT hr = CheckSecondary(0); FAILED(hr))
        return hr;
    // Checked in bytes, then floored to a frame: byte 401 of 16-bit stereo is frame 100.
    if (position >= mVoice->Data()->bytes.size())
        return DSERR_INVALIDPARAM;
    auto lock = TheMixer().Change();
    mVoice->SetPosition(position / mVoice->Data()->format.BlockAlign());
    return DS_OK;
}

HRESULT SoundBuffer::SetFormat(LPCWAVEFORMATEX format)
{
    if (!mDevice->alive.load())
        return DSERR_UNINITIALIZED;
    if (!IsPrimary())
        return DSERR_INVALIDCALL;
    if (mDevice->level.load() < DSSCL_PRIORITY)
        return DSERR_PRIOLEVELNEEDED;
    if (HRESULT hr = CheckPcmFormat(format); FAILED(hr))
        return hr;
    mPrimaryFormat = *format;
    // Only a WAVEFORMATEX is kept, not any extra bytes, so cbSize is zeroed.
    mPrimaryFormat.cbSize = 0;
    return DS_OK;
}

void SoundBuffer::ApplyGains()
{
    uint32_t left = 0, right = 0;
    // Gains are computed outside the lock; only SetGains needs the guard. Volume -2000 with pan
    // 1000 gives left GainQ16(-3000) = 2072 and right GainQ16(-2000) = 6554.
    GainsFromVolumePan(mVolume, mPan, left, right);
    auto lock = TheMixer().Change();
    mVoice->SetGains(left, right);
}

HRESULT SoundBuffer::SetVolume(LONG volume)
{
    if (HRESULT hr = CheckSecondary(DSBCAPS_CTRLVOLUME); FAILED(hr))
        return hr;
    if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
        return DSERR_INVALIDPARAM;
    mVolume = volume;
    ApplyGains();
    return DS_OK;
}

HRESULT SoundBuffer::SetPan(LONG pan)
{
    if (HRESULT hr = CheckSecondary(DSBCAPS_CTRLPAN); FAILED(hr))
        return hr;
    if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
        return DSERR_INVALIDPARAM;
    mPan = pan;
    ApplyGains();
    return DS_OK;
}

HRESULT SoundBuffer::SetFrequency(DWORD frequency)
{
    if (HRESULT hr = CheckSecondary(DSBCAPS_CTRLFREQUENCY); FAILED(hr))
        return hr;
    // ORIGINAL is mapped to the data's own rate before the range check.
    if (frequency == DSBFREQUENCY_ORIGINAL)
        frequency = mVoice->Data()->format.rate;
    if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
        return DSERR_INVALIDPARAM;
    auto lock = TheMixer().Change();
    mVoice->SetFrequency(frequency);
    return DS_OK;
}

HRESULT SoundBuffer::Stop()
{
    if (!mDevice->alive.load())
        return DSERR_UNINITIALIZED;
    if (IsPrimary())
        return DS_OK;
    auto lock = TheMixer().Change();
    mVoice->Stop();
    return DS_OK;
}

HRESULT SoundBuffer::Restore()
{
    return DS_OK; // memory buffers are never lost
}

SoundBuffer* SoundBuffer::Duplicate()
{
    // The duplicate shares the PcmData, so a Lock and Unlock through either changes what both
    // play. Volume, pan and frequency are copied, but the new voice starts stopped at frame 0.
    auto* copy = new SoundBuffer(mDevice, mVoice->Data(), mFlags);
    copy->mVolume = mVolume;
    copy->mPan = mPan;
    copy->ApplyGains();
    auto lock = TheMixer().Change();
    copy->mVoice->SetFrequency(mVoice->Frequency());
    return copy;
}

} // namespace Pavo::Audio

// The number of secondary buffers made so far in the process.
unsigned PavoDSoundBuffersMade()
{
    return Pavo::Audio::g_buffersMade.load();
}
