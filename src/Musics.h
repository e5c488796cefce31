// The game's music table: the songs of [Music] MusicList in "res\sounds.ini" loaded into the music
// back end by position, and named playlists over them.  A board names its playlist; when the song
// of the playlist ends the table cross-fades to the next one (songs never loop).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Pavo {

class IniFile;
class MusicInterface;

struct MusicPlaylist
{
    bool random = false;
    bool playFirstOnce = false;
    bool firstPlayed = false;
    std::vector<int32_t> songIds;
};

// A playlist from its value tokens (flags first, then song ids); ids outside 0..songCount-1 are
// skipped.
MusicPlaylist ParseMusicPlaylist(const std::vector<std::string>& tokens, int32_t songCount);

class Musics
{
public:
    // Reads "res\sounds.ini" and loads the songs into the application's music back end.
    Musics();
    // The same over a music section already read (lower-cased), into the given back end.
    Musics(IniFile& ini, MusicInterface* music);

    void SwitchPlaylist(const std::string& name);
    void AdvanceWhenSongEnds();
    // The named playlist; the empty default for names the table does not hold.
    MusicPlaylist& FindPlaylist(const std::string& name);
    int32_t ChooseTrack(MusicPlaylist& playlist, int32_t current, bool advance);
    void CrossFade(int32_t oldSong, int32_t newSong, bool force);

    MusicPlaylist defaultPlaylist;
    std::map<std::string, MusicPlaylist> playlists;
    std::string currentName;
    int32_t currentIndex = 0;
    int32_t currentSong = -1;
    int32_t songCount = 0;

private:
    void Build(IniFile& ini);

    MusicInterface* mMusic;
};

} // namespace Pavo
