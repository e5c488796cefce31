/*
 * Turns sound tags into loaded sound ids and plays them. LoadSoundsIni fills the shared document.
 * Load reads the tag's [sounds] value, loads each token under "data\sound\" through the
 * application's sound manager, and records the ids in tagSounds and each id's file in soundFiles.
 * Play loads a tag on first use and otherwise draws from its cached list. ReleaseAll releases
 * instances, frees slots and clears the caches, so the next Play loads again.
 */
#include "src/Sounds.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/StringTokenizer.h"
#include "framework/audio/SoundManager.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniDocument.h"
#include "platform/win32/WinRand.h"

namespace Pavo {

Sounds& Sounds::Instance()
{
    // A function-local static, built on the first call.
    static Sounds sounds;
    return sounds;
}

Sounds::Sounds() : document(std::make_unique<IniDocument<char>>()) {}

Sounds::~Sounds() = default;

SoundManager* Sounds::Manager()
{
    // Without an application object there is no manager; Load then stores -1 ids and Play gets no
    // instance.
    return gAppBase ? gAppBase->mSoundManager : nullptr;
}

int32_t Sounds::Load(const std::string& tag)
{
    IniCursor<char> entry = document->Find("sounds", tag);
    if (entry.kind != INI_KEY || !entry.value) {
        PLOG_ERROR("Sound \"%s\" not found in sounds.ini [\"sounds\"]", tag.c_str());
        return -1;
    }
    // operator[] creates the entry even when nothing loads, so Play treats the tag as cached
    // afterwards; failed ids (-1) are kept too and can be drawn.
    std::vector<int32_t>& list = tagSounds[tag];
    StringTokenizer tokens(*entry.value);
    std::string token;
    while (tokens.NextToken(token)) {
        SoundManager* manager = Manager();
        int32_t id = manager ? manager->LoadSound("data\\sound\\" + token) : -1;
        if (id == -1)
            PLOG_ERROR("Can't load sound \"%s\", declared in sounds.ini (name=\"%s\")", token.c_str(), tag.c_str());
        else
            soundFiles[id] = "data\\sound\\" + token;
        list.push_back(id);
        PLOG_INFO("Loaded sound: \"%s\" (name=\"%s\")", token.c_str(), tag.c_str());
    }
    if (list.empty()) {
        PLOG_ERROR("Empty sound list for \"%s\" in sounds.ini [\"sounds\"]", tag.c_str());
        return -1; // nothing to draw from
    }
    // With three ids and rand() giving 7, 7 % 3 = 1 picks the second id.
    return list[static_cast<size_t>(rand()) % list.size()];
}

void Sounds::EnsureLoaded(const std::string& tag)
{
    if (!tagSounds.count(tag))
        Load(tag);
}

SoundInstance* Sounds::Play(const std::string& tag, double volume, double pan, bool looping, bool autoRelease,
                            bool playWhenSilent)
{
    if (volume == 0.0 && !playWhenSilent)
        return nullptr;
    int32_t id;
    auto it = tagSounds.find(tag);
    if (it == tagSounds.end()) {
        id = Load(tag);
    } else {
        // An empty list cached by an earlier Load returns null without reloading or logging again.
        if (it->second.empty())
            return nullptr;
        id = it->second[static_cast<size_t>(rand()) % it->second.size()];
    }
    if (id == -1)
        return nullptr;
    SoundManager* manager = Manager();
    SoundInstance* instance = manager ? manager->CreateInstance(id) : nullptr;
    if (!instance) {
        const auto file = soundFiles.find(id);
        PLOG_ERROR("Sound not found: tag=\"%s\": \"%s\" (res\\sounds.ini) gives no sound instance",
                   tag.c_str(), file == soundFiles.end() ? "" : file->second.c_str());
        return nullptr;
    }
    // Pan -1..1 is scaled to -10000..10000; for example, 0.5 becomes 5000.
    instance->SetPan(static_cast<int>(pan * 10000.0));
    // -1 keeps the instance's default volume.
    if (volume != -1.0)
        instance->SetVolume(volume);
    instance->Play(looping, autoRelease);
    return instance;
}

void Sounds::ReleaseAll()
{
    for (auto& [tag, instance] : tagInstances)
        if (instance)
            instance->Release();
    tagInstances.clear();
    // Without a manager no slots are freed, but the maps below are still cleared.
    if (SoundManager* manager = Manager()) {
        for (auto& [tag, ids] : tagSounds)
            for (int32_t id : ids)
                if (id != -1)
                    manager->FreeSoundSlot(id);
    }
    tagSounds.clear();
    soundFiles.clear();
}

void LoadSoundsIni()
{
    IniDocument<char>::LoadFile("res\\sounds.ini", *Sounds::Instance().document);
}

void PlaySoundEffect(const std::string& tag)
{
    double volume = gAppBase ? gAppBase->EffectsVolume() : 0.0;
    Sounds::Instance().Play(tag, volume, 0.0, false, true, false);
}

} // namespace Pavo
