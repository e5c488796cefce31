// Music through "bass.dll": songs are streams (WAV, Ogg, MP3) or tracker modules under numbered
// ids, each with its own volume and fade.  Fades move by a fixed step per UpdateFades, which the
// application calls once per 10 ms update: a speed of 0.004 takes a full song out in 2.5 s.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/audio/MusicInterface.h"
#include "platform/win32/WinTypes.h"

namespace Pavo {

struct BASS_INSTANCE;

struct MusicSong
{
    DWORD moduleHandle = 0; // 0 for a stream
    DWORD streamHandle = 0;
    double volume = 0.0;
    double fadeStep = 0.0; // volume change per UpdateFades; 0 = no fade
    double maxVolume = 1.0;
    double fadeTarget = -1.0; // -1 = no target
    bool stopWhenSilent = false;
    // The archive bytes a stream plays from; freed with the stream.
    const uint8_t* memoryBlock = nullptr;

    DWORD Channel() const { return moduleHandle ? moduleHandle : streamHandle; }
};

class BassMusicInterface : public MusicInterface
{
public:
    explicit BassMusicInterface(HWND window);
    ~BassMusicInterface() override;

    bool LoadSong(int32_t id, const std::string& fileName) override;
    void StartSong(int32_t id, int32_t offset, bool noLoop) override;
    void StopSong(int32_t id) override;
    void PauseSong(int32_t id) override;
    void ResumeSong(int32_t id) override;
    void StopAllSongs() override;
    void FreeSong(int32_t id) override;
    void FreeAllSongs() override;
    void PauseAllSongs() override;
    void ResumeAllSongs() override;
    void FadeSongTo(int32_t id, double volume, double speed) override;
    void FadeSongIn(int32_t id, int32_t offset, double speed, bool noLoop) override;
    void FadeSongOut(int32_t id, bool stopWhenSilent, double speed) override;
    void FadeOutAllSongs(bool stopWhenSilent, double speed) override;
    void SetTrackVolume(int32_t id, double volume) override;
    void SetTrackVolumeLimit(int32_t id, double volume) override;
    bool IsSongPlaying(int32_t id) override;
    void SetMusicMasterVolume(double volume) override;
    void SetSongAmplify(int32_t id, double amount) override;
    void UpdateFades() override;

    // For inspection.
    const MusicSong* FindSong(int32_t id) const;
    size_t MemoryBlockCount() const { return memoryBlocks.size(); }
    bool UsesNewApi() const;

    std::map<int32_t, MusicSong> songs;
    std::vector<std::unique_ptr<uint8_t[]>> memoryBlocks;
    int32_t oldApiGlobalVolume = 40;

private:
    MusicSong* Find(int32_t id);
    void ApplyVolume(const MusicSong& song);
    // Plays a song from its start (or from order/byte `offset`); `moduleFlags` are added for a
    // module with the newer library form.
    void PlayFrom(MusicSong& song, int32_t offset, bool noLoop, DWORD moduleFlags);
    void ReleaseHandles(MusicSong& song);

    BASS_INSTANCE* mBass;
};

} // namespace Pavo
