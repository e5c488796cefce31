// fuzz-libs: lanternmoor_game
// The music playlists of "res\sounds.ini" (lower-cased as the simple ini reader reads it): every
// playlist is switched to and advanced, and a chosen track always lies inside its playlist.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "framework/resources/IniFile.h"
#include "src/Musics.h"

using namespace Pavo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    IniFile ini;
    ini.Parse(text);
    Musics table(ini, nullptr);
    for (auto& [name, playlist] : table.playlists) {
        for (int32_t id : playlist.songIds)
            if (id < 0 || id >= table.songCount)
                std::abort();
        table.SwitchPlaylist(name);
        int32_t index = table.currentIndex;
        for (int i = 0; i < 8 && !playlist.songIds.empty(); ++i) {
            index = table.ChooseTrack(playlist, index, true);
            if (index < 0 || static_cast<size_t>(index) >= playlist.songIds.size())
                std::abort();
        }
    }
    return 0;
}
