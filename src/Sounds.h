// The game's sound table: every named sound of the game ("buttonPress", a script's sound action,
// an ambient set's tag) is a key of [sounds] in "res\sounds.ini" naming one or more files under
// "data\sound\"; a play picks one of them at random.  Tags load on first use.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Pavo {

template <class T> class IniDocument;
class SoundInstance;
class SoundManager;

class Sounds
{
public:
    static Sounds& Instance();

    // Loads every file of the tag's list (appending to what the tag holds); a random id of the
    // list, or -1 when the tag is missing, its list is empty or the drawn file failed to load.
    int32_t Load(const std::string& tag);
    void EnsureLoaded(const std::string& tag);
    // Volume 0..1, or -1 for the sound's default; pan -1 (left) .. 1 (right).  Null when nothing
    // plays.  An auto-release instance belongs to the sound manager: callers must not keep it.
    SoundInstance* Play(const std::string& tag, double volume, double pan, bool looping, bool autoRelease,
                        bool playWhenSilent);
    // Frees every loaded sound (the document stays loaded).
    void ReleaseAll();

    // Kept apart from the simple ini reader's types, which share names with the document's.
    std::unique_ptr<IniDocument<char>> document;
    std::map<std::string, std::vector<int32_t>> tagSounds;
    std::map<std::string, SoundInstance*> tagInstances;
    // The file each loaded id came from ("data\sound\door.ogg"), for messages.
    std::map<int32_t, std::string> soundFiles;

private:
    Sounds();
    ~Sounds();
    static SoundManager* Manager();
};

// (Re)loads "res\sounds.ini" into the table's document.
void LoadSoundsIni();
// The tag once, centred, at the application's effects volume, released when it ends.
void PlaySoundEffect(const std::string& tag);

} // namespace Pavo
