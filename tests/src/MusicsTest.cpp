// The music table: songs by position with failures keeping their ids, the playlist flags and ids,
// the track choice with the global generator, board switches with their fades, and the advance
// to the next song once a song has ended on the clock.
#include "tests/src/GameAudioTestUtil.h"

#include "framework/base/Random.h"
#include "src/Musics.h"

#include <set>

using namespace Pavo;

namespace {

TEST(MusicPlaylist, FlagsComeFirstAndIdsOutsideTheListAreSkipped)
{
    struct Case
    {
        std::vector<std::string> tokens;
        bool random, playFirstOnce;
        std::vector<int32_t> ids;
    } cases[] = {
        {{"0", "1", "2", "3"}, false, false, {0, 1, 2, 3}},
        {{"rand", "0", "1"}, true, false, {0, 1}},
        {{"rand", "play_first_once", "0", "1", "2", "3"}, true, true, {0, 1, 2, 3}},
        {{"play_first_once", "2", "1"}, false, true, {2, 1}},
        // Two tokens: the second is no flag and reads as song 0.
        {{"rand", "play_first_once"}, true, false, {0}},
        // "rand" counts only first; text that is no number reads as 0; out of range is dropped.
        {{"1", "rand", "x", "-1", "4", "3 "}, false, false, {1, 0, 0, 3}},
        {{}, false, false, {}},
        {{"play_first_once"}, false, true, {}},
    };
    for (const Case& c : cases) {
        MusicPlaylist p = ParseMusicPlaylist(c.tokens, 4);
        SCOPED_TRACE(testing::PrintToString(c.tokens));
        EXPECT_EQ(p.random, c.random);
        EXPECT_EQ(p.playFirstOnce, c.playFirstOnce);
        EXPECT_EQ(p.songIds, c.ids);
        EXPECT_FALSE(p.firstPlayed);
    }
}

// The songs a playlist plays: the first switch, then `advances` advances.
std::vector<int32_t> Sequence(Musics& table, MusicPlaylist& p, int advances)
{
    std::vector<int32_t> out;
    int32_t index = table.ChooseTrack(p, 0, false);
    p.firstPlayed = true;
    out.push_back(p.songIds[static_cast<size_t>(index)]);
    for (int i = 0; i < advances; ++i) {
        index = table.ChooseTrack(p, index, true);
        out.push_back(p.songIds[static_cast<size_t>(index)]);
    }
    return out;
}

TEST(MusicPlaylist, TrackChoiceWithTheGlobalGenerator)
{
    IniFile empty;
    Musics table(empty, nullptr);
    auto make = [](std::vector<std::string> tokens) { return ParseMusicPlaylist(tokens, 10); };

    MusicPlaylist sequential = make({"0", "1", "2", "3"});
    EXPECT_EQ(Sequence(table, sequential, 6), (std::vector<int32_t>{0, 1, 2, 3, 0, 1, 2}));
    MusicPlaylist two = make({"rand", "5", "6"});
    EXPECT_EQ(Sequence(table, two, 4), (std::vector<int32_t>{5, 5, 5, 5, 5}));

    for (uint32_t seed : {1u, 2u, 4357u, 99u}) {
        SCOPED_TRACE(seed);
        gMersenneRandom.Seed(seed);
        MusicPlaylist firstOnce = make({"rand", "play_first_once", "0", "1", "2", "3"});
        std::vector<int32_t> seq = Sequence(table, firstOnce, 40);
        EXPECT_EQ(seq[0], 0);
        EXPECT_TRUE(seq[1] == 2 || seq[1] == 3) << "never 1 right after the first song";
        std::set<int32_t> later;
        for (size_t i = 1; i < seq.size(); ++i) {
            EXPECT_NE(seq[i], 0) << "the first song does not come back";
            EXPECT_NE(seq[i], seq[i - 1]) << "no repeat of the current song";
            later.insert(seq[i]);
        }
        EXPECT_EQ(later, (std::set<int32_t>{1, 2, 3}));

        MusicPlaylist three = make({"rand", "play_first_once", "0", "1", "2"});
        EXPECT_EQ(Sequence(table, three, 5), (std::vector<int32_t>{0, 1, 0, 1, 0, 1}));

        MusicPlaylist random = make({"rand", "0", "1", "2", "3", "4"});
        std::vector<int32_t> r = Sequence(table, random, 60);
        for (size_t i = 1; i < r.size(); ++i)
            EXPECT_NE(r[i], r[i - 1]);
        EXPECT_EQ(std::set<int32_t>(r.begin(), r.end()).size(), 5u);
    }
    // The same seed gives the same sequence.
    gMersenneRandom.Seed(77);
    MusicPlaylist a = make({"rand", "0", "1", "2", "3"});
    std::vector<int32_t> first = Sequence(table, a, 20);
    gMersenneRandom.Seed(77);
    MusicPlaylist b = make({"rand", "0", "1", "2", "3"});
    EXPECT_EQ(Sequence(table, b, 20), first);
}

using MusicsTest = GameAudioTest;

TEST_F(MusicsTest, SongsLoadByPositionAndFailuresKeepTheirIds)
{
    MakeSong("a.wav", 0.2);
    MakeSong("c.wav", 0.2);
    Write("res/sounds.ini", "[sounds]\nx = y\n[Music]\nMusicList = a.wav, missing.ogg, c.wav\nMenu = 0, 1, 2, 7\n"
                            "Game = rand, play_first_once, 2, 0\n");
    Musics table;
    EXPECT_NE(Music().FindSong(0), nullptr);
    EXPECT_EQ(Music().FindSong(1), nullptr);
    EXPECT_NE(Music().FindSong(2), nullptr);
    EXPECT_EQ(CountInLog("Can't load music \"missing.ogg\""), 1);
    EXPECT_EQ(table.songCount, 3);
    ASSERT_EQ(table.playlists.size(), 2u);
    EXPECT_EQ(table.playlists["menu"].songIds, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(table.playlists["game"].playFirstOnce);
    // Board names are mixed case; the file's keys are not.
    EXPECT_EQ(&table.FindPlaylist("MENU"), &table.playlists["menu"]);
    EXPECT_EQ(&table.FindPlaylist("nope"), &table.defaultPlaylist);
    EXPECT_EQ(&table.FindPlaylist(""), &table.defaultPlaylist);

    // A song that failed plays silence: the next update moves on.
    table.playlists["menu"].songIds = {1, 2};
    table.playlists["menu"].songIds.push_back(0);
    table.SwitchPlaylist("menu");
    EXPECT_EQ(table.currentSong, 1);
    table.AdvanceWhenSongEnds();
    EXPECT_EQ(table.currentSong, 2);
    EXPECT_TRUE(Music().IsSongPlaying(2));
}

TEST_F(MusicsTest, SwitchingFadesTheOldSongOutAndTheNewOneIn)
{
    MakeSong("a.wav", 5.0);
    MakeSong("b.wav", 5.0);
    Write("res/sounds.ini", "[music]\nmusiclist = a.wav, b.wav\nmenu = 0\ngame = 1\nalso = 1, 0\n");
    Musics table;
    app->mMusics = &table; // what the board switch reaches through the application

    app->PlayMusic("Menu");
    EXPECT_EQ(table.currentName, "menu");
    EXPECT_EQ(table.currentSong, 0);
    EXPECT_TRUE(table.playlists["menu"].firstPlayed);
    EXPECT_EQ(Music().FindSong(0)->fadeStep, 0.002);
    EXPECT_TRUE(Music().FindSong(0)->stopWhenSilent) << "songs never loop";
    EXPECT_TRUE(Music().IsSongPlaying(0));
    for (int i = 0; i < 100; ++i)
        Music().UpdateFades();

    // The same name, in any case, and "do_not_change_music" change nothing.
    app->PlayMusic("MENU");
    app->PlayMusic("do_not_change_music");
    EXPECT_EQ(Music().FindSong(0)->fadeStep, 0.002);
    EXPECT_EQ(table.currentName, "menu");

    app->PlayMusic("game");
    EXPECT_EQ(Music().FindSong(0)->fadeStep, -0.004);
    EXPECT_EQ(Music().FindSong(1)->fadeStep, 0.002);
    EXPECT_EQ(table.currentSong, 1);
    // A playlist whose first song is the one playing leaves it playing.
    for (int i = 0; i < 30; ++i)
        Music().UpdateFades();
    double volume = Music().FindSong(1)->volume;
    app->PlayMusic("also");
    EXPECT_EQ(Music().FindSong(1)->volume, volume);
    EXPECT_EQ(Music().FindSong(1)->fadeStep, 0.002);

    // A name the file does not define: the song fades out and nothing follows.
    app->PlayMusic("credits");
    EXPECT_EQ(Music().FindSong(1)->fadeStep, -0.004);
    EXPECT_EQ(table.currentSong, -1);
    for (int i = 0; i < 300; ++i) {
        Music().UpdateFades();
        table.AdvanceWhenSongEnds();
    }
    EXPECT_FALSE(Music().IsSongPlaying(1));
    EXPECT_EQ(table.currentSong, -1);
    app->mMusics = nullptr;
}

TEST_F(MusicsTest, AnEndedSongAdvancesOnTheNextUpdateWithACrossFade)
{
    MakeSong("a.wav", 0.3);
    MakeSong("b.wav", 0.2);
    MakeSong("c.wav", 0.25);
    Write("res/sounds.ini", "[music]\nmusiclist = a.wav, b.wav, c.wav\nlevel = 0, 1, 2\nsolo = 2\n");
    app->mMusics = new Musics();
    Musics& table = *app->mMusics;
    app->PlayMusic("level");
    // The game's update step: widgets, fades, the playlist, the ambient sets; 10 ms apart.
    std::vector<std::pair<int, int32_t>> changes; // (update, new current song)
    int32_t last = table.currentSong;
    for (int update = 1; update <= 100; ++update) {
        PavoClockAdvance(10);
        app->UpdateTick();
        if (table.currentSong != last) {
            changes.emplace_back(update, table.currentSong);
            // The ended song fades out; the next starts over, fading in from where it stood.
            EXPECT_EQ(Music().FindSong(last)->fadeStep, -0.004);
            EXPECT_EQ(Music().FindSong(table.currentSong)->fadeStep, 0.002);
            EXPECT_TRUE(Music().IsSongPlaying(table.currentSong));
            last = table.currentSong;
        }
    }
    // a ends at 300 ms, b 200 ms after it started, c 250 ms after that, then a again.
    ASSERT_GE(changes.size(), 3u);
    EXPECT_EQ(changes[0], std::make_pair(30, 1));
    EXPECT_EQ(changes[1], std::make_pair(50, 2));
    EXPECT_EQ(changes[2], std::make_pair(75, 0));

    // A one-song playlist plays its song again, forced: out and in again, from the start.
    app->PlayMusic("solo");
    int replays = 0;
    for (int update = 0; update < 100; ++update) {
        PavoClockAdvance(10);
        bool before = Music().IsSongPlaying(2);
        app->UpdateTick();
        replays += !before && Music().IsSongPlaying(2);
    }
    EXPECT_GE(replays, 3);
    EXPECT_EQ(table.currentSong, 2);
}

TEST_F(MusicsTest, StartUpSongsAndTheirLogLines)
{
    app->LoadStartupSongs();
    EXPECT_EQ(CountInLog("Can't load music data\\music\\track02ispy.ogg"), 1);
    EXPECT_EQ(CountInLog("Can't load music data\\music\\track01boevik.ogg"), 1);
    ASSERT_TRUE(SoundTest::MakeWav(dir.File("data/music/track02ispy.wav"), 44100, 2, 16, 0.5, "sine 300"));
    ASSERT_TRUE(SoundTest::Run("oggenc -Q --serial 7 -o '" + dir.File("data/music/track02ispy.ogg") + "' '" +
                               dir.File("data/music/track02ispy.wav") + "'"));
    app->LoadStartupSongs();
    EXPECT_NE(Music().FindSong(0), nullptr);
    EXPECT_EQ(CountInLog("Can't load music data\\music\\track02ispy.ogg"), 1);
    // The music table then loads its list from id 0 again over the start-up song.
    DWORD startup = Music().FindSong(0)->streamHandle;
    MakeSong("menu.wav", 0.3);
    Write("res/sounds.ini", "[music]\nmusiclist = menu.wav\n");
    Musics table;
    EXPECT_NE(Music().FindSong(0)->streamHandle, startup);
    BASS_ChannelIsActive(startup);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE) << "the start-up stream was freed";
}

} // namespace
