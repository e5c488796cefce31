/*
 * Keeps sound slots and playing instances over one DirectSound object. A slot holds a loaded
 * buffer with its file name, default volume and pan; CreateInstance copies a slot into a free
 * instance place, and instances that have finished are deleted lazily when a new place is needed.
 * A volume change on the manager is pushed to every live instance. Without DirectSound, instances
 * are made without buffers and play nothing.
 */
#include "framework/audio/DSoundManager.h"

#include <cmath>

#include "framework/audio/DSoundInstance.h"
#include "framework/audio/FmodInstance.h"
#include "framework/audio/WaveOutVolume.h"
#include "platform/win32/WinModule.h"
#include "platform/win32/WinTime.h"

namespace Pavo {

namespace {

const std::string kNoName;

} // namespace

int32_t SoundVolumeToHundredthsDb(double level)
{
    // Example: 1 gives 2333 * (log10(10) - 1) = 0; 0.5 gives 2333 * (log10(5.5) - 1), about
    // -605.6, truncated to -605; 0.01 gives about -2245, which is below -2000 and so becomes
    // silence.
    if (!(level > 0)) // no sound, and no logarithm of a negative number
        return DSBVOLUME_MIN;
    auto db = static_cast<int32_t>(2333.0 * (std::log10(9.0 * level + 1.0) - 1.0));
    return db < -2000 ? DSBVOLUME_MIN : db;
}

DSoundManager::DSoundManager(HWND window, bool useFmod) : mUseFmod(useFmod)
{
    if (!window)
        return;
    // The function is looked up in dsound.dll as loaded in the process; when it is not found or
    // creation fails, mDirectSound stays null and the manager is silent.
    auto create = reinterpret_cast<PFN_DirectSoundCreate>(
        GetProcAddress(GetModuleHandleA("dsound.dll"), "DirectSoundCreate"));
    if (!create || FAILED(create(nullptr, &mDirectSound, nullptr))) {
        mDirectSound = nullptr;
        return;
    }
    // FMOD is set up only once DirectSound exists, at a 44100 Hz mix rate.
    if (mUseFmod) {
        mFmod = AcquireFmodInstance();
        if (mFmod) {
            mFmod->SetHWND(window);
            mFmod->SetBufferSize(200);
            mFmod->Init(44100, 64, 2);
        }
    }
    // Priority level is needed to set the primary buffer's format. When it is refused, the normal
    // level is taken and the primary buffer is left null.
    if (FAILED(mDirectSound->SetCooperativeLevel(window, DSSCL_PRIORITY))) {
        mDirectSound->SetCooperativeLevel(window, DSSCL_NORMAL);
        return;
    }
    DSBUFFERDESC1 desc{sizeof(DSBUFFERDESC1), DSBCAPS_PRIMARYBUFFER, 0, 0, nullptr};
    if (SUCCEEDED(mDirectSound->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&desc), &mPrimaryBuffer,
                                                  nullptr))) {
        // 16-bit stereo at 44100 Hz: 4 bytes per frame, 44100 * 4 = 176400 bytes a second.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
        mPrimaryBuffer->SetFormat(&format);
    } else {
        mPrimaryBuffer = nullptr;
    }
}

DSoundManager::~DSoundManager()
{
    // Instances are deleted before the slot buffers they were duplicated from are released, and
    // FMOD is closed before DirectSound is released.
    ReleaseAllInstances();
    ReleaseAllSounds();
    if (mPrimaryBuffer) {
        mPrimaryBuffer->Release();
        mPrimaryBuffer = nullptr;
    }
    if (mDirectSound) {
        if (mUseFmod && mFmod)
            mFmod->Close();
        mDirectSound->Release();
        mDirectSound = nullptr;
    }
    if (mFmod)
        ReleaseFmodInstance();
}

bool DSoundManager::IsInitialized()
{
    return mDirectSound != nullptr;
}

int DSoundManager::LoadSound(const std::string& name)
{
    // A name matches a slot loaded under it, whether or not the load worked.  An empty name
    // matches nothing: freed slots have empty names too.
    if (!name.empty()) {
        for (int id = 0; id < kSlots; ++id)
            if (mSlots[id].fileName == name)
                return id;
    }
    // Empty slots are taken from the top down, so LoadSound fills slots from 255 downward while
    // FindFreeSoundSlot reports the lowest free one. A failed load returns -1 even though a slot
    // was tried.
    for (int id = kSlots - 1; id >= 0; --id) {
        if (SlotIsEmpty(id))
            return LoadSoundAt(id, name) ? id : -1;
    }
    return -1;
}

void DSoundManager::FreeSoundSlot(int id)
{
    if (!ValidId(id))
        return;
    if (mSlots[id].buffer) {
        mSlots[id].buffer->Release();
        mSlots[id].buffer = nullptr;
    }
    // Clearing the name makes the slot empty, so LoadSound can reuse it.
    mSlots[id].fileName.clear();
}

void DSoundManager::SetOverallVolume(double volume)
{
    mMasterVolume = volume;
    // Setting an instance's own volume again makes it recompute its buffer volume with the new
    // master volume.
    for (SoundInstance* instance : mInstances)
        if (instance)
            instance->SetVolume(instance->GetVolume());
}

bool DSoundManager::SetDefaultVolume(int id, double volume)
{
    if (!ValidId(id))
        return false;
    mSlots[id].baseVolume = volume;
    return true;
}

bool DSoundManager::SetDefaultPan(int id, int pan)
{
    if (!ValidId(id))
        return false;
    mSlots[id].basePan = pan;
    return true;
}

int DSoundManager::FindInstanceSlot()
{
    uint32_t now = GetTickCount();
    // The full purge runs at most once a second. The unsigned subtraction stays correct when the
    // tick count wraps around.
    if (now - mLastPurgeTime > 1000) {
        for (SoundInstance*& instance : mInstances) {
            if (instance && instance->WasReleased()) {
                delete instance;
                instance = nullptr;
            }
        }
        mLastPurgeTime = now;
    }
    for (int i = 0; i < kInstances; ++i) {
        if (!mInstances[i])
            return i;
        // A finished auto-release instance gives its place up at once.
        if (mInstances[i]->WasReleased()) {
            delete mInstances[i];
            mInstances[i] = nullptr;
            return i;
        }
    }
    return -1;
}

SoundInstance* DSoundManager::CreateInstance(int id)
{
    if (!ValidId(id))
        return nullptr;
    int index = FindInstanceSlot();
    if (index < 0)
        return nullptr;
    DSoundInstance* instance = nullptr;
    if (mDirectSound) {
        // With DirectSound present, a slot without a buffer gives no instance; the place
        // FindInstanceSlot may have freed stays empty for the next call.
        if (!mSlots[id].buffer)
            return nullptr;
        instance = new DSoundInstance(this, mSlots[id].buffer);
    } else {
        instance = new DSoundInstance(this, nullptr);
    }
    mInstances[index] = instance;
    // The slot's defaults are applied through the instance so that they reach its buffer at once.
    instance->SetDefaultPan(mSlots[id].basePan);
    instance->SetDefaultVolume(mSlots[id].baseVolume);
    return instance;
}

void DSoundManager::ReleaseAllSounds()
{
    for (Slot& slot : mSlots) {
        if (slot.buffer) {
            slot.buffer->Release();
            slot.buffer = nullptr;
        }
    }
}

void DSoundManager::ReleaseAllInstances()
{
    for (SoundInstance*& instance : mInstances) {
        delete instance;
        instance = nullptr;
    }
}

double DSoundManager::GetMixerVolume()
{
    DWORD value = 0;
    WaveOutVolume(value, false);
    // The 16-bit level WaveOutVolume reports is mapped to 0..1: 65535 gives 1.0, 32768 about 0.5.
    return value / 65535.0;
}

void DSoundManager::SetMixerVolume(double volume)
{
    // Rounded, so that setting what was read never drifts down.
    double scaled = std::round(volume * 65535.0);
    // Example: 0.5 gives 32767.5, rounded to 32768. Values at or below 0, and NaN, give 0; values
    // above 1 give 65535.
    DWORD value = !(scaled > 0) ? 0 : scaled > 65535 ? 65535 : static_cast<DWORD>(scaled);
    WaveOutVolume(value, true);
}

void DSoundManager::Idle() {}

void DSoundManager::AttachToWindow(HWND window, bool /*windowed*/)
{
    // The normal level serves both modes: sound keeps playing while the window is remade.
    if (mDirectSound)
        mDirectSound->SetCooperativeLevel(window, DSSCL_NORMAL);
}

void DSoundManager::StopAll()
{
    for (SoundInstance* instance : mInstances) {
        // A DirectSound instance's Stop clears its auto-release flag, so the flag is put back; a
        // sound stopped this way is then released by the next purge as finished.
        if (auto* ds = dynamic_cast<DSoundInstance*>(instance)) {
            bool autoRelease = ds->GetAutoRelease();
            ds->Stop();
            ds->SetAutoRelease(autoRelease);
        } else if (instance) {
            instance->Stop();
        }
    }
}

int DSoundManager::FindFreeSoundSlot()
{
    for (int id = 0; id < kSlots; ++id)
        if (SlotIsEmpty(id))
            return id;
    return -1;
}

int DSoundManager::CountLoadedSounds()
{
    int count = 0;
    for (const Slot& slot : mSlots)
        count += slot.buffer != nullptr;
    return count;
}

const std::string& DSoundManager::GetSoundFileName(int id) const
{
    return ValidId(id) ? mSlots[id].fileName : kNoName;
}

IDirectSoundBuffer* DSoundManager::MakeSlotBuffer(int id, const WAVEFORMATEX& format, DWORD bytes)
{
    if (!ValidId(id) || !mDirectSound)
        return nullptr;
    // The format is copied because the buffer description takes a non-const pointer.
    WAVEFORMATEX f = format;
    DSBUFFERDESC1 desc{sizeof(DSBUFFERDESC1), kBufferFlags, bytes, 0, &f};
    IDirectSoundBuffer* buffer = nullptr;
    if (FAILED(mDirectSound->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&desc), &buffer, nullptr)))
        return nullptr;
    // The old buffer is released only after the new one was made, so a failed call leaves the slot
    // as it was.
    if (mSlots[id].buffer)
        mSlots[id].buffer->Release();
    mSlots[id].buffer = buffer;
    return buffer;
}

void DSoundManager::DropSlotBuffer(int id)
{
    if (ValidId(id) && mSlots[id].buffer) {
        mSlots[id].buffer->Release();
        mSlots[id].buffer = nullptr;
    }
}

void DSoundManager::SetSlotDataSize(int id, int32_t bytes)
{
    if (ValidId(id))
        mSlots[id].dataSize = bytes;
}

} // namespace Pavo
