/*
 * Loads the songs named in [Music] MusicList of "res\sounds.ini" into the music back end by list
 * position, and builds a playlist from each other key of that section. SwitchPlaylist picks a
 * first track of the named playlist and fades from the current song to it. AdvanceWhenSongEnds
 * acts only once the current song has stopped, picking the next track and cross-fading to it. Both
 * keep currentName, currentIndex (a position in the playlist) and currentSong (a song id, -1 for
 * none) in step, and ChooseTrack chooses the position for both.
 */
#include "src/Musics.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/Random.h"
#include "framework/base/StrUtil.h"
#include "framework/audio/MusicInterface.h"
#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"

namespace Pavo {

namespace {

constexpr double kFadeOutSpeed = 0.004; // 2.5 s from full at one update per 10 ms
constexpr double kFadeInSpeed = 0.002;  // 5 s

} // namespace

MusicPlaylist ParseMusicPlaylist(const std::vector<std::string>& tokens, int32_t songCount)
{
    MusicPlaylist playlist;
    size_t first = 0;
    if (!tokens.empty() && tokens[0] == "rand") {
        playlist.random = true;
        ++first;
    }
    if ((!tokens.empty() && tokens[0] == "play_first_once") || (tokens.size() > 2 && tokens[1] == "play_first_once")) {
        playlist.playFirstOnce = true;
        ++first;
    }
    // Flags are consumed from the front, so every remaining token is read as a song id; an id the
    // list does not hold is dropped rather than kept as a gap.
    for (size_t i = first; i < tokens.size(); ++i) {
        int id = IniAtoi(tokens[i]);
        if (id >= 0 && id < songCount)
            playlist.songIds.push_back(id);
    }
    return playlist;
}

// Without an application the back end is null, so Build logs every listed song as not loaded but
// still counts it.
Musics::Musics() : mMusic(gAppBase ? gAppBase->mMusicInterface : nullptr)
{
    IniFile ini;
    ini.Load("res\\sounds.ini");
    Build(ini);
}

Musics::Musics(IniFile& ini, MusicInterface* music) : mMusic(music)
{
    Build(ini);
}

void Musics::Build(IniFile& ini)
{
    std::vector<std::string> names;
    ini.GetValueList("music", "musiclist", names);
    songCount = static_cast<int32_t>(names.size());
    for (int32_t i = 0; i < songCount; ++i) {
        // A song that fails keeps its id: the ids of the songs after it stay their positions.
        if (!mMusic || !mMusic->LoadSong(i, "data\\music\\" + names[static_cast<size_t>(i)]))
            PLOG_ERROR("Can't load music \"%s\"", names[static_cast<size_t>(i)].c_str());
    }
    std::vector<std::string> keys;
    ini.GetKeyNames("music", keys);
    for (const std::string& key : keys) {
        if (key == "musiclist")
            continue;
        std::vector<std::string> tokens;
        ini.GetValueList("music", key, tokens);
        playlists[key] = ParseMusicPlaylist(tokens, songCount);
    }
}

MusicPlaylist& Musics::FindPlaylist(const std::string& name)
{
    // The file's keys are lower case while boards name their music as they like ("Menu").
    auto it = playlists.find(LowerCaseString(name));
    // An empty name or an unknown key falls back to the empty default playlist, which plays
    // nothing.
    return name.empty() || it == playlists.end() ? defaultPlaylist : it->second;
}

void Musics::SwitchPlaylist(const std::string& name)
{
    std::string lower = LowerCaseString(name);
    // Asking again for the playing list, or for "do_not_change_music", keeps the current song
    // running without a restart.
    if (lower == currentName || lower == "do_not_change_music")
        return;
    currentName = lower;
    MusicPlaylist& playlist = FindPlaylist(lower);
    int32_t newSong = -1, index = 0;
    if (!playlist.songIds.empty()) {
        index = ChooseTrack(playlist, 0, false);
        newSong = playlist.songIds[static_cast<size_t>(index)];
        playlist.firstPlayed = true;
    }
    // When the new list starts on the song already playing, it carries on without fading; a -1 on
    // either side only fades the other.
    if (newSong != currentSong && mMusic) {
        if (currentSong != -1)
            mMusic->FadeSongOut(currentSong, true, kFadeOutSpeed);
        if (newSong != -1)
            mMusic->FadeSongIn(newSong, 0, kFadeInSpeed, true);
    }
    currentIndex = index;
    currentSong = newSong;
}

void Musics::AdvanceWhenSongEnds()
{
    if (currentSong == -1 || !mMusic || mMusic->IsSongPlaying(currentSong))
        return;
    MusicPlaylist& playlist = FindPlaylist(currentName);
    if (playlist.songIds.empty())
        return;
    int32_t index = ChooseTrack(playlist, currentIndex, true);
    int32_t newSong = playlist.songIds[static_cast<size_t>(index)];
    // Forced, so a playlist that chooses the same song again restarts it with a fresh fade-in.
    CrossFade(currentSong, newSong, true);
    currentIndex = index;
    currentSong = newSong;
}

int32_t Musics::ChooseTrack(MusicPlaylist& playlist, int32_t current, bool advance)
{
    auto n = static_cast<int32_t>(playlist.songIds.size());
    if (n <= 2)
        return 0;
    if (playlist.random) {
        if (playlist.playFirstOnce && !playlist.firstPlayed)
            return 0;
        // Example: n = 5, advancing from position 2, first song already played: k = 4 - 1 = 3, e
        // in 0..2 becomes 1..3, then 3 or more shifts up, giving 1, 3 or 4: never the first or the
        // current one.
        int32_t k = advance ? n - 1 : n;
        bool skipFirst = playlist.playFirstOnce && playlist.firstPlayed && k > 1;
        if (skipFirst)
            --k;
        auto e = static_cast<int32_t>(gMersenneRandom.Next() % static_cast<uint32_t>(k));
        if (playlist.playFirstOnce && playlist.firstPlayed && k > 1)
            ++e;
        if (advance && e >= current)
            ++e;
        return e;
    }
    // In order, advancing wraps from the last position back to 0.
    int32_t index = advance ? current + 1 : 0;
    return index >= n ? 0 : index;
}

void Musics::CrossFade(int32_t oldSong, int32_t newSong, bool force)
{
    if ((!force && oldSong == newSong) || !mMusic)
        return;
    if (oldSong != -1)
        mMusic->FadeSongOut(oldSong, true, kFadeOutSpeed);
    if (newSong != -1)
        mMusic->FadeSongIn(newSong, 0, kFadeInSpeed, true);
}

} // namespace Pavo
