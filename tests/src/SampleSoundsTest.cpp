// The sample game's sound table and music as the build makes them: every tag of "res\sounds.ini"
// loads its files, every tag the game plays by name (the interface table, the hidden-object and
// minigame sounds, the movies' and scenes' sound commands, the ambient sets) is in the table, and
// every song of the music list loads, the two start-up songs first, with a playlist for the menu
// and for every cluster of the game ini.
#include "tests/src/GameAudioTestUtil.h"

#include "src/Musics.h"
#include "src/game/shell/UiSounds.h"

#include <regex>
#include <set>

using namespace Pavo;

namespace {

namespace fs = std::filesystem;

class SampleSoundsTest : public GameAudioTest
{
protected:
    void SetUp() override
    {
        GameAudioTest::SetUp();
        const fs::path game = fs::path(PAVO_BINARY_DIR) / "game";
        for (const char* folder : {"data/sound", "data/music", "data/ambient", "data/scenes", "res/movies"})
            if (fs::exists(game / folder))
                fs::copy(game / folder, dir.File(folder), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        for (const char* file : {"res/sounds.ini", "res/game.ini"})
            if (fs::exists(game / file))
                fs::copy_file(game / file, dir.File(file), fs::copy_options::overwrite_existing);
    }

    // The keys of one section of an ini text, as written.
    static std::vector<std::string> Keys(const std::string& path, const std::string& section)
    {
        std::ifstream in(path);
        std::vector<std::string> keys;
        std::string line, current;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.size() > 1 && line[0] == '[') {
                current = line.substr(1, line.find(']') - 1);
            } else if (current == section && line.find('=') != std::string::npos && line[0] != ';') {
                std::string key = line.substr(0, line.find('='));
                key.erase(key.find_last_not_of(" \t") + 1);
                keys.push_back(key);
            }
        }
        return keys;
    }

    // Every tag the game and its content play by name.
    // How many tags the movies and the ambient sets named.
    int movieTags = 0;
    int ambientTags = 0;

    std::set<std::string> PlayedTags()
    {
        std::set<std::string> tags;
        for (int32_t id = 0; id < 32; ++id)
            if (const char* tag = UiSoundTag(id))
                tags.insert(tag);
        // The hidden-object board's win and the minigames' sounds.
        for (const char* tag :
             {"winCheme",   "safe_turn", "safe_open",      "wrong_turn", "wrong_press", "lockturn",  "lockturn_wrong",
              "turn_right", "turn_wrong", "open_door",     "take_pic",   "right_pic",   "take_item", "right_item",
              "wrong_item", "wrong_note"})
            tags.insert(tag);
        for (int n = 2; n <= 5; ++n)
            tags.insert("press_0" + std::to_string(n));
        for (int n = 1; n <= 4; ++n)
            tags.insert("key_0" + std::to_string(n));
        for (int n = 1; n <= 5; ++n)
            tags.insert("note_0" + std::to_string(n));
        auto scan = [&](const std::string& folder, const std::string& extension, const std::regex& pattern) {
            int found = 0;
            if (!fs::exists(dir.File(folder)))
                return found;
            for (const auto& entry : fs::recursive_directory_iterator(dir.File(folder))) {
                if (entry.path().extension() != extension)
                    continue;
                std::ifstream in(entry.path());
                const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
                for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m, ++found)
                    tags.insert((*m)[1]);
            }
            return found;
        };
        movieTags = scan("res/movies", ".dat", std::regex(R"(fscommand\s+sound\s+(\S+))"));
        scan("data/scenes", ".xml", std::regex(R"re(sound_name\s*=\s*"([^"]+)")re"));
        // An ambient set's sections are the tags it plays.
        ambientTags = scan("data/ambient", ".ini", std::regex(R"(^\[([^\]]+)\])", std::regex::multiline));
        return tags;
    }
};

TEST_F(SampleSoundsTest, EveryTagLoadsAndEveryTagThePlayAsksForIsThere)
{
    const std::vector<std::string> keys = Keys(dir.File("res/sounds.ini"), "sounds");
    ASSERT_GT(keys.size(), 40u);
    LoadSoundsIni();
    for (const std::string& tag : keys)
        EXPECT_NE(Sounds::Instance().Load(tag), -1) << tag;
    EXPECT_EQ(CountInLog("Can't load sound"), 0) << log;
    EXPECT_EQ(CountInLog("Empty sound list"), 0) << log;

    const std::set<std::string> table(keys.begin(), keys.end());
    const std::set<std::string> played = PlayedTags();
    // The scans found the content's own tags: the movies' sound commands and the ambient sets' sounds.
    EXPECT_GT(movieTags, 0);
    EXPECT_GT(ambientTags, 0);
    for (const std::string& tag : played)
        EXPECT_EQ(table.count(tag), 1u) << "no sound for the tag \"" << tag << "\"";
    // The table keeps its keys' case ("buttonPress"), so a log line names the tag as the code does.
    EXPECT_EQ(table.count("buttonPress"), 1u);
}

TEST_F(SampleSoundsTest, EverySongLoadsTheStartUpSongsFirstAndEveryBoardHasItsPlaylist)
{
    Musics musics;
    EXPECT_EQ(CountInLog("Can't load music"), 0) << log;
    ASSERT_GE(musics.songCount, 3);

    IniFile ini;
    ini.Load("res\\sounds.ini");
    std::vector<std::string> names;
    ini.GetValueList("music", "musiclist", names);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "track02ispy.ogg");
    EXPECT_EQ(names[1], "track01boevik.ogg");

    // The menu boards and every cluster (the quest and hidden-object boards name their cluster).
    std::vector<std::string> boards = {"menu"};
    GameIni().Load("res\\game.ini");
    std::vector<std::string> clusters;
    GameIni().GetKeyNames("Clusters", clusters);
    boards.insert(boards.end(), clusters.begin(), clusters.end());
    for (const std::string& board : boards) {
        ASSERT_EQ(musics.playlists.count(board), 1u) << "no playlist for " << board;
        EXPECT_FALSE(musics.playlists.at(board).songIds.empty()) << board;
    }
}

} // namespace
