/*
 * Plays songs through the shared library binding. Each id maps to a MusicSong holding a stream or
 * module handle plus its volume and fade state. Fades advance only when the caller calls
 * UpdateFades, which moves each volume by its step and applies it to the channel. Memory copies of
 * streams read from archives are kept in memoryBlocks until their handle is freed. The constructor
 * starts the library; the destructor stops it, frees it and releases the shared instance.
 */
#include "framework/audio/BassMusicInterface.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/base/StrUtil.h"
#include "framework/audio/BassInstance.h"
#include "framework/audio/WaveOutVolume.h"
#include "framework/resources/PakInterface.h"

namespace Pavo {

namespace {

constexpr DWORD kLoop = 4;               // BASS_SAMPLE_LOOP
constexpr DWORD kActivePlaying = 1;      // BASS_ACTIVE_PLAYING
constexpr DWORD kActivePaused = 3;       // BASS_ACTIVE_PAUSED
constexpr DWORD kConfigBuffer = 0;       // BASS_CONFIG_BUFFER
constexpr DWORD kConfigStreamVolume = 5; // BASS_CONFIG_GVOL_STREAM
constexpr DWORD kConfigMusicVolume = 6;  // BASS_CONFIG_GVOL_MUSIC

// The whole of an open file, or null when it cannot be read.
std::unique_ptr<uint8_t[]> ReadWhole(PakFile* file, long& size)
{
    // An empty file or a failed seek gives null, so it loads nothing.
    size = 0;
    if (PakSeek(file, 0, SEEK_END) != 0)
        return nullptr;
    size = PakTell(file);
    if (size <= 0 || PakSeek(file, 0, SEEK_SET) != 0)
        return nullptr;
    auto block = std::make_unique<uint8_t[]>(static_cast<size_t>(size));
    if (PakRead(block.get(), 1, static_cast<size_t>(size), file) != static_cast<size_t>(size))
        return nullptr;
    return block;
}

} // namespace

// mBass is acquired in the initialiser list, before any library call below.
BassMusicInterface::BassMusicInterface(HWND window) : mBass(AcquireBassInstance())
{
    // The library's initialisation moves the wave-out volume; the player's setting is put back.
    DWORD mixerVolume = 0;
    WaveOutVolume(mixerVolume, false);
    if (mBass->newApi) {
        mBass->InitNew(1, 44100, 0, window, nullptr);
        mBass->SetConfig(kConfigBuffer, 2000);
    } else {
        mBass->Init(-1, 44100, 0, window);
    }
    WaveOutVolume(mixerVolume, true);
    mBass->Start();
    // This scales the master volume on the older API: 1.0 gives 40.
    oldApiGlobalVolume = 40;
}

BassMusicInterface::~BassMusicInterface()
{
    // mBass may be deleted by the release, so every library call comes before it.
    mBass->Stop();
    mBass->Free();
    ReleaseBassInstance();
    memoryBlocks.clear();
    songs.clear();
}

bool BassMusicInterface::UsesNewApi() const
{
    return mBass->newApi;
}

// The pointer stays valid until that id is erased from songs.
MusicSong* BassMusicInterface::Find(int32_t id)
{
    auto it = songs.find(id);
    return it == songs.end() ? nullptr : &it->second;
}

const MusicSong* BassMusicInterface::FindSong(int32_t id) const
{
    auto it = songs.find(id);
    return it == songs.end() ? nullptr : &it->second;
}

void BassMusicInterface::ApplyVolume(const MusicSong& song)
{
    // Only the volume argument comes from the song, scaled from 0..1: 0.5 becomes 50.
    mBass->ChannelSetAttributes(song.Channel(), -1, static_cast<int>(song.volume * 100.0), -101);
}

bool BassMusicInterface::LoadSong(int32_t id, const std::string& fileName)
{
    size_t dot = fileName.rfind('.');
    // The extension is lowercased, so "MP3" counts as a stream. A name without a dot goes the
    // module way.
    std::string extension = LowerCaseString(dot == std::string::npos ? std::string() : fileName.substr(dot + 1));
    MusicSong song;
    std::unique_ptr<uint8_t[]> block;
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        PakFile* file = PakOpen(fileName.c_str());
        if (!file)
            return false;
        if (file->mRecord) {
            // Inside an archive: the library plays from a copy in memory, kept as long as the stream.
            long size = 0;
            block = ReadWhole(file, size);
            if (block)
                song.streamHandle = mBass->StreamCreateFile(TRUE, block.get(), 0, static_cast<uint64_t>(size), 0);
        } else {
            song.streamHandle = mBass->StreamCreateFile(FALSE, fileName.c_str(), 0, 0, 0);
        }
        PakClose(file);
    } else {
        PakFile* file = PakOpen(fileName.c_str());
        if (!file)
            return false;
        long size = 0;
        // The module's buffer is freed when LoadSong returns, unlike a stream's block.
        std::unique_ptr<uint8_t[]> module = ReadWhole(file, size);
        PakClose(file);
        if (module) {
            song.moduleHandle =
                mBass->newApi
                    ? mBass->MusicLoadNew(TRUE, module.get(), 0, static_cast<DWORD>(size), 0x204, 0)
                    : mBass->MusicLoad(TRUE, module.get(), 0, static_cast<DWORD>(size), kLoop);
        }
    }
    if (!song.moduleHandle && !song.streamHandle)
        return false; // whatever the id held stays as it was
    // A song already under this id would otherwise keep its stream for the rest of the run.
    if (songs.count(id))
        FreeSong(id);
    // The block is kept only with a stream; if stream creation failed it is freed on return.
    if (song.streamHandle && block) {
        song.memoryBlock = block.get();
        memoryBlocks.push_back(std::move(block));
    }
    songs[id] = song;
    return true;
}

// Example: module offset 3 gives position 0xFFFFFFFF80000003. A stream restarts unless offset is
// -1, which resumes where it stood, and it is moved to offset only when offset is 1 or more.
void BassMusicInterface::PlayFrom(MusicSong& song, int32_t offset, bool noLoop, DWORD moduleFlags)
{
    DWORD channel = song.Channel();
    DWORD loop = noLoop ? 0 : kLoop;
    if (song.moduleHandle) {
        // Order `offset` in the low 16 bits, flagged as an order position.
        uint64_t position = 0xFFFFFFFF00000000ull | 0x80000000u | (static_cast<uint32_t>(offset) & 0xFFFFu);
        mBass->ChannelStop(channel);
        mBass->ChannelSetPosition(channel, position);
        // The extra module flags are passed only with the newer API.
        mBass->ChannelSetFlags(channel, loop | (mBass->newApi ? moduleFlags : 0));
        mBass->ChannelPlay(channel, FALSE);
        return;
    }
    mBass->ChannelSetFlags(channel, loop);
    mBass->ChannelPlay(channel, offset != -1);
    if (offset >= 1)
        mBass->ChannelSetPosition(channel, static_cast<uint64_t>(offset));
}

void BassMusicInterface::StartSong(int32_t id, int32_t offset, bool noLoop)
{
    MusicSong* song = Find(id);
    if (!song)
        return;
    // The song starts at its limit with no fade running.
    song->volume = song->maxVolume;
    song->stopWhenSilent = noLoop;
    song->fadeStep = 0.0;
    ApplyVolume(*song);
    mBass->ChannelStop(song->Channel());
    PlayFrom(*song, offset, noLoop, 0x8200);
}

void BassMusicInterface::FadeSongIn(int32_t id, int32_t offset, double speed, bool noLoop)
{
    MusicSong* song = Find(id);
    if (!song)
        return;
    // A positive step with no target climbs in UpdateFades until maxVolume.
    song->fadeStep = speed;
    song->stopWhenSilent = noLoop;
    mBass->ChannelStop(song->Channel());
    // From wherever the volume stands: 0 after a stop, or what SetTrackVolume left.
    ApplyVolume(*song);
    // A module with offset -1 restarts from its beginning.
    if (song->moduleHandle && offset == -1)
        mBass->ChannelPlay(song->Channel(), TRUE);
    else
        PlayFrom(*song, offset, noLoop, 0x200);
}

void BassMusicInterface::FadeSongOut(int32_t id, bool stopWhenSilent, double speed)
{
    MusicSong* song = Find(id);
    if (!song)
        return;
    // A silent song gets no fade, but its stop flag is still updated.
    if (song->volume != 0.0) {
        song->fadeTarget = -1.0;
        song->fadeStep = -speed;
    }
    song->stopWhenSilent = stopWhenSilent;
}

void BassMusicInterface::FadeSongTo(int32_t id, double volume, double speed)
{
    MusicSong* song = Find(id);
    // A target equal to the current volume starts no fade.
    if (!song || volume == song->volume)
        return;
    song->fadeStep = volume < song->volume ? -speed : speed;
    song->fadeTarget = volume;
}

// Silent songs are included; UpdateFades clamps them at 0 on its next call.
void BassMusicInterface::FadeOutAllSongs(bool stopWhenSilent, double speed)
{
    for (auto& [id, song] : songs) {
        song.fadeStep = -speed;
        song.stopWhenSilent = stopWhenSilent;
        song.fadeTarget = -1.0;
    }
}

// Example with a target: volume 0.5, target 0.8, step 0.25 gives 0.75; 0.25 covers the remaining
// 0.05, so it snaps to 0.8 and stops. Without a target the volume is clamped to 0..maxVolume, and
// at 0 the channel stops if stopWhenSilent is set.
void BassMusicInterface::UpdateFades()
{
    for (auto& [id, song] : songs) {
        if (song.fadeStep == 0.0)
            continue;
        song.volume += song.fadeStep;
        if (song.fadeTarget >= 0.0) {
            if (std::fabs(song.fadeStep) >= std::fabs(song.fadeTarget - song.volume)) {
                song.volume = song.fadeTarget;
                song.fadeTarget = -1.0;
                song.fadeStep = 0.0;
            }
        } else {
            if (song.volume > song.maxVolume) {
                song.volume = song.maxVolume;
                song.fadeStep = 0.0;
            }
            if (song.volume < 0.0) {
                song.volume = 0.0;
                song.fadeStep = 0.0;
                if (song.stopWhenSilent)
                    mBass->ChannelStop(song.Channel());
            }
        }
        ApplyVolume(song);
    }
}

void BassMusicInterface::StopSong(int32_t id)
{
    MusicSong* song = Find(id);
    if (!song)
        return;
    // Zero volume makes a later FadeSongIn start from silence.
    song->volume = 0.0;
    song->fadeTarget = -1.0;
    mBass->ChannelStop(song->Channel());
}

void BassMusicInterface::StopAllSongs()
{
    for (auto& [id, song] : songs)
        StopSong(id);
}

void BassMusicInterface::PauseSong(int32_t id)
{
    if (MusicSong* song = Find(id))
        mBass->ChannelPause(song->Channel());
}

void BassMusicInterface::ResumeSong(int32_t id)
{
    if (MusicSong* song = Find(id))
        mBass->ChannelPlay(song->Channel(), FALSE);
}

void BassMusicInterface::PauseAllSongs()
{
    // Only playing channels are paused, so ResumeAllSongs later restarts just those and leaves
    // stopped songs stopped.
    for (auto& [id, song] : songs)
        if (mBass->ChannelIsActive(song.Channel()) == kActivePlaying)
            mBass->ChannelPause(song.Channel());
}

void BassMusicInterface::ResumeAllSongs()
{
    for (auto& [id, song] : songs)
        if (mBass->ChannelIsActive(song.Channel()) == kActivePaused)
            mBass->ChannelPlay(song.Channel(), FALSE);
}

void BassMusicInterface::ReleaseHandles(MusicSong& song)
{
    // A song holds one of the two handles; a module handle wins.
    if (song.moduleHandle)
        mBass->MusicFree(song.moduleHandle);
    else
        mBass->StreamFree(song.streamHandle);
    // The library no longer reads the block once its stream is gone.
    if (song.memoryBlock) {
        auto it = std::find_if(memoryBlocks.begin(), memoryBlocks.end(),
                               [&](const std::unique_ptr<uint8_t[]>& b) { return b.get() == song.memoryBlock; });
        if (it != memoryBlocks.end())
            memoryBlocks.erase(it);
        song.memoryBlock = nullptr;
    }
}

void BassMusicInterface::FreeSong(int32_t id)
{
    MusicSong* song = Find(id);
    if (!song)
        return;
    // Stop, then free, then erase, since song points into the map entry.
    StopSong(id);
    ReleaseHandles(*song);
    songs.erase(id);
}

void BassMusicInterface::FreeAllSongs()
{
    StopAllSongs();
    // Handles are freed first and the map cleared after, so nothing is erased while iterating.
    for (auto& [id, song] : songs)
        ReleaseHandles(song);
    songs.clear();
}

void BassMusicInterface::SetTrackVolume(int32_t id, double volume)
{
    MusicSong* song = Find(id);
    if (!song)
        return;
    // It is not clamped to maxVolume; only a fade without a target clamps.
    song->volume = volume;
    ApplyVolume(*song);
}

void BassMusicInterface::SetTrackVolumeLimit(int32_t id, double volume)
{
    MusicSong* song = Find(id);
    if (!song)
        return;
    song->maxVolume = volume;
    // A lower limit pulls the volume down; a higher one does not raise it.
    song->volume = std::min(song->volume, volume);
    ApplyVolume(*song);
}

void BassMusicInterface::SetSongAmplify(int32_t id, double amount)
{
    MusicSong* song = Find(id);
    if (!song)
        return;
    // The amount is scaled by 100: 1.5 becomes 150.
    mBass->MusicSetAttribute(song->moduleHandle, 0, static_cast<DWORD>(static_cast<int>(amount * 100.0)));
}

bool BassMusicInterface::IsSongPlaying(int32_t id)
{
    MusicSong* song = Find(id);
    // A paused or stopped song counts as not playing.
    return song && mBass->ChannelIsActive(song->Channel()) == kActivePlaying;
}

void BassMusicInterface::SetMusicMasterVolume(double volume)
{
    if (mBass->newApi) {
        auto value = static_cast<DWORD>(static_cast<int>(volume * 100.0));
        mBass->SetConfig(kConfigMusicVolume, value);
        mBass->SetConfig(kConfigStreamVolume, value);
    } else {
        // Example: volume 0.5 gives 20, applied to all three volume groups.
        int value = static_cast<int>(oldApiGlobalVolume * volume);
        mBass->SetGlobalVolumes(value, value, value);
    }
}

} // namespace Pavo
