/*
 * Implements the FSOUND and FMUSIC entry points of fmod.dll on the shared Mixer: samples are
 * decoded from music files or allocated blank into PcmData, kept in a set of known pointers, and
 * played as PcmVoice objects attached to the mixer. Playback uses 64 channel slots, and a returned
 * handle packs a slot number with that slot's generation so handles go stale once the slot is
 * reused. Calls that read or change samples or channels hold Mixer::Instance().Change(). FMUSIC
 * modules are never loaded, so their calls fail.
 */
#include "platform/fmod/Fmod.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/bass/MusicDecoder.h"
#include "platform/dsound/Mixer.h"
#include "platform/dsound/PcmVoice.h"
#include "platform/win32/WinDebug.h"
#include "platform/win32/WinModule.h"

using Pavo::Audio::Mixer;
using Pavo::Audio::PcmData;
using Pavo::Audio::PcmVoice;

// The PcmData is shared with every voice playing it; PlaySound starts each voice with the sample's
// frequency, volume, loop start and loop mode.
struct FSOUND_SAMPLE
{
    std::shared_ptr<PcmData> data;
    unsigned int loopMode = FSOUND_LOOP_OFF;
    // The frame where looping restarts, set by FSOUND_Sample_SetLoopPoints and copied into each
    // new voice.
    uint32_t loopStart = 0;
    int frequency = 44100;
    int volume = 255;
    int pan = 128;
    int priority = 255;
};

namespace {

constexpr int kChannels = 64;

struct Channel
{
    std::shared_ptr<PcmVoice> voice;
    // Points into State::samples; cleared by Drop, and FSOUND_Sample_Free drops every channel that
    // points at the freed sample.
    const FSOUND_SAMPLE* sample = nullptr;
    int volume = 255;
    bool paused = false;
    // Kept across Drop and advanced by each PlaySound on this slot, wrapping within 22 bits so the
    // packed handle stays non-negative.
    int generation = 0;
};

// Changed only under the mixer's Change() guard.
struct State
{
    bool initialised = false;
    // Every sample pointer handed out and not yet freed; Known checks against it, so freed or
    // foreign pointers are refused without being dereferenced.
    std::set<FSOUND_SAMPLE*> samples;
    Channel channels[kChannels];
};

State& S()
{
    // A function-local static, so the state exists on first use from any entry point.
    static State state;
    return state;
}

// Handles carry a generation above the slot number, so a handle of a finished sound that was
// replaced no longer reaches the new one.
int HandleOf(int slot)
{
    // Slot 3 at generation 5 gives (5 << 8) | 3 = 1283; the next play on slot 3 makes generation
    // 6, and 1283 then fails in Find.
    return (S().channels[slot].generation << 8) | slot;
}

Channel* Find(int handle)
{
    if (handle < 0)
        return nullptr;
    // The low eight bits hold the slot, but only 0 to 63 are real slots.
    int slot = handle & 0xFF;
    if (slot >= kChannels)
        return nullptr;
    Channel& c = S().channels[slot];
    // A slot whose voice was dropped matches no handle, whatever its generation.
    return c.voice && c.generation == (handle >> 8) ? &c : nullptr;
}

bool Known(const FSOUND_SAMPLE* sample)
{
    return sample && S().samples.count(const_cast<FSOUND_SAMPLE*>(sample));
}

void ApplyVolume(Channel& c)
{
    // Volume 0..255 maps to a gain where 255 gives 65536 and 128 gives 32896; left and right get
    // the same gain.
    uint32_t gain = static_cast<uint32_t>((65536ull * static_cast<uint64_t>(c.volume) + 127) / 255);
    c.voice->SetGains(gain, gain);
}

void Drop(Channel& c)
{
    if (!c.voice)
        return;
    // Stopped and detached from the mixer before the pointer is released; the generation is left
    // for the next play to advance.
    c.voice->Stop();
    Mixer::Instance().Detach(c.voice.get());
    c.voice.reset();
    c.sample = nullptr;
    c.paused = false;
}

void FreeEverything()
{
    // Channels go first because they hold pointers to the samples deleted below.
    for (Channel& c : S().channels)
        Drop(c);
    for (FSOUND_SAMPLE* sample : S().samples)
        delete sample;
    S().samples.clear();
}

// 8-bit data is widened to 16-bit: every sample of this library holds 16-bit PCM.
void WidenTo16(PcmData& data)
{
    if (data.format.bitsPerSample != 8)
        return;
    std::vector<uint8_t> wide(data.bytes.size() * 2);
    for (size_t i = 0; i < data.bytes.size(); ++i) {
        // Unsigned 8-bit samples are centred on 128: 0x80 becomes 0, 0xFF becomes 32512 and 0x00
        // becomes -32768, stored low byte first.
        auto v = static_cast<int16_t>((static_cast<int>(data.bytes[i]) - 128) * 256);
        wide[2 * i] = static_cast<uint8_t>(v & 0xFF);
        wide[2 * i + 1] = static_cast<uint8_t>((static_cast<uint16_t>(v) >> 8) & 0xFF);
    }
    data.bytes.swap(wide);
    data.format.bitsPerSample = 16;
}

unsigned int FormatMode(const PcmData& data)
{
    // For a loaded sample this reports 16 bits, since loading widens 8-bit data.
    return (data.format.bitsPerSample == 8 ? FSOUND_8BITS : FSOUND_16BITS) |
           (data.format.channels == 1 ? FSOUND_MONO : FSOUND_STEREO);
}

unsigned int LoopBits(unsigned int mode)
{
    // Zero means the mode names no loop flag: Load and Alloc then keep FSOUND_LOOP_OFF, and
    // SetMode refuses the call.
    return mode & (FSOUND_LOOP_OFF | FSOUND_LOOP_NORMAL | FSOUND_LOOP_BIDI);
}

// Defines Unexpected_<name>, which reports the call through PavoUnexpectedCall and returns 0 as a
// failure.
#define PAVO_FMOD_UNEXPECTED(name)                                                                                     \
    signed char Unexpected_##name()                                                                                    \
    {                                                                                                                  \
        PavoUnexpectedCall(#name);                                                                                     \
        return 0;                                                                                                      \
    }
PAVO_FMOD_UNEXPECTED(FSOUND_Stream_OpenFile)
#undef PAVO_FMOD_UNEXPECTED

// No module is ever loaded, so every module call fails as it does for an unknown module.
signed char NoModule1(FMUSIC_MODULE*)
{
    return 0;
}
signed char NoModule2(FMUSIC_MODULE*, int)
{
    return 0;
}

} // namespace

signed char FSOUND_SetHWND(void*)
{
    return 1;
}

signed char FSOUND_SetBufferSize(int milliseconds)
{
    // The mix follows the clock with no device buffer to size; only the range is checked.
    return milliseconds > 0 && milliseconds <= 2000;
}

signed char FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned int)
{
    // Only the mix rate range and a non-negative channel count are checked; the flags are not used
    // and the slot count stays 64.
    auto lock = Mixer::Instance().Change();
    if (mixRate < 4000 || mixRate > 65535 || maxSoftwareChannels < 0)
        return 0;
    S().initialised = true;
    return 1;
}

void FSOUND_Close()
{
    auto lock = Mixer::Instance().Change();
    // Every handle and sample pointer given out before is invalid after this.
    FreeEverything();
    S().initialised = false;
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int, const char* name, unsigned int mode, int offset, int length)
{
    // Only a file name with no offset or length is accepted; loading from memory returns null.
    if (!name || (mode & FSOUND_LOADMEMORY) || offset != 0 || length != 0)
        return nullptr;
    // Reading and decoding happen outside the mixer lock, which is taken only to record the
    // finished sample.
    std::vector<uint8_t> image;
    if (!Pavo::Audio::ReadMusicFile(name, image))
        return nullptr;
    auto data = std::make_shared<PcmData>();
    if (!Pavo::Audio::DecodeMusicImage(image.data(), image.size(), *data) || data->Frames() == 0)
        return nullptr;
    WidenTo16(*data);
    auto* sample = new FSOUND_SAMPLE();
    sample->data = std::move(data);
    // The default frequency is the rate the data was decoded at.
    sample->frequency = static_cast<int>(sample->data->format.rate);
    if (LoopBits(mode))
        sample->loopMode = LoopBits(mode);
    auto lock = Mixer::Instance().Change();
    S().samples.insert(sample);
    return sample;
}

FSOUND_SAMPLE* FSOUND_Sample_Alloc(int, int length, unsigned int mode, int frequency, int volume, int pan,
                                   int priority)
{
    // length counts frames, up to 2^27; FSOUND_MONO picks one channel, otherwise two, and
    // FSOUND_8BITS picks 8 bits, otherwise 16.
    if (length <= 0 || length > (1 << 27) || frequency < 100 || frequency > 100000)
        return nullptr;
    auto data = std::make_shared<PcmData>();
    data->format.channels = (mode & FSOUND_MONO) ? 1 : 2;
    data->format.bitsPerSample = (mode & FSOUND_8BITS) ? 8 : 16;
    data->format.rate = static_cast<uint32_t>(frequency);
    // Filled with silence: 0x80 for unsigned 8-bit data, 0 for 16-bit.
    data->bytes.assign(static_cast<size_t>(length) * data->format.BlockAlign(),
                       data->format.bitsPerSample == 8 ? 0x80 : 0);
    auto* sample = new FSOUND_SAMPLE();
    sample->data = std::move(data);
    sample->frequency = frequency;
    sample->volume = std::clamp(volume, 0, 255);
    sample->pan = std::clamp(pan, 0, 255);
    sample->priority = priority;
    if (LoopBits(mode))
        sample->loopMode = LoopBits(mode);
    auto lock = Mixer::Instance().Change();
    S().samples.insert(sample);
    return sample;
}

void FSOUND_Sample_Free(FSOUND_SAMPLE* sample)
{
    auto lock = Mixer::Instance().Change();
    if (!Known(sample))
        return;
    // Channels playing it stop: their data goes with the sample.
    for (Channel& c : S().channels)
        if (c.sample == sample)
            Drop(c);
    S().samples.erase(sample);
    delete sample;
}

unsigned int FSOUND_Sample_GetMode(FSOUND_SAMPLE* sample)
{
    auto lock = Mixer::Instance().Change();
    return Known(sample) ? FormatMode(*sample->data) | sample->loopMode : 0;
}

signed char FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned int mode)
{
    auto lock = Mixer::Instance().Change();
    if (!Known(sample) || !LoopBits(mode))
        return 0;
    // Only the loop flags are taken from mode; its format flags are ignored.
    sample->loopMode = LoopBits(mode);
    return 1;
}

signed char FSOUND_Sample_GetDefaults(FSOUND_SAMPLE* sample, int* frequency, int* volume, int* pan, int* priority)
{
    auto lock = Mixer::Instance().Change();
    if (!Known(sample))
        return 0;
    if (frequency)
        *frequency = sample->frequency;
    if (volume)
        *volume = sample->volume;
    if (pan)
        *pan = sample->pan;
    if (priority)
        *priority = sample->priority;
    return 1;
}

unsigned int FSOUND_Sample_GetLength(FSOUND_SAMPLE* sample)
{
    auto lock = Mixer::Instance().Change();
    return Known(sample) ? sample->data->Frames() : 0;
}

signed char FSOUND_Sample_SetLoopPoints(FSOUND_SAMPLE* sample, int start, int end)
{
    auto lock = Mixer::Instance().Change();
    if (!Known(sample))
        return 0;
    auto frames = static_cast<int>(sample->data->Frames());
    // The end must be the last frame and only the start is stored: a 1000-frame sample accepts end
    // 999 only. Voices already playing keep the start they were given.
    if (start < 0 || start > end || end != frames - 1)
        return 0;
    sample->loopStart = static_cast<uint32_t>(start);
    return 1;
}

signed char FSOUND_Sample_Lock(FSOUND_SAMPLE* sample, int offset, int length, void** part1, void** part2,
                               unsigned int* length1, unsigned int* length2)
{
    auto lock = Mixer::Instance().Change();
    // offset and length are in bytes of the sample data.
    if (!Known(sample) || offset < 0 || length <= 0 || !part1 || !length1)
        return 0;
    size_t size = sample->data->bytes.size();
    if (static_cast<size_t>(offset) >= size)
        return 0;
    *part1 = sample->data->bytes.data() + offset;
    *length1 = static_cast<unsigned int>(std::min(size - static_cast<size_t>(offset), static_cast<size_t>(length)));
    // The data is one contiguous buffer, so there is no second part; writes through part1 land
    // directly in the PcmData that voices share.
    if (part2)
        *part2 = nullptr;
    if (length2)
        *length2 = 0;
    return 1;
}

signed char FSOUND_Sample_Unlock(FSOUND_SAMPLE* sample, void*, void*, unsigned int, unsigned int)
{
    auto lock = Mixer::Instance().Change();
    // Nothing is copied back: Lock handed out the data itself.
    return Known(sample) ? 1 : 0;
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample)
{
    auto lock = Mixer::Instance().Change();
    if (!Known(sample))
        return -1;
    int slot = -1;
    // FSOUND_FREE takes the lowest slot that is idle or finished and not paused; a paused channel
    // keeps its slot.
    if (channel == FSOUND_FREE) {
        for (int i = 0; i < kChannels && slot < 0; ++i)
            if (!S().channels[i].voice || !S().channels[i].voice->IsPlaying())
                if (!S().channels[i].paused)
                    slot = i;
    } else if (channel >= 0 && channel < kChannels) {
        // Any other value in range is a raw slot number, not a handle, and replaces whatever plays
        // there.
        slot = channel;
    }
    if (slot < 0)
        return -1;
    Channel& c = S().channels[slot];
    Drop(c);
    c.voice = std::make_shared<PcmVoice>(sample->data);
    c.voice->SetFrequency(static_cast<uint32_t>(sample->frequency));
    c.voice->SetLoopStart(sample->loopStart);
    c.sample = sample;
    c.volume = sample->volume;
    // Advancing the generation makes every handle given out earlier for this slot stale.
    c.generation = (c.generation + 1) & 0x3FFFFF;
    // Gain is set before the voice is attached and started.
    ApplyVolume(c);
    Mixer::Instance().Attach(c.voice);
    // Any loop mode other than off, bidirectional included, starts the voice looping.
    c.voice->Play(sample->loopMode != FSOUND_LOOP_OFF);
    return HandleOf(slot);
}

signed char FSOUND_StopSound(int channel)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(channel);
    if (!c)
        return 0;
    // The voice is stopped but kept, so the handle still finds it while FSOUND_FREE may reuse the
    // slot.
    c->voice->Stop();
    c->paused = false;
    return 1;
}

signed char FSOUND_SetVolume(int channel, int volume)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(channel);
    if (!c)
        return 0;
    c->volume = std::clamp(volume, 0, 255);
    ApplyVolume(*c);
    return 1;
}

int FSOUND_GetVolume(int channel)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(channel);
    return c ? c->volume : 0;
}

signed char FSOUND_SetPaused(int channel, signed char paused)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(channel);
    if (!c)
        return 0;
    // Pausing applies only to a playing voice and resuming only to one paused here, so a finished
    // sound is not restarted.
    if (paused && c->voice->IsPlaying()) {
        c->voice->Stop();
        c->paused = true;
    } else if (!paused && c->paused) {
        c->voice->Play(c->sample->loopMode != FSOUND_LOOP_OFF);
        c->paused = false;
    }
    return 1;
}

signed char FSOUND_GetPaused(int channel)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(channel);
    return c && c->paused;
}

signed char FSOUND_IsPlaying(int channel)
{
    // Change() renders up to the clock first, so a sample that has run out reads as stopped.
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(channel);
    return c && c->voice->IsPlaying();
}

signed char FSOUND_SetCurrentPosition(int channel, unsigned int frame)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(channel);
    // frame counts frames of the voice's data and must lie before its end.
    if (!c || frame >= c->voice->Data()->Frames())
        return 0;
    c->voice->SetPosition(frame);
    return 1;
}

unsigned int FSOUND_GetCurrentPosition(int channel)
{
    auto lock = Mixer::Instance().Change();
    Channel* c = Find(channel);
    return c ? c->voice->Position() : 0;
}

FMUSIC_MODULE* FMUSIC_LoadSong(const char*)
{
    return nullptr;
}

signed char FMUSIC_FreeSong(FMUSIC_MODULE*)
{
    return 0;
}

namespace Pavo {

void PavoFmodReset()
{
    auto lock = Mixer::Instance().Change();
    FreeEverything();
    S().initialised = false;
}

void RegisterFmodModule()
{
    // Registration runs once however many times this is called.
    static std::once_flag once;
    std::call_once(once, [] {
        // The exported names use stdcall decoration, where the number after @ is the bytes of
        // arguments: three 4-byte arguments give _FSOUND_Init@12.
        PavoRegisterModule("fmod.dll",
                           {
                               {"_FSOUND_SetHWND@4", FSOUND_SetHWND},
                               {"_FSOUND_SetBufferSize@4", FSOUND_SetBufferSize},
                               {"_FSOUND_Init@12", FSOUND_Init},
                               {"_FSOUND_Close@0", FSOUND_Close},
                               {"_FSOUND_Sample_Load@16", FSOUND_Sample_Load},
                               {"_FSOUND_Sample_Alloc@28", FSOUND_Sample_Alloc},
                               {"_FSOUND_Sample_Free@4", FSOUND_Sample_Free},
                               {"_FSOUND_Sample_GetMode@4", FSOUND_Sample_GetMode},
                               {"_FSOUND_Sample_SetMode@8", FSOUND_Sample_SetMode},
                               {"_FSOUND_Sample_GetDefaults@20", FSOUND_Sample_GetDefaults},
                               {"_FSOUND_Sample_GetLength@4", FSOUND_Sample_GetLength},
                               {"_FSOUND_Sample_SetLoopPoints@12", FSOUND_Sample_SetLoopPoints},
                               {"_FSOUND_Sample_Lock@28", FSOUND_Sample_Lock},
                               {"_FSOUND_Sample_Unlock@20", FSOUND_Sample_Unlock},
                               {"_FSOUND_PlaySound@8", FSOUND_PlaySound},
                               {"_FSOUND_StopSound@4", FSOUND_StopSound},
                               {"_FSOUND_SetVolume@8", FSOUND_SetVolume},
                               {"_FSOUND_GetVolume@4", FSOUND_GetVolume},
                               {"_FSOUND_SetPaused@8", FSOUND_SetPaused},
                               {"_FSOUND_GetPaused@4", FSOUND_GetPaused},
                               {"_FSOUND_IsPlaying@4", FSOUND_IsPlaying},
                               {"_FSOUND_SetCurrentPosition@8", FSOUND_SetCurrentPosition},
                               {"_FSOUND_GetCurrentPosition@4", FSOUND_GetCurrentPosition},
                               {"_FSOUND_Stream_OpenFile@12", Unexpected_FSOUND_Stream_OpenFile},
                               {"_FMUSIC_LoadSong@4", FMUSIC_LoadSong},
                               {"_FMUSIC_FreeSong@4", FMUSIC_FreeSong},
                               {"_FMUSIC_PlaySong@4", NoModule1},
                               {"_FMUSIC_StopSong@4", NoModule1},
                               {"_FMUSIC_IsPlaying@4", NoModule1},
                               {"_FMUSIC_SetPaused@8", NoModule2},
                               {"_FMUSIC_SetLooping@8", NoModule2},
                               {"_FMUSIC_SetMasterVolume@8", NoModule2},
                               {"_FMUSIC_SetOrder@8", NoModule2},
                           });
    });
}

} // namespace Pavo
