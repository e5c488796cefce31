// The fmod music back end over its stand-in: the shared binding and its boxes, the decoded cache
// written once (atomically) and read back, intro-and-loop and looping samples, fades without
// targets, the master volume and the sample scale, and the application's choice of back end.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "framework/app/PavoAppBase.h"
#include "framework/audio/BassMusicInterface.h"
#include "framework/audio/FModMusicInterface.h"
#include "framework/audio/FmodInstance.h"
#include "tests/framework/audio/MusicTestUtil.h"
#include "tests/support/ScopedEnv.h"

using namespace Pavo;
using PavoTest::ScopedEnv;

namespace {

class FModMusicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PavoClockSetManual(true);
        PavoFmodReset();
        ASSERT_FALSE(folder.Path().empty());
        std::filesystem::create_directories(folder.Path() / "data" / "music");
    }
    void TearDown() override { PavoFmodReset(); }

    // An Ogg song under data/music, made by sox and oggenc.
    void MakeOgg(const std::string& name, double seconds, const std::string& synth)
    {
        // The WAV from sox is encoded to Ogg and then deleted, so only the .ogg is left. A fixed
        // serial makes every run encode the same stream.
        std::string base = (folder.Path() / "data" / "music" / name).string();
        ASSERT_TRUE(SoundTest::MakeWav(base + ".wav", 44100, 2, 16, seconds, synth, "vol 0.5"));
        ASSERT_TRUE(SoundTest::Run("oggenc -Q --serial 5 -o '" + base + ".ogg' '" + base + ".wav'"));
        std::filesystem::remove(base + ".wav");
    }
    std::string Cache(const std::string& name) const
    {
        // The cache mirrors the song's path under cached/, with .wav added to the name, so "theme"
        // is kept at cached/data/music/theme.wav.
        return (folder.Path() / "cached" / "data" / "music" / (name + ".wav")).string();
    }
    // The volume of the song's channel, on the library's 0 to 255 scale.
    int ChannelVolume(FModMusicInterface& music, int id) { return FSOUND_GetVolume(music.FindSong(id)->channel); }

    PakTest::TempFolder folder;
};

TEST_F(FModMusicTest, OggSongIsDecodedIntoTheCacheOnceAndReadFromItAfter)
{
    MakeOgg("theme", 0.5, "sine 440");
    FModMusicInterface music;
    ASSERT_TRUE(music.LoadSong(0, "data\\music\\theme.ogg"));
    ASSERT_TRUE(std::filesystem::exists(Cache("theme")));
    // sox reads the cache as the PCM it is.
    std::string info = SoundTest::Output("sox --i '" + Cache("theme") + "' 2>&1");
    EXPECT_NE(info.find("Channels       : 2"), std::string::npos) << info;
    EXPECT_NE(info.find("Sample Rate    : 44100"), std::string::npos) << info;
    // 0.5 s at 44100 Hz is 22050 sample frames.
    EXPECT_NE(info.find("22050 samples"), std::string::npos) << info;
    EXPECT_NE(info.find("16-bit Signed Integer PCM"), std::string::npos) << info;
    // Only theme.wav may be in the folder; a temporary file left from writing the cache would also
    // appear here.
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Cache("theme")).parent_path()))
        EXPECT_EQ(entry.path().filename(), "theme.wav") << "no temporary file is left";

    // The next run plays the cache: the Ogg file is no longer needed and the cache is not rewritten.
    struct stat before {};
    ::stat(Cache("theme").c_str(), &before);
    // With the Ogg file gone, the next load can only come from the cache. An unchanged inode shows
    // the cache was not written again.
    std::filesystem::remove(folder.Path() / "data" / "music" / "theme.ogg");
    FModMusicInterface later;
    ASSERT_TRUE(later.LoadSong(3, "data\\music\\theme.ogg"));
    struct stat after {};
    ::stat(Cache("theme").c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_EQ(FSOUND_Sample_GetLength(later.FindSong(3)->sample), 22050u);

    EXPECT_FALSE(music.LoadSong(1, "data\\music\\missing.ogg"));
    // A missing Ogg file and an .xm module both fail, and id 1 stays empty.
    EXPECT_FALSE(music.LoadSong(1, "data\\music\\tune.xm")) << "modules are not decoded";
    EXPECT_EQ(music.FindSong(1), nullptr);
}

TEST_F(FModMusicTest, ACacheThatCannotBeWrittenLeavesNoFileAndTheSongStillPlays)
{
    MakeOgg("theme", 0.3, "sine 440");
    // The cache's name is taken by a folder: the write fails at its rename.
    std::filesystem::create_directories(Cache("theme"));
    FModMusicInterface music;
    ASSERT_TRUE(music.LoadSong(0, "data\\music\\theme.ogg"));
    EXPECT_TRUE(std::filesystem::is_directory(Cache("theme")));
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(Cache("theme")).parent_path()))
        EXPECT_EQ(entry.path().filename(), "theme.wav") << "no half-written file";
    // The song still plays from the decoded data even though no cache was written.
    music.StartSong(0, 0, true);
    EXPECT_TRUE(music.IsSongPlaying(0));
}

TEST_F(FModMusicTest, IntroPlaysOnceThenTheLoopForEver)
{
    MakeOgg("intro", 0.1, "sine 300");
    MakeOgg("loop", 0.05, "sine 600");
    FModMusicInterface music;
    ASSERT_TRUE(music.LoadIntroAndLoop(0, "data\\music\\intro", "data\\music\\loop"));
    const FModSong* song = music.FindSong(0);
    ASSERT_NE(song, nullptr);
    // The intro's 0.1 s is 4410 frames and the loop's 0.05 s is 2205, and the two are joined into
    // one sample.
    EXPECT_EQ(FSOUND_Sample_GetLength(song->sample), 4410u + 2205u);
    EXPECT_TRUE(std::filesystem::exists(Cache("intro")));
    EXPECT_TRUE(std::filesystem::exists(Cache("loop")));
    SoundTest::MixTap tap;
    music.StartSong(0, 0, true); // the joined sample loops whatever a start asks
    PavoClockAdvance(500);
    EXPECT_TRUE(music.IsSongPlaying(0));
    // The first 22050 frames are 500 ms of the left channel: the first 4410 should be the 300 Hz
    // intro, and the rest the 600 Hz loop repeating.
    std::vector<int16_t> left = tap.Channel(0, 0, 22050);
    std::vector<int16_t> intro(left.begin(), left.begin() + 4410), loop(left.begin() + 4410, left.end());
    EXPECT_NEAR(SoundTest::ToneFrequency(intro, 44100), 300, 5);
    EXPECT_NEAR(SoundTest::ToneFrequency(loop, 44100), 600, 5);

    ASSERT_TRUE(music.LoadLoopingSample(1, "data\\music\\loop"));
    music.StartSong(1, 0, true);
    PavoClockAdvance(200);
    EXPECT_TRUE(music.IsSongPlaying(1));
    // If either part is missing the load fails and id 2 is left empty.
    EXPECT_FALSE(music.LoadIntroAndLoop(2, "data\\music\\intro", "data\\music\\missing"));
    EXPECT_EQ(music.FindSong(2), nullptr);
}

TEST_F(FModMusicTest, FadesStepWithoutTargetsAndVolumesScaleBy255)
{
    MakeOgg("a", 1.0, "sine 440");
    FModMusicInterface music;
    ASSERT_TRUE(music.LoadSong(0, "data\\music\\a.ogg"));
    music.StartSong(0, 0, true);
    EXPECT_EQ(ChannelVolume(music, 0), 255);
    music.SetMusicMasterVolume(0.5);
    // 0.5 x 255 = 127.5, of which the whole part 127 is kept.
    EXPECT_EQ(ChannelVolume(music, 0), 127);
    music.SetMusicMasterVolume(1.0);

    music.FadeSongOut(0, true, 0.25);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        music.UpdateFades();
        seen.push_back(ChannelVolume(music, 0));
    }
    // Steps of 0.25 give 0.75 x 255 = 191.25 (191), then 127, then 63.75 (63), then 0, where it
    // stays.
    EXPECT_EQ(seen, (std::vector<int>{191, 127, 63, 0, 0}));
    EXPECT_FALSE(music.IsSongPlaying(0)) << "stopped at silence as asked";

    music.SetTrackVolumeLimit(0, 0.5);
    music.FadeSongIn(0, 0, 0.2, false);
    EXPECT_TRUE(music.IsSongPlaying(0));
    seen.clear();
    for (int i = 0; i < 4; ++i) {
        music.UpdateFades();
        seen.push_back(ChannelVolume(music, 0));
    }
    // Steps of 0.2 give 51 and 102; 0.6 is capped at the 0.5 limit, which gives 127.
    EXPECT_EQ(seen, (std::vector<int>{51, 102, 127, 127}));

    music.PauseAllSongs();
    EXPECT_FALSE(music.IsSongPlaying(0));
    music.ResumeAllSongs();
    EXPECT_TRUE(music.IsSongPlaying(0));
    music.FreeAllSongs();
    EXPECT_TRUE(music.songs.empty());
}

using FModMusicDeathTest = FModMusicTest;

TEST_F(FModMusicDeathTest, MissingLibraryOrFunctionShowsItsBoxAndExitsWithOne)
{
    struct Case
    {
        const char* setting;
        const char* value;
        // fmod's exports carry decorated names, such as _FSOUND_PlaySound@8, and the expected text
        // has to match them exactly.
        const char* text;
    } cases[] = {
        {"PAVO_ABSENT_MODULES", "fmod.dll", "Can't find fmod\\.dll\\."},
        {"PAVO_HIDDEN_EXPORTS", "fmod.dll:_FSOUND_PlaySound@8", "_FSOUND_PlaySound@8 function not found in fmod\\.dll"},
        {"PAVO_HIDDEN_EXPORTS", "fmod.dll:_FMUSIC_LoadSong@4", "_FMUSIC_LoadSong@4 function not found in fmod\\.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ScopedEnv setting(c.setting, c.value);
        EXPECT_EXIT({ FModMusicInterface music; }, ::testing::ExitedWithCode(1), std::string("Error: ") + c.text);
    }
}

TEST_F(FModMusicTest, TheApplicationPicksTheBackEndFromItsOptions)
{
    PavoAppBase app;
    // With the second back end selected, the application builds the fmod interface, which holds
    // the one fmod binding.
    app.mUseSecondMusicBackEnd = true;
    std::unique_ptr<MusicInterface> fmod(app.CreateMusicInterface(nullptr));
    EXPECT_NE(dynamic_cast<FModMusicInterface*>(fmod.get()), nullptr);
    EXPECT_EQ(gFmodInstanceCount.load(), 1);
    // Destroying it releases the binding.
    fmod.reset();
    EXPECT_EQ(gFmodInstance, nullptr);
    app.mUseSecondMusicBackEnd = false;
    // Without that option, Bass is built.
    std::unique_ptr<MusicInterface> bass(app.CreateMusicInterface(nullptr));
    EXPECT_NE(dynamic_cast<BassMusicInterface*>(bass.get()), nullptr);
    // Silent audio takes precedence and gives a plain MusicInterface, not a subclass, which is why
    // typeid is compared.
    app.mSilentAudio = true;
    std::unique_ptr<MusicInterface> silent(app.CreateMusicInterface(nullptr));
    EXPECT_EQ(typeid(*silent), typeid(MusicInterface));
}

} // namespace
