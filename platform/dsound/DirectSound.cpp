/*
 * Provides the DirectSound entry point and the device object. DirectSoundCreate makes sure the
 * mixer exists, then hands out a DirectSoundObject whose shared DeviceState is passed to every
 * buffer it creates and outlives it. A process-wide fault table lets a named call answer a chosen
 * failure before it does any work. The table is filled once from PAVO_DSOUND_FAIL and changed by
 * the test calls. PCM format checks and the result-name lookup also live here.
 */
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "platform/ddraw/DXResultList.h"
#include "platform/dsound/DSoundObjects.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinModule.h"

const GUID IID_IDirectSound = {0x279AFA83, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};
const GUID IID_IDirectSoundBuffer = {0x279AFA85, 0x4981, 0x11CE, {0xA5, 0x21, 0x00, 0x20, 0xAF, 0x0B, 0xE5, 0x60}};

namespace Pavo::Audio {

namespace {

const GUID kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Maps a call name to its forced result; setting, clearing and looking up all take the mutex.
struct FaultTable
{
    std::mutex mutex;
    std::map<std::string, HRESULT> faults;

    FaultTable()
    {
        // PAVO_DSOUND_FAIL=Lock:DSERR_OUTOFMEMORY,DirectSoundCreate:DSERR_NODRIVER
        const char* spec = std::getenv("PAVO_DSOUND_FAIL");
        std::string all = spec ? spec : "";
        size_t pos = 0;
        // The spec is split on commas. "Lock:DSERR_OUTOFMEMORY" stores a fault for Lock. "Lock"
        // alone, an unknown name or a non-DSERR_ name yields S_OK and is reported as ignored. An
        // empty item, as from two adjacent commas, is dropped silently.
        while (pos < all.size()) {
            size_t comma = all.find(',', pos);
            std::string item = all.substr(pos, comma == std::string::npos ? std::string::npos : comma - pos);
            size_t colon = item.find(':');
            HRESULT hr = colon == std::string::npos ? S_OK : PavoDSoundResultByName(item.c_str() + colon + 1);
            if (FAILED(hr))
                faults[item.substr(0, colon)] = hr;
            else if (!item.empty())
                std::fprintf(stderr, "PAVO_DSOUND_FAIL: ignored \"%s\"\n", item.c_str());
            if (comma == std::string::npos)
                break;
            pos = comma + 1;
        }
    }
};

// A function-local static, so the table and its parse of the environment are built on first use.
FaultTable& Faults()
{
    static FaultTable table;
    return table;
}

class DirectSoundObject final : public IDirectSound
{
public:
    DirectSoundObject() : mState(std::make_shared<DeviceState>()) {}

    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object)
            return DSERR_INVALIDPARAM;
        if (std::memcmp(&iid, &kIidUnknown, sizeof(GUID)) == 0 ||
            std::memcmp(&iid, &IID_IDirectSound, sizeof(GUID)) == 0) {
            AddRef();
            *object = static_cast<IDirectSound*>(this);
            return DS_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }

    ULONG AddRef() override { return ++mRefs; }

    // At zero the state is marked dead, and the voice list is swapped out under the device mutex.
    // The voices are then stopped under the mixer's Change lock, so the mix is first rendered up
    // to now and the two locks are never held together.
    ULONG Release() override
    {
        ULONG left = --mRefs;
        if (left == 0) {
            // Its buffers fall silent with it; they stay safe to call and release.
            mState->alive.store(false);
            std::vector<std::weak_ptr<PcmVoice>> voices;
            {
                std::lock_guard<std::mutex> lock(mState->mutex);
                voices.swap(mState->voices);
            }
            auto lock = Mixer::Instance().Change();
            for (auto& weak : voices)
                if (auto voice = weak.lock())
                    voice->Stop();
            delete this;
        }
        return left;
    }

    HRESULT CreateSoundBuffer(LPCDSBUFFERDESC desc, LPDIRECTSOUNDBUFFER* buffer, void* outer) override
    {
        if (outer)
            return DSERR_NOAGGREGATION;
        if (!desc || !buffer || (desc->dwSize != sizeof(DSBUFFERDESC1) && desc->dwSize != sizeof(DSBUFFERDESC)))
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (HRESULT hr = InjectedFault("CreateSoundBuffer"); FAILED(hr))
            return hr;
        // Each object has at most one primary buffer: a later request adds a reference to the
        // first one and returns it. A primary request must give no size and no format.
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat)
                return DSERR_INVALIDPARAM;
            std::lock_guard<std::mutex> lock(mState->mutex);
            if (mState->primary) {
                mState->primary->AddRef(); // there is one primary buffer per object
            } else {
                mState->primary = new SoundBuffer(mState);
            }
            *buffer = mState->primary;
            return DS_OK;
        }
        if (!desc->lpwfxFormat)
            return DSERR_INVALIDPARAM;
        if (HRESULT hr = CheckPcmFormat(desc->lpwfxFormat); FAILED(hr))
            return hr;
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX)
            return DSERR_INVALIDPARAM;
        // The samples live in PcmData so duplicates can share them; an 8-bit buffer of 4 bytes
        // starts as four 0x80 bytes.
        auto data = std::make_shared<PcmData>();
        data->format.channels = desc->lpwfxFormat->nChannels;
        data->format.bitsPerSample = desc->lpwfxFormat->wBitsPerSample;
        data->format.rate = desc->lpwfxFormat->nSamplesPerSec;
        // Sizes up to DSBSIZE_MAX are accepted, so a failed allocation is answered with
        // DSERR_OUTOFMEMORY instead of throwing out of the call.
        try {
            // Silence: 8-bit samples are unsigned around 128.
            data->bytes.assign(desc->dwBufferBytes, data->format.bitsPerSample == 8 ? 0x80 : 0);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        *buffer = new SoundBuffer(mState, std::move(data), desc->dwFlags);
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(LPDIRECTSOUNDBUFFER original, LPDIRECTSOUNDBUFFER* duplicate) override
    {
        if (!original || !duplicate)
            return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        if (HRESULT hr = InjectedFault("DuplicateSoundBuffer"); FAILED(hr))
            return hr;
        // Only this implementation's secondary buffers can be duplicated; anything else, or a
        // primary, gets DSERR_INVALIDCALL.
        auto* source = dynamic_cast<SoundBuffer*>(original);
        if (!source || source->IsPrimary())
            return DSERR_INVALIDCALL;
        *duplicate = source->Duplicate();
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND window, DWORD level) override
    {
        // Levels run from DSSCL_NORMAL (1) to DSSCL_WRITEPRIMARY (4). An injected fault applies to
        // every level from priority upwards, while normal always succeeds.
        if (!window || level < DSSCL_NORMAL || level > DSSCL_WRITEPRIMARY)
            return DSERR_INVALIDPARAM;
        if (level >= DSSCL_PRIORITY) {
            if (HRESULT hr = InjectedFault("SetCooperativeLevel"); FAILED(hr))
                return hr;
        }
        mState->level.store(level);
        return DS_OK;
    }

private:
    ~DirectSoundObject() override = default;

    std::atomic<ULONG> mRefs{1};
    std::shared_ptr<DeviceState> mState;
};

} // namespace

// An exact-name lookup that returns S_OK when no fault is set.
HRESULT InjectedFault(const char* call)
{
    FaultTable& table = Faults();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.faults.find(call);
    return it == table.faults.end() ? S_OK : it->second;
}

// The block alignment and byte rate must agree with the other fields. For 16-bit stereo at 22050
// Hz, nBlockAlign must be 4 and nAvgBytesPerSec 88200; anything else gives DSERR_BADFORMAT. A null
// pointer gives DSERR_INVALIDPARAM instead.
HRESULT CheckPcmFormat(const WAVEFORMATEX* f)
{
    if (!f)
        return DSERR_INVALIDPARAM;
    if (f->wFormatTag != WAVE_FORMAT_PCM || (f->nChannels != 1 && f->nChannels != 2) ||
        (f->wBitsPerSample != 8 && f->wBitsPerSample != 16) ||
        f->nSamplesPerSec < DSBFREQUENCY_MIN || f->nSamplesPerSec > DSBFREQUENCY_MAX ||
        f->nBlockAlign != f->nChannels * f->wBitsPerSample / 8 ||
        f->nAvgBytesPerSec != f->nBlockAlign * f->nSamplesPerSec)
        return DSERR_BADFORMAT;
    return DS_OK;
}

} // namespace Pavo::Audio

// The checks run in order: the out pointer is cleared first, then aggregation is refused, then an
// injected fault is answered. The fault wins even when a device GUID is given.
HRESULT DirectSoundCreate(const GUID* device, LPDIRECTSOUND* directSound, void* outer)
{
    if (!directSound)
        return DSERR_INVALIDPARAM;
    *directSound = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (HRESULT hr = Pavo::Audio::InjectedFault("DirectSoundCreate"); FAILED(hr))
        return hr;
    if (device)
        return DSERR_NODRIVER; // only the default output exists
    Pavo::Audio::Mixer::Instance(); // opens the output (or runs by the clock without one)
    *directSound = new Pavo::Audio::DirectSoundObject();
    return DS_OK;
}

void PavoDSoundSetFault(const char* call, HRESULT result)
{
    auto& table = Pavo::Audio::Faults();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.faults[call] = result;
}

void PavoDSoundClearFaults()
{
    auto& table = Pavo::Audio::Faults();
    std::lock_guard<std::mutex> lock(table.mutex);
    table.faults.clear();
}

// The name map is built once from the result lists. Only names beginning with DSERR_ count, so a
// known name such as DS_OK still yields S_OK.
HRESULT PavoDSoundResultByName(const char* name)
{
    static const std::map<std::string, HRESULT> names = {
#define PAVO_DS_NAME(n, v) {#n, static_cast<HRESULT>(v)},
        PAVO_DSOUND_RESULTS(PAVO_DS_NAME) PAVO_DX_COM_RESULTS(PAVO_DS_NAME) PAVO_DX_RESULT_ALIASES(PAVO_DS_NAME)
#undef PAVO_DS_NAME
    };
    auto it = names.find(name ? name : "");
    return it == names.end() || it->first.rfind("DSERR_", 0) != 0 ? S_OK : it->second;
}

namespace Pavo {

// call_once means repeated calls register the module only once.
void RegisterDSoundModule()
{
    static std::once_flag once;
    std::call_once(once, [] { PavoRegisterModule("dsound.dll", {{"DirectSoundCreate", &DirectSoundCreate}}); });
}

} // namespace Pavo
