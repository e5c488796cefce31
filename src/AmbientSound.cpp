/*
 * Plays sets of ambient sounds read from INI files and fades them in and out. Each section of a
 * set's file becomes one AmbientSound whose volume, delay, pause, pan and fade values are drawn
 * from lo/hi ranges. Looping sounds keep one instance, while the others play a new instance each
 * time their wait runs out. Start and Stop only begin a fade; Update advances timers and fades and
 * applies the volume, and a sound is finished once a fade down to 0 completes. AmbientManager owns
 * every loaded set, and UpdateAmbientSounds deletes a released set once all its sounds are
 * finished.
 */
#include "src/AmbientSound.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "framework/base/Random.h"
#include "framework/audio/SoundInstance.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"
#include "platform/win32/WinRand.h"
#include "src/GameApp.h"
#include "src/Sounds.h"

namespace Pavo {

namespace {

bool gAmbientMulRead = false;
// Read once and kept until ForgetAmbientMul clears the flag; 0.0 is the fallback passed to the
// lookup.
double gAmbientMul = 0.0;

double AmbientMul()
{
    if (!gAmbientMulRead) {
        gAmbientMul = GameIniGetFloat("game", "ambientmul", 0.0f);
        gAmbientMulRead = true;
    }
    return gAmbientMul;
}

// A fade of f seconds as progress per second.  A time that is 0, negative or not a finite
// number is an instant fade: a rate of 0 or less would never end and the set would never go.
float FadeRate(float seconds)
{
    // Two seconds gives 0.5 per second; 0 gives 1000, so the fade ends on the next update of 1 ms
    // or more.
    return std::isfinite(seconds) && seconds > 0.0f ? 1.0f / seconds : 1000.0f;
}

// Names come from scene files and movie commands and become paths: only names inside the folder.
bool IsSafeSetName(const std::string& name)
{
    // "forest/night" passes, while "/x", "C:x" and "a/../b" are refused.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    return name.find("..") == std::string::npos;
}

} // namespace

void ForgetAmbientMul()
{
    gAmbientMulRead = false;
}

float DrawFromRanges(const std::vector<AmbientRange>& ranges)
{
    if (ranges.empty())
        return 0.0f;
    // Picks one range with rand(), then a stepped value inside it; with no ranges the result is 0.
    const AmbientRange& r = ranges[static_cast<size_t>(rand()) % ranges.size()];
    return RandomInRangeStepped(FloatRange{r.lo, r.hi});
}

std::vector<AmbientRange> ParseAmbientRanges(const std::vector<std::string>& items)
{
    std::vector<AmbientRange> ranges;
    for (const std::string& item : items) {
        size_t slash = item.find('/');
        AmbientRange range;
        // "0.2/0.8" gives lo 0.2 and hi 0.8, "0.5" gives 0.5 for both, and text strtod cannot read
        // becomes 0.
        range.lo = static_cast<float>(std::strtod(item.c_str(), nullptr));
        range.hi = slash == std::string::npos ? range.lo
                                              : static_cast<float>(std::strtod(item.c_str() + slash + 1, nullptr));
        ranges.push_back(range);
    }
    return ranges;
}

void ReadAmbientSoundSet(IniFile& ini, AmbientSoundSet& set)
{
    std::vector<std::string> sections;
    ini.GetSectionNames(sections);
    for (const std::string& section : sections) {
        if (section.empty())
            continue;
        auto sound = std::make_unique<AmbientSound>();
        sound->tag = section;
        auto ranges = [&](const char* key) {
            std::vector<std::string> items;
            ini.GetValueList(section, key, items);
            return ParseAmbientRanges(items);
        };
        sound->volumeRanges = ranges("volume");
        sound->delayRanges = ranges("delay");
        sound->pauseRanges = ranges("pause");
        sound->panRanges = ranges("pan");
        sound->fadeRanges = ranges("fade");
        std::vector<std::string> loop;
        ini.GetValueList(section, "loop", loop);
        // Only a first value of exactly "1" makes the sound loop.
        sound->loop = !loop.empty() && loop[0] == "1";
        // Looping sounds start silent and fade in on Start; one-shot sounds start at full level.
        sound->level = sound->loop ? 0.0f : 1.0f;
        sound->fadeFrom = sound->fadeTo = sound->level;
        set.sounds.push_back(std::move(sound));
    }
}

// ---- AmbientSound ----

AmbientSound::~AmbientSound()
{
    ReleaseInstances();
}

double AmbientSound::Factor() const
{
    double ambientVolume = gGameApp ? gGameApp->mAmbientVolume : 0.0;
    // Without an application object the factor is 0.
    return level * ambientVolume * AmbientMul();
}

void AmbientSound::ReleaseInstances()
{
    for (auto& [instance, volume] : instances)
        instance->Release();
    instances.clear();
}

void AmbientSound::BeginFade(float to)
{
    // Starting from the current level lets a Stop during a fade-in reverse smoothly instead of
    // jumping.
    fadeFrom = level;
    fadeTo = to;
    fadeProgress = 0.0f;
    fading = true;
    fadeRate = FadeRate(DrawFromRanges(fadeRanges));
}

void AmbientSound::Start()
{
    timer = 0.0f;
    wait = 0.0f;
    active = true;
    finished = false;
    BeginFade(1.0f);
    if (!loop) {
        // One-shot sounds wait a drawn delay before their first play.
        wait = DrawFromRanges(delayRanges);
    } else if (instances.empty()) {
        float v = DrawFromRanges(volumeRanges);
        float p = DrawFromRanges(panRanges);
        // Instances keep their base volume v, and Factor is applied again on every ApplyVolume.
        if (SoundInstance* instance = Sounds::Instance().Play(tag, v * Factor(), p, true, false, true))
            instances.emplace_back(instance, v);
    } else {
        for (auto& [instance, volume] : instances)
            if (!instance->IsPlaying())
                instance->Play(true, false);
    }
}

void AmbientSound::Stop()
{
    timer = 0.0f;
    wait = 0.0f;
    // A sound that is not active keeps its level and starts no fade.
    if (!active)
        return;
    active = false;
    BeginFade(0.0f);
}

void AmbientSound::Update(float dt)
{
    if (finished)
        return;
    if (!loop && active) {
        timer += dt;
        // With delay 3 and pause 5, the first play comes at 3 s, then a new one 5 s after each
        // play.
        if (wait <= timer) {
            timer = 0.0f;
            wait = DrawFromRanges(pauseRanges);
            float v = DrawFromRanges(volumeRanges);
            float p = DrawFromRanges(panRanges);
            if (SoundInstance* instance = Sounds::Instance().Play(tag, v * Factor(), p, false, false, fading))
                instances.emplace_back(instance, v);
        }
    }
    if (!loop) {
        for (auto it = instances.begin(); it != instances.end();) {
            if (!it->first->IsPlaying()) {
                it->first->Release();
                it = instances.erase(it);
            } else {
                ++it;
            }
        }
    }
    if (fading) {
        // A fadeRate of 0.5 with dt 0.1 adds 0.05 per update, so the fade ends after 20 updates;
        // meanwhile the level moves linearly from fadeFrom to fadeTo.
        fadeProgress += dt * fadeRate;
        if (fadeProgress >= 1.0f) {
            fadeProgress = 0.0f;
            level = fadeTo;
            fading = false;
            // Only a fade that ends at 0 finishes the sound. Looping instances are stopped but
            // kept, while one-shot ones are released.
            if (level == 0.0f) {
                if (loop) {
                    for (auto& [instance, volume] : instances)
                        instance->Stop();
                } else {
                    ReleaseInstances();
                }
                finished = true;
            }
        } else {
            level = fadeFrom + fadeProgress * (fadeTo - fadeFrom);
        }
    }
    ApplyVolume();
}

void AmbientSound::ApplyVolume()
{
    double factor = Factor();
    for (auto& [instance, volume] : instances)
        instance->SetVolume(volume * factor);
}

// ---- the list of sets ----

AmbientManager& AmbientManager::Instance()
{
    // Never destroyed: a scene released at any time before the process ends stops its set here.
    // The application's exit path deletes the sets.
    static auto& manager = *new AmbientManager;
    return manager;
}

AmbientManager::~AmbientManager()
{
    DeleteAll();
}

void AmbientManager::DeleteAll()
{
    for (auto& [set, released] : entries) {
        // Each set is stopped before it is deleted.
        StopAmbientSoundSet(set);
        delete set;
    }
    entries.clear();
}

AmbientSoundSet* LoadAmbientSoundSet(const std::string& name)
{
    auto* set = new AmbientSoundSet();
    // A refused name still yields an empty set that is listed and returned, so callers always get
    // a set.
    if (IsSafeSetName(name)) {
        IniFile ini;
        ini.Load("data/ambient/" + name + ".ini");
        ReadAmbientSoundSet(ini, *set);
    } else {
        PLOG_ERROR("Ambient sound set name refused: \"%s\"", name.c_str());
    }
    // The manager owns the set from here; callers release it rather than delete it.
    AmbientManager::Instance().entries.emplace_back(set, false);
    return set;
}

void LoadAmbientSetSounds(AmbientSoundSet* set)
{
    for (auto& sound : set->sounds)
        Sounds::Instance().EnsureLoaded(sound->tag);
}

void StartAmbientSoundSet(AmbientSoundSet* set)
{
    for (auto& sound : set->sounds)
        sound->Start();
}

void StopAmbientSoundSet(AmbientSoundSet* set)
{
    for (auto& sound : set->sounds)
        sound->Stop();
}

void ReleaseAmbientSoundSet(AmbientSoundSet* set)
{
    for (auto& [listed, released] : AmbientManager::Instance().entries) {
        if (listed != set)
            continue;
        released = true;
        // A sound that was never started has nothing to fade out (Stop leaves an idle sound
        // alone), so it would never finish and its set would be updated until exit. A sound
        // neither active nor fading was never started or has finished already: a start makes it
        // active, and only a completed fade-out, which sets finished, ends that.
        for (auto& sound : set->sounds)
            if (!sound->active && !sound->fading)
                sound->finished = true;
    }
}

void UpdateAmbientSoundSet(AmbientSoundSet* set, float dt)
{
    for (auto& sound : set->sounds)
        sound->Update(dt);
}

void UpdateAmbientSounds(float dt)
{
    auto& entries = AmbientManager::Instance().entries;
    for (auto it = entries.begin(); it != entries.end();) {
        UpdateAmbientSoundSet(it->first, dt);
        bool done = std::all_of(it->first->sounds.begin(), it->first->sounds.end(),
                                [](const std::unique_ptr<AmbientSound>& s) { return s->finished; });
        // Only released sets are deleted; a released set with no sounds counts as done and goes on
        // the next update.
        if (it->second && done) {
            delete it->first;
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

void ApplyAmbientVolume()
{
    // Reapplies the current factor to every instance, e.g. after the ambient volume setting
    // changes.
    for (auto& [set, released] : AmbientManager::Instance().entries)
        for (auto& sound : set->sounds)
            sound->ApplyVolume();
}

} // namespace Pavo
