// Ambient sound sets: the background of a scene or a movie, read from
// "data/ambient/" + name + ".ini".  Each section names a sound tag of the sound table with ranges
// its volume, pan, first delay, pause and fade time are drawn from; looping sounds keep one
// instance, the others play one-shots after random pauses.  Every set that exists is listed
// process-wide and updated once per update step.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Pavo {

class IniFile;
class SoundInstance;

struct AmbientRange
{
    float lo = 0.0f;
    float hi = 0.0f;
};

class AmbientSound
{
public:
    AmbientSound() = default;
    ~AmbientSound(); // releases its instances
    AmbientSound(const AmbientSound&) = delete;
    AmbientSound& operator=(const AmbientSound&) = delete;

    void Start();
    void Stop();
    void Update(float dt);
    // level x the application's ambient volume x [Game] AmbientMul.
    double Factor() const;
    void ApplyVolume();

    std::string tag;
    std::vector<AmbientRange> volumeRanges, delayRanges, pauseRanges, panRanges, fadeRanges;
    bool loop = false;
    float timer = 0.0f;
    float wait = 0.0f;
    float level = 0.0f;
    bool active = false;
    bool fading = false;
    float fadeFrom = 0.0f;
    float fadeTo = 0.0f;
    float fadeProgress = 0.0f;
    float fadeRate = 0.0f;
    bool finished = false;
    std::vector<std::pair<SoundInstance*, float>> instances;

private:
    void BeginFade(float to);
    void ReleaseInstances();
};

struct AmbientSoundSet
{
    std::vector<std::unique_ptr<AmbientSound>> sounds;
};

// The process-wide list of sets, with the flag of those released.
class AmbientManager
{
public:
    static AmbientManager& Instance();
    ~AmbientManager();

    // Stops and deletes every listed set (at shutdown, while the sound manager still exists).
    void DeleteAll();

    std::vector<std::pair<AmbientSoundSet*, bool>> entries;
};

// A value drawn from a range list: a range at random, then a point in it in steps of 1/10000; 0
// for an empty list.
float DrawFromRanges(const std::vector<AmbientRange>& ranges);
// "lo/hi" or "v" items, read as strtod reads numbers.
std::vector<AmbientRange> ParseAmbientRanges(const std::vector<std::string>& items);
// The sounds of a set file already read (lower-cased).
void ReadAmbientSoundSet(IniFile& ini, AmbientSoundSet& set);

AmbientSoundSet* LoadAmbientSoundSet(const std::string& name);
void LoadAmbientSetSounds(AmbientSoundSet* set);
void StartAmbientSoundSet(AmbientSoundSet* set);
void StopAmbientSoundSet(AmbientSoundSet* set);
// The set is deleted by UpdateAmbientSounds once all its sounds are finished: stop it first.
// Sounds never started count as finished from here on.
void ReleaseAmbientSoundSet(AmbientSoundSet* set);
void UpdateAmbientSoundSet(AmbientSoundSet* set, float dt);
void UpdateAmbientSounds(float dt);
void ApplyAmbientVolume();

// [Game] AmbientMul is read from the game ini at its first use; tests forget it between cases.
void ForgetAmbientMul();

} // namespace Pavo
