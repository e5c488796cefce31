// Music through "fmod.dll" (the back end of the use-fmod option): songs are tracker modules or
// samples.  An Ogg song is decoded once into "cached\" + name + ".wav" and played from that file
// on later runs.  Fades step once per UpdateFades as the library back end's do, without targets.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "framework/audio/MusicInterface.h"

struct FSOUND_SAMPLE;
struct FMUSIC_MODULE;

namespace Pavo {

struct FMOD_INSTANCE;

struct FModSong
{
    FMUSIC_MODULE* module = nullptr;
    FSOUND_SAMPLE* sample = nullptr;
    int channel = -1;
    double volume = 0.0;
    double fadeStep = 0.0;
    double maxVolume = 1.0;
    bool stopWhenSilent = false;
    // A sample that keeps its own loop (intro and loop, looping sample) whatever a start asks.
    bool keepsLoop = false;
};

class FModMusicInterface : public MusicInterface
{
public:
    FModMusicInterface();
    ~FModMusicInterface() override;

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
    void FadeSongIn(int32_t id, int32_t offset, double speed, bool noLoop) override;
    void FadeSongOut(int32_t id, bool stopWhenSilent, double speed) override;
    void FadeOutAllSongs(bool stopWhenSilent, double speed) override;
    void SetTrackVolume(int32_t id, double volume) override;
    void SetTrackVolumeLimit(int32_t id, double volume) override;
    bool IsSongPlaying(int32_t id) override;
    void SetMusicMasterVolume(double volume) override;
    void UpdateFades() override;

    // One sample: the intro (cached, name without extension) once, then the loop over and over.
    virtual bool LoadIntroAndLoop(int32_t id, const std::string& intro, const std::string& loop);
    // A cached sample (name without extension) that loops.
    virtual bool LoadLoopingSample(int32_t id, const std::string& name);

    const FModSong* FindSong(int32_t id) const;

    double masterVolume = 1.0;
    int32_t sampleVolumeScale = 100; // percent of the library's sample volume range
    int32_t moduleVolumeScale = 100; // percent of its module volume range
    std::map<int32_t, FModSong> songs;

private:
    FModSong* Find(int32_t id);
    // "cached\" + name + ".wav" when present, else name + ".ogg" decoded and written there.
    FSOUND_SAMPLE* LoadCachedSample(const std::string& name);
    bool WriteCache(const std::string& cachePath, FSOUND_SAMPLE* sample);
    void Store(int32_t id, const FModSong& song);
    void Play(FModSong& song, int32_t offset, bool noLoop);
    void ApplyVolume(FModSong& song);
    void Halt(FModSong& song);

    FMOD_INSTANCE* mFmod;
};

} // namespace Pavo
