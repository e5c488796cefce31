/*
 * Plays music through FMOD under numbered ids: a song is either an FMOD sample on a channel (WAV,
 * MP3, or Ogg decoded once and cached as WAV) or a tracker module. Loaders build an FModSong and
 * hand it to Store, which frees any song already under the id. Play halts and restarts a song and
 * then applies its volume; UpdateFades, called regularly, moves each fading song's volume by its
 * step and can halt it at silence. Every applied level is the song volume times masterVolume,
 * scaled by the module or sample volume scale.
 */
#include "framework/audio/FModMusicInterface.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "framework/base/StrUtil.h"
#include "framework/audio/FmodInstance.h"
#include "framework/log/ProcessLog.h"
#include "platform/win32/AtomicFile.h"
#include "platform/win32/PathResolver.h"

namespace Pavo {

namespace {

void PutLE(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A RIFF/WAVE file of PCM: "fmt " then "data".
std::string RiffWaveBytes(uint16_t channels, uint16_t bits, uint32_t rate, const void* data, uint32_t size)
{
    std::string out = "RIFF";
    // The RIFF size counts "WAVE", the 8 + 16 byte fmt chunk and the data chunk with its pad byte.
    // Example: 999 bytes of data gives 4 + 24 + 8 + 999 + 1 = 1036.
    PutLE(out, 4 + (8 + 16) + (8 + size + (size & 1)), 4);
    out += "WAVEfmt ";
    PutLE(out, 16, 4);
    PutLE(out, 1, 2); // PCM
    PutLE(out, channels, 2);
    PutLE(out, rate, 4);
    // Byte rate, then block align: 44100 Hz stereo 16-bit gives 176400 and 4.
    PutLE(out, rate * channels * bits / 8u, 4);
    PutLE(out, channels * bits / 8u, 2);
    PutLE(out, bits, 2);
    out += "data";
    PutLE(out, size, 4);
    out.append(static_cast<const char*>(data), size);
    if (size & 1)
        out.push_back('\0');
    return out;
}

uint32_t BlockAlign(unsigned int mode)
{
    // Bytes per frame: 1 for 8-bit mono, 4 for 16-bit stereo.
    return ((mode & FSOUND_MONO) ? 1u : 2u) * ((mode & FSOUND_8BITS) ? 1u : 2u);
}

constexpr unsigned int kFormatBits = FSOUND_8BITS | FSOUND_16BITS | FSOUND_MONO | FSOUND_STEREO;

} // namespace

FModMusicInterface::FModMusicInterface() : mFmod(AcquireFmodInstance()) {}

FModMusicInterface::~FModMusicInterface()
{
    FreeAllSongs();
    ReleaseFmodInstance();
}

FModSong* FModMusicInterface::Find(int32_t id)
{
    auto it = songs.find(id);
    return it == songs.end() ? nullptr : &it->second;
}

const FModSong* FModMusicInterface::FindSong(int32_t id) const
{
    auto it = songs.find(id);
    return it == songs.end() ? nullptr : &it->second;
}

bool FModMusicInterface::WriteCache(const std::string& cachePath, FSOUND_SAMPLE* sample)
{
    unsigned int mode = mFmod->Sample_GetMode(sample);
    int rate = 0;
    mFmod->Sample_GetDefaults(sample, &rate, nullptr, nullptr, nullptr);
    // The sample length is in frames; multiplying by the frame size gives bytes. Empty samples,
    // sizes that do not fit a 32-bit RIFF size, and missing rates write nothing.
    uint64_t size = static_cast<uint64_t>(mFmod->Sample_GetLength(sample)) * BlockAlign(mode);
    if (size == 0 || size > 0x7FFFFFF0u || rate <= 0)
        return false;
    void *part1 = nullptr, *part2 = nullptr;
    unsigned int length1 = 0, length2 = 0;
    if (!mFmod->Sample_Lock(sample, 0, static_cast<int>(size), &part1, &part2, &length1, &length2) || !part1)
        return false;
    // Only the first locked part is written into the WAV.
    std::string bytes = RiffWaveBytes((mode & FSOUND_MONO) ? 1 : 2, (mode & FSOUND_8BITS) ? 8 : 16,
                                      static_cast<uint32_t>(rate), part1, length1);
    mFmod->Sample_Unlock(sample, part1, part2, length1, length2);
    std::string host = Platform::ResolveAnsiPath(cachePath.c_str());
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
    // A run cut short mid-write must not leave half a file that the next run would play.
    return Platform::WriteFileAtomic(host, bytes);
}

FSOUND_SAMPLE* FModMusicInterface::LoadCachedSample(const std::string& name)
{
    // A cached WAV is loaded first; otherwise the Ogg is decoded and cached for the next run. A
    // failed cache write is only logged and the decoded sample is still returned.
    std::string cachePath = "cached\\" + name + ".wav";
    if (FSOUND_SAMPLE* cached = mFmod->Sample_Load(-1, cachePath.c_str(), 0, 0, 0))
        return cached;
    FSOUND_SAMPLE* decoded = mFmod->Sample_Load(-1, (name + ".ogg").c_str(), 0, 0, 0);
    if (decoded && !WriteCache(cachePath, decoded))
        PLOG_ERROR("Can't write music cache \"%s\"", cachePath.c_str());
    return decoded;
}

void FModMusicInterface::Store(int32_t id, const FModSong& song)
{
    // A song already under this id would otherwise keep its sample or module for the whole run.
    if (songs.count(id))
        FreeSong(id);
    songs[id] = song;
}

bool FModMusicInterface::LoadSong(int32_t id, const std::string& fileName)
{
    size_t dot = fileName.rfind('.');
    // The extension is compared in lower case; a name without a dot gets an empty extension and is
    // loaded as a module. For Ogg the extension is stripped so the cache and source names can be
    // built.
    std::string extension = LowerCaseString(dot == std::string::npos ? std::string() : fileName.substr(dot + 1));
    FModSong song;
    if (extension == "ogg")
        song.sample = LoadCachedSample(fileName.substr(0, dot));
    else if (extension == "wav" || extension == "mp3")
        song.sample = mFmod->Sample_Load(-1, fileName.c_str(), 0, 0, 0);
    else
        song.module = mFmod->Music_LoadSong(fileName.c_str());
    // On failure nothing is stored, so a song already under this id stays loaded.
    if (!song.sample && !song.module)
        return false;
    Store(id, song);
    return true;
}

bool FModMusicInterface::LoadIntroAndLoop(int32_t id, const std::string& intro, const std::string& loop)
{
    FSOUND_SAMPLE* first = LoadCachedSample(intro);
    // The loop part is loaded only when the intro loaded.
    FSOUND_SAMPLE* second = first ? LoadCachedSample(loop) : nullptr;
    FSOUND_SAMPLE* joined = nullptr;
    if (first && second) {
        unsigned int mode = mFmod->Sample_GetMode(first) & kFormatBits;
        int rate = 0, secondRate = 0;
        mFmod->Sample_GetDefaults(first, &rate, nullptr, nullptr, nullptr);
        mFmod->Sample_GetDefaults(second, &secondRate, nullptr, nullptr, nullptr);
        unsigned int introFrames = mFmod->Sample_GetLength(first);
        unsigned int loopFrames = mFmod->Sample_GetLength(second);
        // Below 2^27 frames, the length times the frame size (at most 4) stays within the int
        // passed to the locks.
        uint64_t total = static_cast<uint64_t>(introFrames) + loopFrames;
        // The two parts play as one: they must share their format.
        if (mode == (mFmod->Sample_GetMode(second) & kFormatBits) && rate == secondRate && total < (1u << 27))
            joined = mFmod->Sample_Alloc(-1, static_cast<int>(total), mode | FSOUND_LOOP_NORMAL, rate, 255, 128, 255);
        if (joined) {
            uint32_t align = BlockAlign(mode);
            void *out = nullptr, *out2 = nullptr, *in = nullptr, *in2 = nullptr;
            unsigned int outLength = 0, outLength2 = 0, inLength = 0, inLength2 = 0;
            // The joined sample is locked whole, then each part is copied in after the one before.
            bool ok = mFmod->Sample_Lock(joined, 0, static_cast<int>(total * align), &out, &out2, &outLength, &outLength2);
            uint32_t at = 0;
            for (FSOUND_SAMPLE* part : {first, second}) {
                uint32_t bytes = mFmod->Sample_GetLength(part) * align;
                if (ok && mFmod->Sample_Lock(part, 0, static_cast<int>(bytes), &in, &in2, &inLength, &inLength2)) {
                    // The copy is cut at the end of the joined buffer, so a part that locks longer
                    // than its length cannot write past it.
                    std::memcpy(static_cast<uint8_t*>(out) + at, in, std::min(inLength, outLength - at));
                    mFmod->Sample_Unlock(part, in, in2, inLength, inLength2);
                } else {
                    ok = false;
                }
                at += bytes;
            }
            if (out)
                mFmod->Sample_Unlock(joined, out, out2, outLength, outLength2);
            // The loop runs from the first loop frame to the last frame. Example: a 1000-frame
            // intro and a 5000-frame loop give 6000 frames, looping over 1000 to 5999.
            ok = ok && mFmod->Sample_SetLoopPoints(joined, static_cast<int>(introFrames), static_cast<int>(total - 1));
            if (!ok) {
                mFmod->Sample_Free(joined);
                joined = nullptr;
            }
        }
    }
    // Both parts are freed whether or not joining worked; only the joined sample is kept.
    if (first)
        mFmod->Sample_Free(first);
    if (second)
        mFmod->Sample_Free(second);
    if (!joined)
        return false;
    mFmod->Sample_SetMode(joined, FSOUND_LOOP_NORMAL);
    FModSong song;
    song.sample = joined;
    // keepsLoop stops Play from turning the loop off for noLoop, so the loop points stay in use.
    song.keepsLoop = true;
    Store(id, song);
    return true;
}

bool FModMusicInterface::LoadLoopingSample(int32_t id, const std::string& name)
{
    FSOUND_SAMPLE* sample = LoadCachedSample(name);
    if (!sample)
        return false;
    mFmod->Sample_SetMode(sample, FSOUND_LOOP_NORMAL);
    FModSong song;
    song.sample = sample;
    song.keepsLoop = true;
    Store(id, song);
    return true;
}

void FModMusicInterface::ApplyVolume(FModSong& song)
{
    // Example: volume 0.5, master 1.0 and a scale of 100 give 128 for a module and 127 for a
    // sample channel. A sample that was never played has no channel and is skipped.
    double level = song.volume * masterVolume;
    if (song.module)
        mFmod->Music_SetMasterVolume(song.module, static_cast<int>(level * 256.0 * moduleVolumeScale / 100.0));
    else if (song.channel >= 0)
        mFmod->SetVolume(song.channel, static_cast<int>(level * 255.0 * sampleVolumeScale / 100.0));
}

void FModMusicInterface::Halt(FModSong& song)
{
    if (song.module)
        mFmod->Music_StopSong(song.module);
    else if (song.channel >= 0)
        mFmod->StopSound(song.channel);
}

void FModMusicInterface::Play(FModSong& song, int32_t offset, bool noLoop)
{
    // Halting first keeps a restart from leaving the old channel or order playing under the new
    // one.
    Halt(song);
    if (song.module) {
        mFmod->Music_SetLooping(song.module, noLoop ? 0 : 1);
        // For a module the offset is an order, clamped at 0; for a sample it is a position and is
        // applied only when above 0.
        mFmod->Music_SetOrder(song.module, std::max(offset, 0));
        mFmod->Music_PlaySong(song.module);
    } else {
        if (!song.keepsLoop)
            mFmod->Sample_SetMode(song.sample, noLoop ? FSOUND_LOOP_OFF : FSOUND_LOOP_NORMAL);
        song.channel = mFmod->PlaySound(FSOUND_FREE, song.sample);
        if (offset > 0 && song.channel >= 0)
            mFmod->SetCurrentPosition(song.channel, static_cast<unsigned int>(offset));
    }
    ApplyVolume(song);
}

void FModMusicInterface::StartSong(int32_t id, int32_t offset, bool noLoop)
{
    FModSong* song = Find(id);
    if (!song)
        return;
    // The song starts at its full limit with any fade cancelled; a song that does not loop stops
    // itself when it fades to silence later.
    song->volume = song->maxVolume;
    song->stopWhenSilent = noLoop;
    song->fadeStep = 0.0;
    Play(*song, offset, noLoop);
}

void FModMusicInterface::FadeSongIn(int32_t id, int32_t offset, double speed, bool noLoop)
{
    FModSong* song = Find(id);
    if (!song)
        return;
    // The volume is not reset, so the song rises from where it was (0 after StopSong or a
    // completed fade-out) until UpdateFades caps it at maxVolume.
    song->fadeStep = speed;
    song->stopWhenSilent = noLoop;
    Play(*song, offset, noLoop);
}

void FModMusicInterface::FadeSongOut(int32_t id, bool stopWhenSilent, double speed)
{
    FModSong* song = Find(id);
    if (!song)
        return;
    // A song already silent gets no fade step, but its stop flag still changes.
    if (song->volume != 0.0)
        song->fadeStep = -speed;
    song->stopWhenSilent = stopWhenSilent;
}

void FModMusicInterface::FadeOutAllSongs(bool stopWhenSilent, double speed)
{
    for (auto& [id, song] : songs) {
        // Every song gets a fade step, even a silent one: its next UpdateFades takes it below 0,
        // clamps it, and halts it when stopWhenSilent is set.
        song.fadeStep = -speed;
        song.stopWhenSilent = stopWhenSilent;
    }
}

void FModMusicInterface::UpdateFades()
{
    for (auto& [id, song] : songs) {
        if (song.fadeStep == 0.0)
            continue;
        // A fade-out halts one update after reaching exactly 0, since only a volume below 0 ends
        // it. Example: from 1.0 with a step of -0.25, the volume goes 0.75, 0.5, 0.25, 0, then is
        // clamped at 0 and the song halts.
        song.volume += song.fadeStep;
        if (song.volume > song.maxVolume) {
            song.volume = song.maxVolume;
            song.fadeStep = 0.0;
        }
        if (song.volume < 0.0) {
            song.volume = 0.0;
            song.fadeStep = 0.0;
            if (song.stopWhenSilent)
                Halt(song);
        }
        ApplyVolume(song);
    }
}

void FModMusicInterface::StopSong(int32_t id)
{
    FModSong* song = Find(id);
    if (!song)
        return;
    song->volume = 0.0;
    Halt(*song);
}

void FModMusicInterface::StopAllSongs()
{
    // StopSong only stops and never erases, so iterating the map here stays valid.
    for (auto& [id, song] : songs)
        StopSong(id);
}

void FModMusicInterface::PauseSong(int32_t id)
{
    FModSong* song = Find(id);
    if (!song)
        return;
    if (song->module)
        mFmod->Music_SetPaused(song->module, 1);
    else if (song->channel >= 0)
        mFmod->SetPaused(song->channel, 1);
}

void FModMusicInterface::ResumeSong(int32_t id)
{
    FModSong* song = Find(id);
    if (!song)
        return;
    if (song->module)
        mFmod->Music_SetPaused(song->module, 0);
    else if (song->channel >= 0)
        mFmod->SetPaused(song->channel, 0);
}

void FModMusicInterface::PauseAllSongs()
{
    for (auto& [id, song] : songs)
        if (IsSongPlaying(id))
            PauseSong(id);
}

void FModMusicInterface::ResumeAllSongs()
{
    // Only sample songs whose channel reports paused are resumed; modules are not resumed here.
    for (auto& [id, song] : songs)
        if (!song.module && song.channel >= 0 && mFmod->GetPaused(song.channel))
            ResumeSong(id);
}

void FModMusicInterface::FreeSong(int32_t id)
{
    FModSong* song = Find(id);
    if (!song)
        return;
    // The song is stopped before its sample or module is freed, and erased from the map last.
    StopSong(id);
    if (song->module)
        mFmod->Music_FreeSong(song->module);
    else
        mFmod->Sample_Free(song->sample);
    songs.erase(id);
}

void FModMusicInterface::FreeAllSongs()
{
    // FreeSong erases from the map, so the first entry is taken again on each pass instead of
    // walking iterators.
    while (!songs.empty())
        FreeSong(songs.begin()->first);
}

void FModMusicInterface::SetTrackVolume(int32_t id, double volume)
{
    FModSong* song = Find(id);
    if (!song)
        return;
    song->volume = volume;
    ApplyVolume(*song);
}

void FModMusicInterface::SetTrackVolumeLimit(int32_t id, double volume)
{
    FModSong* song = Find(id);
    if (!song)
        return;
    song->maxVolume = volume;
    // The current volume is lowered to a new, smaller limit but never raised to a larger one.
    song->volume = std::min(song->volume, volume);
    ApplyVolume(*song);
}

bool FModMusicInterface::IsSongPlaying(int32_t id)
{
    FModSong* song = Find(id);
    if (!song)
        return false;
    if (song->module)
        return mFmod->Music_IsPlaying(song->module) != 0;
    return song->channel >= 0 && mFmod->IsPlaying(song->channel) != 0;
}

void FModMusicInterface::SetMusicMasterVolume(double volume)
{
    masterVolume = volume;
    // Each song's level is applied again so that the new master volume is heard at once.
    for (auto& [id, song] : songs)
        ApplyVolume(song);
}

} // namespace Pavo
