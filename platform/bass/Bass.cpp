/*
 * Stands in for the bass.dll audio library: RegisterBassModule registers these BASS_ functions
 * under that module name, and each stream is decoded whole into PCM and played as a PcmVoice on
 * the shared Mixer. Channels live in one State map keyed by handle, and every call that touches
 * that state first takes Mixer::Instance().Change(). Each call records its outcome in a
 * thread-local code through Fail or Ok, which BASS_ErrorGetCode reads back. Streams can only be
 * created after BASS_Init succeeds, BASS_Stop holds playing channels until BASS_Start, and
 * PavoBassReset puts the state back as it was before any BASS_Init.
 */
#include "platform/bass/Bass.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/bass/MusicDecoder.h"
#include "platform/dsound/Mixer.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinModule.h"

using Pavo::Audio::Mixer;
using Pavo::Audio::PcmData;
using Pavo::Audio::PcmVoice;

namespace {

// One open stream: the voice holds the decoded PCM and the play position, and the other fields are
// the BASS-side settings that ApplyGains and the play calls turn into voice calls.
struct Channel
{
    std::shared_ptr<PcmVoice> voice;
    int volume = 100; // 0..100
    int pan = 0;      // -100..100
    bool loop = false;
    bool paused = false;       // by BASS_ChannelPause
    bool heldByOutput = false; // playing when BASS_Stop paused the output
};

// Everything below is changed only under the mixer's Change() guard.
struct State
{
    // Set by BASS_Init and cleared by BASS_Free; stream creation and module loading fail with
    // BASS_ERROR_INIT while it is false.
    bool initialised = false;
    // BASS_Init and BASS_Start set it, BASS_Stop and BASS_Free clear it, and BASS_ChannelPlay
    // refuses with BASS_ERROR_START while it is false.
    bool started = false;
    int streamVolume = 100; // global stream volume 0..100
    int musicVolume = 100;
    // Starts at 1 and skips 0 when it wraps, because 0 is what a failed create returns.
    DWORD nextHandle = 1;
    std::map<DWORD, Channel> channels;
};

State& S()
{
    static State state;
    return state;
}

// One code per thread, so BASS_ErrorGetCode reads the outcome of the calling thread's own last
// call without needing the mixer guard.
thread_local DWORD lastError = BASS_OK;

// Records code and returns value, which defaults to zero for the handle, BOOL and DWORD types used
// here.
template <typename T>
T Fail(DWORD code, T value = T())
{
    lastError = code;
    return value;
}

template <typename T>
T Ok(T value)
{
    lastError = BASS_OK;
    return value;
}

// Linear gains: volume / 100 times the global stream volume / 100; a pan fades the other side.
void ApplyGains(Channel& c)
{
    // The three factors are percentages, so the product is divided by 100^3 and rounded; 64 bits
    // are needed for 65536 * 100 * 100 * 100. Full volume and stream volume with no pan give 65536
    // on both sides; volume 50 with pan 40 gives left 19661 and right 32768.
    uint64_t base = 65536ull * static_cast<uint64_t>(c.volume) * static_cast<uint64_t>(S().streamVolume);
    uint64_t left = base * static_cast<uint64_t>(c.pan > 0 ? 100 - c.pan : 100);
    uint64_t right = base * static_cast<uint64_t>(c.pan < 0 ? 100 + c.pan : 100);
    c.voice->SetGains(static_cast<uint32_t>((left + 500000) / 1000000), static_cast<uint32_t>((right + 500000) / 1000000));
}

// The pointer into the map stays valid until that handle is erased; every caller uses it while
// holding the guard.
Channel* Find(DWORD handle)
{
    auto it = S().channels.find(handle);
    return it == S().channels.end() ? nullptr : &it->second;
}

uint32_t BytesPerFrame(const Channel& c)
{
    // Positions count the decoded 16-bit samples, whatever the file held.
    return 2u * c.voice->Data()->format.channels;
}

// Stops each voice and detaches it from the mixer before the map and its voice pointers are
// cleared; callers hold the guard.
void FreeAll()
{
    for (auto& [handle, c] : S().channels) {
        c.voice->Stop();
        Mixer::Instance().Detach(c.voice.get());
    }
    S().channels.clear();
}

HSTREAM MakeStream(std::vector<uint8_t> image)
{
    auto data = std::make_shared<PcmData>();
    // A file that decodes to no frames is refused like one that does not decode, so every channel
    // has at least one frame for the position math.
    if (!Pavo::Audio::DecodeMusicImage(image.data(), image.size(), *data) || data->Frames() == 0)
        return Fail<HSTREAM>(BASS_ERROR_FILEFORM);
    Channel c;
    c.voice = std::make_shared<PcmVoice>(data);
    ApplyGains(c);
    DWORD handle = S().nextHandle++;
    if (S().nextHandle == 0)
        S().nextHandle = 1;
    Mixer::Instance().Attach(c.voice);
    S().channels.emplace(handle, std::move(c));
    return Ok<HSTREAM>(handle);
}

// Each expansion defines a no-argument stub named Unexpected_ plus the BASS name, which reports
// the call through PavoUnexpectedCall and returns 0 with BASS_ERROR_NOTAVAIL.
#define PAVO_BASS_UNEXPECTED(name)                                                                                     \
    DWORD Unexpected_##name()                                                                                          \
    {                                                                                                                  \
        PavoUnexpectedCall(#name);                                                                                     \
        return Fail<DWORD>(BASS_ERROR_NOTAVAIL);                                                                       \
    }
PAVO_BASS_UNEXPECTED(BASS_GetVolume)
PAVO_BASS_UNEXPECTED(BASS_SetVolume)
PAVO_BASS_UNEXPECTED(BASS_GetInfo)
PAVO_BASS_UNEXPECTED(BASS_ChannelSlideAttributes)
PAVO_BASS_UNEXPECTED(BASS_ChannelIsSliding)
PAVO_BASS_UNEXPECTED(BASS_ChannelGetLevel)
PAVO_BASS_UNEXPECTED(BASS_ChannelSetSync)
PAVO_BASS_UNEXPECTED(BASS_ChannelRemoveSync)
PAVO_BASS_UNEXPECTED(BASS_ChannelGetData)
PAVO_BASS_UNEXPECTED(BASS_FXSetParameters)
PAVO_BASS_UNEXPECTED(BASS_FXGetParameters)
PAVO_BASS_UNEXPECTED(BASS_ChannelSetFX)
PAVO_BASS_UNEXPECTED(BASS_ChannelRemoveFX)
PAVO_BASS_UNEXPECTED(BASS_MusicGetAttribute)
PAVO_BASS_UNEXPECTED(BASS_MusicGetOrders)
PAVO_BASS_UNEXPECTED(BASS_MusicGetOrderPosition)
PAVO_BASS_UNEXPECTED(BASS_SampleLoad)
PAVO_BASS_UNEXPECTED(BASS_SampleFree)
PAVO_BASS_UNEXPECTED(BASS_SampleSetInfo)
PAVO_BASS_UNEXPECTED(BASS_SampleGetInfo)
PAVO_BASS_UNEXPECTED(BASS_SampleGetChannel)
PAVO_BASS_UNEXPECTED(BASS_SampleStop)
PAVO_BASS_UNEXPECTED(BASS_PluginLoad)
PAVO_BASS_UNEXPECTED(BASS_ChannelPreBuf)
#undef PAVO_BASS_UNEXPECTED

} // namespace

// Init also starts the output, so channels can play without a BASS_Start; a second Init fails with
// BASS_ERROR_ALREADY until BASS_Free, and a rate outside 100 to 100000 is refused.
BOOL BASS_Init(int device, DWORD freq, DWORD, HWND, const void*)
{
    auto lock = Mixer::Instance().Change();
    if (S().initialised)
        return Fail<BOOL>(BASS_ERROR_ALREADY);
    // -1 is the default device, 1 the first real one; the mixer is the only device there is.
    if (device < -1 || device > 1 || freq < 100 || freq > 100000)
        return Fail<BOOL>(BASS_ERROR_ILLPARAM);
    S().initialised = true;
    S().started = true;
    return Ok<BOOL>(TRUE);
}

// Drops every channel but keeps the volumes and the handle counter, so numbering carries on after
// a new BASS_Init; only PavoBassReset restores those.
BOOL BASS_Free()
{
    auto lock = Mixer::Instance().Change();
    if (!S().initialised)
        return Fail<BOOL>(BASS_ERROR_INIT);
    FreeAll();
    S().initialised = false;
    S().started = false;
    return Ok<BOOL>(TRUE);
}

// Resumes only the channels BASS_Stop held, each with its own loop flag, and clears the hold on
// all; channels paused by BASS_ChannelPause stay paused.
BOOL BASS_Start()
{
    auto lock = Mixer::Instance().Change();
    if (!S().initialised)
        return Fail<BOOL>(BASS_ERROR_INIT);
    S().started = true;
    for (auto& [handle, c] : S().channels) {
        if (c.heldByOutput)
            c.voice->Play(c.loop);
        c.heldByOutput = false;
    }
    return Ok<BOOL>(TRUE);
}

// Holds each playing channel so BASS_Start can resume it; until then BASS_ChannelIsActive reports
// held channels as paused.
BOOL BASS_Stop()
{
    auto lock = Mixer::Instance().Change();
    if (!S().initialised)
        return Fail<BOOL>(BASS_ERROR_INIT);
    S().started = false;
    for (auto& [handle, c] : S().channels) {
        if (c.voice->IsPlaying()) {
            c.voice->Stop();
            c.heldByOutput = true;
        }
    }
    return Ok<BOOL>(TRUE);
}

// Takes no guard, and resets the calling thread's error code to BASS_OK.
DWORD BASS_GetVersion()
{
    return Ok<DWORD>(0x02010000);
}

DWORD BASS_ErrorGetCode()
{
    return lastError;
}

// BASS_CONFIG_BUFFER echoes its value. Each volume is capped at 100 and the stored value comes
// back, so 250 returns 100, and a new stream volume is applied to every channel at once. Any other
// option returns -1 with BASS_ERROR_ILLPARAM. No BASS_Init is needed.
DWORD BASS_SetConfig(DWORD option, DWORD value)
{
    auto lock = Mixer::Instance().Change();
    switch (option) {
    case BASS_CONFIG_BUFFER:
        // The mix follows the clock with no device buffer to size; the value is only kept.
        return Ok<DWORD>(value);
    case BASS_CONFIG_GVOL_STREAM:
        S().streamVolume = static_cast<int>(std::min<DWORD>(value, 100));
        for (auto& [handle, c] : S().channels)
            ApplyGains(c);
        return Ok<DWORD>(static_cast<DWORD>(S().streamVolume));
    case BASS_CONFIG_GVOL_MUSIC:
        S().musicVolume = static_cast<int>(std::min<DWORD>(value, 100));
        return Ok<DWORD>(static_cast<DWORD>(S().musicVolume));
    default:
        return Fail<DWORD>(BASS_ERROR_ILLPARAM, static_cast<DWORD>(-1));
    }
}

// Only the two volumes can be read back; BASS_CONFIG_BUFFER and any other option give -1 with
// BASS_ERROR_ILLPARAM.
DWORD BASS_GetConfig(DWORD option)
{
    auto lock = Mixer::Instance().Change();
    switch (option) {
    case BASS_CONFIG_GVOL_STREAM:
        return Ok<DWORD>(static_cast<DWORD>(S().streamVolume));
    case BASS_CONFIG_GVOL_MUSIC:
        return Ok<DWORD>(static_cast<DWORD>(S().musicVolume));
    default:
        return Fail<DWORD>(BASS_ERROR_ILLPARAM, static_cast<DWORD>(-1));
    }
}

// Unlike BASS_SetConfig this needs BASS_Init. Any negative value leaves its volume unchanged,
// values above 100 are capped, and a changed stream volume is reapplied to every channel.
BOOL BASS_SetGlobalVolumes(int musics, int, int streams)
{
    auto lock = Mixer::Instance().Change();
    if (!S().initialised)
        return Fail<BOOL>(BASS_ERROR_INIT);
    // -1 leaves a volume as it is.
    if (musics >= 0)
        S().musicVolume = std::min(musics, 100);
    if (streams >= 0) {
        S().streamVolume = std::min(streams, 100);
        for (auto& [handle, c] : S().channels)
            ApplyGains(c);
    }
    return Ok<BOOL>(TRUE);
}

HSTREAM BASS_StreamCreateFile(BOOL mem, const void* file, QWORD offset, QWORD length, DWORD)
{
    auto lock = Mixer::Instance().Change();
    if (!S().initialised)
        return Fail<HSTREAM>(BASS_ERROR_INIT);
    if (!file)
        return Fail<HSTREAM>(BASS_ERROR_FILEOPEN);
    // From memory, length must be 1 to 2^31 bytes; that many bytes from file + offset are copied
    // into the stream's own buffer before decoding.
    if (mem) {
        if (length == 0 || length > (1ull << 31))
            return Fail<HSTREAM>(BASS_ERROR_ILLPARAM);
        const uint8_t* start = static_cast<const uint8_t*>(file) + offset;
        return MakeStream(std::vector<uint8_t>(start, start + length));
    }
    // Names as the program passes them: backslashes, any letter case.
    std::vector<uint8_t> image;
    if (!Pavo::Audio::ReadMusicFile(static_cast<const char*>(file), image))
        return Fail<HSTREAM>(BASS_ERROR_FILEOPEN);
    if (offset >= image.size())
        return Fail<HSTREAM>(BASS_ERROR_FILEFORM);
    // With a 1000-byte file and offset 200, length 0 keeps bytes 200 to 999 and length 5000 is
    // clipped to the same range; offset 1000 already failed above with BASS_ERROR_FILEFORM.
    size_t end = length == 0 ? image.size() : static_cast<size_t>(std::min<QWORD>(image.size(), offset + length));
    return MakeStream(std::vector<uint8_t>(image.begin() + static_cast<ptrdiff_t>(offset), image.begin() + static_cast<ptrdiff_t>(end)));
}

// Needs no BASS_Init; once the channel is erased, the handle fails with BASS_ERROR_HANDLE.
BOOL BASS_StreamFree(HSTREAM handle)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(handle);
    if (!c)
        return Fail<BOOL>(BASS_ERROR_HANDLE);
    c->voice->Stop();
    Mixer::Instance().Detach(c->voice.get());
    S().channels.erase(handle);
    return Ok<BOOL>(TRUE);
}

// After BASS_Init every load fails with BASS_ERROR_FILEFORM and handle 0.
HMUSIC BASS_MusicLoad(BOOL, const void*, QWORD, DWORD, DWORD, DWORD)
{
    auto lock = Mixer::Instance().Change();
    if (!S().initialised)
        return Fail<HMUSIC>(BASS_ERROR_INIT);
    return Fail<HMUSIC>(BASS_ERROR_FILEFORM);
}

BOOL BASS_MusicFree(HMUSIC)
{
    // No module is ever loaded, so no handle names one.
    return Fail<BOOL>(BASS_ERROR_HANDLE);
}

BOOL BASS_MusicSetAttribute(HMUSIC, DWORD, DWORD)
{
    return Fail<BOOL>(BASS_ERROR_HANDLE);
}

// The handle is checked before the output state, so an unknown handle reports BASS_ERROR_HANDLE
// even while output is stopped. With restart the position is set to frame 0 before playing.
BOOL BASS_ChannelPlay(DWORD handle, BOOL restart)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(handle);
    if (!c)
        return Fail<BOOL>(BASS_ERROR_HANDLE);
    if (!S().started)
        return Fail<BOOL>(BASS_ERROR_START);
    if (restart)
        c->voice->SetPosition(0);
    c->voice->Play(c->loop);
    c->paused = false;
    return Ok<BOOL>(TRUE);
}

// Clears both hold flags, so BASS_ChannelIsActive reports stopped and BASS_Start will not resume
// the channel.
BOOL BASS_ChannelStop(DWORD handle)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(handle);
    if (!c)
        return Fail<BOOL>(BASS_ERROR_HANDLE);
    c->voice->Stop();
    c->paused = false;
    c->heldByOutput = false;
    return Ok<BOOL>(TRUE);
}

BOOL BASS_ChannelPause(DWORD handle)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(handle);
    if (!c)
        return Fail<BOOL>(BASS_ERROR_HANDLE);
    // BASS_ERROR_ALREADY if BASS_ChannelPause already paused it, otherwise BASS_ERROR_NOPLAY,
    // which also covers a channel held by BASS_Stop.
    if (!c->voice->IsPlaying())
        return Fail<BOOL>(c->paused ? BASS_ERROR_ALREADY : BASS_ERROR_NOPLAY);
    c->voice->Stop();
    c->paused = true;
    return Ok<BOOL>(TRUE);
}

DWORD BASS_ChannelIsActive(DWORD handle)
{
    // Change() renders up to the clock first, so a one-shot that has run out reads as stopped.
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(handle);
    if (!c)
        return Fail<DWORD>(BASS_ERROR_HANDLE, BASS_ACTIVE_STOPPED);
    if (c->voice->IsPlaying())
        return Ok<DWORD>(BASS_ACTIVE_PLAYING);
    return Ok<DWORD>(c->paused || c->heldByOutput ? BASS_ACTIVE_PAUSED : BASS_ACTIVE_STOPPED);
}

BOOL BASS_ChannelSetAttributes(DWORD handle, int freq, int volume, int pan)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(handle);
    if (!c)
        return Fail<BOOL>(BASS_ERROR_HANDLE);
    // A rate of 0 restores the decoded data's own rate; any other rate outside 100 to 100000
    // leaves the frequency alone without an error. Volume -1 and pan -101 keep their values and
    // others are clamped, so volume 150 becomes 100 and pan -300 becomes -100; gains are reapplied
    // in every case.
    if (freq == 0)
        c->voice->SetFrequency(c->voice->Data()->format.rate);
    else if (freq >= 100 && freq <= 100000)
        c->voice->SetFrequency(static_cast<uint32_t>(freq));
    if (volume != -1)
        c->volume = std::clamp(volume, 0, 100);
    if (pan != -101)
        c->pan = std::clamp(pan, -100, 100);
    ApplyGains(*c);
    return Ok<BOOL>(TRUE);
}

BOOL BASS_ChannelGetAttributes(DWORD handle, DWORD* freq, DWORD* volume, int* pan)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(handle);
    if (!c)
        return Fail<BOOL>(BASS_ERROR_HANDLE);
    // Each out-pointer may be null and is then skipped; the frequency is the voice's current one,
    // which may differ from the decoded rate.
    if (freq)
        *freq = c->voice->Frequency();
    if (volume)
        *volume = static_cast<DWORD>(c->volume);
    if (pan)
        *pan = c->pan;
    return Ok<BOOL>(TRUE);
}

DWORD BASS_ChannelSetFlags(DWORD handle, DWORD flags)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(handle);
    if (!c)
        return Fail<DWORD>(BASS_ERROR_HANDLE, static_cast<DWORD>(-1));
    // Only BASS_SAMPLE_LOOP is honoured; a playing voice gets Play again with the new loop
    // setting, and only the loop bit comes back.
    c->loop = (flags & BASS_SAMPLE_LOOP) != 0;
    if (c->voice->IsPlaying())
        c->voice->Play(c->loop);
    return Ok<DWORD>(flags & BASS_SAMPLE_LOOP);
}

BOOL BASS_ChannelSetPosition(DWORD handle, QWORD pos)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(handle);
    if (!c)
        return Fail<BOOL>(BASS_ERROR_HANDLE);
    // Byte positions are rounded down to whole frames: for stereo data pos 10 is frame 2, which
    // BASS_ChannelGetPosition reads back as 8. A frame at or past the end fails with
    // BASS_ERROR_POSITION.
    QWORD frame = pos / BytesPerFrame(*c);
    if (frame >= c->voice->Data()->Frames())
        return Fail<BOOL>(BASS_ERROR_POSITION);
    c->voice->SetPosition(static_cast<uint32_t>(frame));
    return Ok<BOOL>(TRUE);
}

QWORD BASS_ChannelGetPosition(DWORD handle)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(handle);
    if (!c)
        return Fail<QWORD>(BASS_ERROR_HANDLE, static_cast<QWORD>(-1));
    return Ok<QWORD>(static_cast<QWORD>(c->voice->Position()) * BytesPerFrame(*c));
}

QWORD BASS_ChannelGetLength(DWORD handle)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(handle);
    if (!c)
        return Fail<QWORD>(BASS_ERROR_HANDLE, static_cast<QWORD>(-1));
    return Ok<QWORD>(static_cast<QWORD>(c->voice->Data()->Frames()) * BytesPerFrame(*c));
}

namespace Pavo {

// Frees every channel and restores State's defaults: not initialised, volumes 100, handles from 1.
// Only the calling thread's error code is cleared, since it is thread-local.
void PavoBassReset()
{
    auto lock = Mixer::Instance().Change();
    FreeAll();
    S() = State();
    lastError = BASS_OK;
}

// std::call_once makes repeated or concurrent calls register the table once; exports without an
// implementation map to the Unexpected_ stubs.
void RegisterBassModule()
{
    static std::once_flag once;
    std::call_once(once, [] {
        PavoRegisterModule("bass.dll",
                           {
                               {"BASS_Init", BASS_Init},
                               {"BASS_Free", BASS_Free},
                               {"BASS_Stop", BASS_Stop},
                               {"BASS_Start", BASS_Start},
                               {"BASS_GetVolume", Unexpected_BASS_GetVolume},
                               {"BASS_GetInfo", Unexpected_BASS_GetInfo},
                               {"BASS_GetVersion", BASS_GetVersion},
                               {"BASS_ChannelStop", BASS_ChannelStop},
                               {"BASS_ChannelPlay", BASS_ChannelPlay},
                               {"BASS_ChannelPause", BASS_ChannelPause},
                               {"BASS_ChannelSetAttributes", BASS_ChannelSetAttributes},
                               {"BASS_ChannelGetAttributes", BASS_ChannelGetAttributes},
                               {"BASS_ChannelSetPosition", BASS_ChannelSetPosition},
                               {"BASS_ChannelGetPosition", BASS_ChannelGetPosition},
                               {"BASS_ChannelIsActive", BASS_ChannelIsActive},
                               {"BASS_ChannelSetFlags", BASS_ChannelSetFlags},
                               {"BASS_ChannelSlideAttributes", Unexpected_BASS_ChannelSlideAttributes},
                               {"BASS_ChannelIsSliding", Unexpected_BASS_ChannelIsSliding},
                               {"BASS_ChannelGetLevel", Unexpected_BASS_ChannelGetLevel},
                               {"BASS_ChannelSetSync", Unexpected_BASS_ChannelSetSync},
                               {"BASS_ChannelRemoveSync", Unexpected_BASS_ChannelRemoveSync},
                               {"BASS_ChannelGetData", Unexpected_BASS_ChannelGetData},
                               {"BASS_FXSetParameters", Unexpected_BASS_FXSetParameters},
                               {"BASS_FXGetParameters", Unexpected_BASS_FXGetParameters},
                               {"BASS_ChannelSetFX", Unexpected_BASS_ChannelSetFX},
                               {"BASS_ChannelRemoveFX", Unexpected_BASS_ChannelRemoveFX},
                               {"BASS_MusicLoad", BASS_MusicLoad},
                               {"BASS_MusicFree", BASS_MusicFree},
                               {"BASS_MusicGetAttribute", Unexpected_BASS_MusicGetAttribute},
                               {"BASS_MusicSetAttribute", BASS_MusicSetAttribute},
                               {"BASS_StreamCreateFile", BASS_StreamCreateFile},
                               {"BASS_StreamFree", BASS_StreamFree},
                               {"BASS_MusicGetOrders", Unexpected_BASS_MusicGetOrders},
                               {"BASS_MusicGetOrderPosition", Unexpected_BASS_MusicGetOrderPosition},
                               {"BASS_SampleLoad", Unexpected_BASS_SampleLoad},
                               {"BASS_SampleFree", Unexpected_BASS_SampleFree},
                               {"BASS_SampleSetInfo", Unexpected_BASS_SampleSetInfo},
                               {"BASS_SampleGetInfo", Unexpected_BASS_SampleGetInfo},
                               {"BASS_SampleGetChannel", Unexpected_BASS_SampleGetChannel},
                               {"BASS_SampleStop", Unexpected_BASS_SampleStop},
                               {"BASS_ErrorGetCode", BASS_ErrorGetCode},
                               {"BASS_SetGlobalVolumes", BASS_SetGlobalVolumes},
                               {"BASS_SetVolume", Unexpected_BASS_SetVolume},
                               {"BASS_SetConfig", BASS_SetConfig},
                               {"BASS_GetConfig", BASS_GetConfig},
                               {"BASS_PluginLoad", Unexpected_BASS_PluginLoad},
                               {"BASS_ChannelGetLength", BASS_ChannelGetLength},
                               {"BASS_ChannelPreBuf", Unexpected_BASS_ChannelPreBuf},
                           });
    });
}

} // namespace Pavo
