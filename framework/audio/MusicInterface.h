// Numbered songs with start, stop, pause, fades and volumes. The bodies here do nothing and every
// query answers false, so this class is itself the silent music back end.
#pragma once

#include <cstdint>
#include <string>

namespace Pavo {

class MusicInterface
{
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    virtual bool LoadSong(int32_t id, const std::string& fileName);
    virtual void StartSong(int32_t id, int32_t offset, bool noLoop);
    virtual void StopSong(int32_t id);
    virtual void PauseSong(int32_t id);
    virtual void ResumeSong(int32_t id);
    virtual void StopAllSongs();
    virtual void FreeSong(int32_t id);
    virtual void FreeAllSongs();
    virtual void PauseAllSongs();
    virtual void ResumeAllSongs();
    virtual void FadeSongTo(int32_t id, double volume, double speed);
    virtual void FadeSongIn(int32_t id, int32_t offset, double speed, bool noLoop);
    virtual void FadeSongOut(int32_t id, bool stopWhenSilent, double speed);
    virtual void FadeOutAllSongs(bool stopWhenSilent, double speed);
    virtual void SetTrackVolume(int32_t id, double volume);
    virtual void SetTrackVolumeLimit(int32_t id, double volume);
    virtual bool IsSongPlaying(int32_t id);
    virtual void SetMusicMasterVolume(double volume);
    virtual void SetSongAmplify(int32_t id, double amount);
    virtual void UpdateFades();
};

} // namespace Pavo
