// The music back end over the library stand-in: the shared binding and its fatal boxes, songs
// from disk and from an archive, starts, stops, fades with and without targets, volume limits,
// pause and resume, the master volume in both library forms, and what a fade sounds like.
#include <cmath>
#include <cstdlib>
#include <fstream>

#include <gtest/gtest.h>

#include "framework/audio/BassInstance.h"
#include "framework/audio/BassMusicInterface.h"
#include "framework/audio/WaveOutVolume.h"
#include "tests/framework/audio/MusicTestUtil.h"
#include "tests/support/ScopedEnv.h"

using PavoTest::ScopedEnv;

using namespace Pavo;
using MusicTest::ChannelVolume;

namespace {

// A fixed handle that every BassMusicInterface in this file is built with; the tests only need it
// to be the same each time.
HWND Window()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10020));
}

class BassMusicTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        PavoClockSetManual(true);
        PavoBassReset();
        ASSERT_FALSE(folder.Path().empty());
        std::filesystem::create_directories(folder.Path() / "data" / "music");
    }
    // Resetting again keeps a binding or config that one test leaves behind from reaching the
    // next.
    void TearDown() override { PavoBassReset(); }

    // A 16-bit stereo 44.1 kHz song under data\music, made by sox.
    std::string MakeSong(const std::string& name, double seconds, const std::string& synth = "whitenoise",
                         const std::string& effects = "vol 0.5")
    {
        // The file goes to disk under the scratch folder, and the backslash name relative to that
        // folder is returned, which is the form LoadSong is given.
        std::string path = (folder.Path() / "data" / "music" / name).string();
        EXPECT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, seconds, synth, effects));
        return "data\\music\\" + name;
    }

    // The scratch root that songs, archives and trace files are written under.
    PakTest::TempFolder folder;
    // The archive interface that MountArchive goes through; songs that are not on disk are loaded
    // from its archives.
    PakTest::ScopedPakInterface pak;
};

TEST_F(BassMusicTest, BindingIsSharedCountedAndPicksTheCallingFormFromSetConfig)
{
    {
        BassMusicInterface first(Window());
        BassMusicInterface second(Window());
        // Two live interfaces count as two owners of a single gBassInstance.
        EXPECT_EQ(gBassInstanceCount.load(), 2);
        ASSERT_NE(gBassInstance, nullptr);
        // All exports are present, so the newer calling form is picked.
        EXPECT_TRUE(first.UsesNewApi());
        // The newer form: config 6 and 5 carry the whole part of v x 100.
        first.SetMusicMasterVolume(0.567);
        // 0.567 x 100 = 56.7, and the whole part 56 is what the library holds.
        EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), 56u);
        EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_MUSIC), 56u);
    }
    // Once the last owner is destroyed the shared binding is released and the count returns to 0.
    EXPECT_EQ(gBassInstance, nullptr);
    EXPECT_EQ(gBassInstanceCount.load(), 0);

    // Without BASS_SetConfig the older form: 40 x v on all three global volumes.
    ScopedEnv hidden("PAVO_HIDDEN_EXPORTS", "bass.dll:BASS_SetConfig");
    // Reset so that the next construction binds again and sees the hidden export.
    PavoBassReset();
    BassMusicInterface old(Window());
    EXPECT_FALSE(old.UsesNewApi());
    // The binding keeps only the older Init entry point.
    EXPECT_EQ(gBassInstance->InitNew, nullptr);
    EXPECT_NE(gBassInstance->Init, nullptr);
    old.SetMusicMasterVolume(0.5);
    // 40 x 0.5 = 20, and below 40 x 1.0 = 40.
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), 20u);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_MUSIC), 20u);
    old.SetMusicMasterVolume(1.0);
    EXPECT_EQ(BASS_GetConfig(BASS_CONFIG_GVOL_STREAM), 40u);
}

TEST_F(BassMusicTest, ConstructionKeepsTheWaveOutVolume)
{
    // WaveOutVolume with true writes the value; with false it reads it back into the argument.
    DWORD before = 12345;
    WaveOutVolume(before, true);
    BassMusicInterface music(Window());
    DWORD after = 0;
    WaveOutVolume(after, false);
    // Building the interface leaves the device volume it found.
    EXPECT_EQ(after, 12345u);
    DWORD full = 65535;
    // Restores full volume so that 12345 does not carry over into later tests.
    WaveOutVolume(full, true);
}

using BassMusicDeathTest = BassMusicTest;

// gtest runs suites whose names end in DeathTest before the others, so the children fork before
// other tests start threads.
TEST_F(BassMusicDeathTest, MissingLibraryOrFunctionShowsItsBoxAndExitsWithOne)
{
    struct Case
    {
        const char* setting;
        const char* value;
        const char* text;
    } cases[] = {
        {"PAVO_ABSENT_MODULES", "bass.dll", "Can't find bass\\.dll\\."},
        {"PAVO_HIDDEN_EXPORTS", "bass.dll:BASS_ChannelPlay", "BASS_ChannelPlay function not found in bass\\.dll"},
        {"PAVO_HIDDEN_EXPORTS", "bass.dll:BASS_ErrorGetCode", "BASS_ErrorGetCode function not found in bass\\.dll"},
        {"PAVO_HIDDEN_EXPORTS", "bass.dll:BASS_SetGlobalVolumes,bass.dll:BASS_SetVolume",
         "Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass\\.dll"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The trace is removed each round, so the caption check only sees the box of the current
        // case.
        std::string trace = (folder.Path() / "trace.txt").string();
        std::filesystem::remove(trace);
        ScopedEnv setting(c.setting, c.value);
        ScopedEnv traceFile("PAVO_TRACE", trace.c_str());
        // Each construction runs in a child process, which has to exit with code 1 and print
        // "Error: " followed by the case's text.
        EXPECT_EXIT({ BassMusicInterface music(Window()); }, ::testing::ExitedWithCode(1),
                    std::string("Error: ") + c.text);
        std::string traced = PakTest::ReadFile(trace);
        EXPECT_NE(traced.find("caption=\"Error\""), std::string::npos) << traced;
    }
    // Only the volume pair may lack one of its two names.
    ScopedEnv oneVolume("PAVO_HIDDEN_EXPORTS", "bass.dll:BASS_SetGlobalVolumes");
    BassMusicInterface music(Window());
    EXPECT_NE(gBassInstance, nullptr);
}

TEST_F(BassMusicTest, SongsLoadFromDiskAndFromAnArchiveAndSoundTheSame)
{
    std::string disk = MakeSong("disk.wav", 0.2);
    std::string bytes = PakTest::ReadFile(folder.Path() / "data" / "music" / "disk.wav");
    PakTest::WriteArchive(folder.Path() / "music.pak", {{"data\\music\\packed.wav", bytes}});
    ASSERT_TRUE(pak->MountArchive("music.pak"));

    BassMusicInterface music(Window());
    // A name in a different case still finds the file on disk. Disk songs hold no memory block.
    ASSERT_TRUE(music.LoadSong(0, "DATA\\Music\\DISK.WAV"));
    EXPECT_EQ(music.MemoryBlockCount(), 0u);
    ASSERT_TRUE(music.LoadSong(1, "data\\music\\packed.wav"));
    // An archive song keeps one in-memory copy of its bytes for as long as its stream lives.
    EXPECT_EQ(music.MemoryBlockCount(), 1u);
    const MusicSong* song = music.FindSong(1);
    ASSERT_NE(song, nullptr);
    // A new song starts silent, with no limit below full, no fade target (-1) and no module
    // handle.
    EXPECT_EQ(song->volume, 0.0);
    EXPECT_EQ(song->maxVolume, 1.0);
    EXPECT_EQ(song->fadeTarget, -1.0);
    EXPECT_EQ(song->moduleHandle, 0u);

    // 8820 frames are 200 ms at 44100 Hz, and 2 x 8820 is that many stereo samples.
    std::vector<int16_t> heard[2];
    for (int id : {0, 1}) {
        SoundTest::MixTap tap;
        // A third argument of true plays the 200 ms song once.
        music.StartSong(id, 0, true);
        EXPECT_TRUE(music.IsSongPlaying(id));
        PavoClockAdvance(200);
        tap.Frames();
        heard[id] = tap.samples;
        heard[id].resize(2 * 8820);
        // 10 ms past the end, the one-shot song has stopped.
        PavoClockAdvance(10);
        EXPECT_FALSE(music.IsSongPlaying(id));
    }
    // The disk copy and the archive copy sound the same, sample for sample.
    EXPECT_EQ(heard[0], heard[1]);
    // Both also match sox's own decode of the file.
    EXPECT_EQ(heard[0], MusicTest::SoxDecode(folder.Path() / "data/music/disk.wav", folder.Path().string()));
}

TEST_F(BassMusicTest, WhatCannotBeOpenedOrDecodedIsNotASong)
{
    std::string good = MakeSong("good.wav", 0.1);
    std::ofstream(folder.Path() / "data" / "music" / "tune.mod") << "not decoded here";
    std::ofstream(folder.Path() / "data" / "music" / "tune.mp3") << "\xFF\xFB\x90\x64 mp3";
    BassMusicInterface music(Window());
    for (const char* name : {"data\\music\\missing.ogg", "data\\music\\missing.xm", "data\\music\\tune.mod",
                             "data\\music\\tune.mp3"}) {
        // Missing files, a module that is not decoded and bytes that are not a real MP3 are all
        // refused, and id 3 stays empty.
        EXPECT_FALSE(music.LoadSong(3, name)) << name;
        EXPECT_EQ(music.FindSong(3), nullptr);
    }
    // Operations on ids that hold nothing do nothing.
    music.StartSong(9, 0, false);
    music.FadeSongIn(9, 0, 0.1, false);
    music.SetTrackVolume(9, 1.0);
    music.FreeSong(9);
    EXPECT_FALSE(music.IsSongPlaying(9));
    EXPECT_TRUE(music.songs.empty());
}

TEST_F(BassMusicTest, ReloadingAnIdFreesTheOldStreamAndAFailedLoadKeepsIt)
{
    std::string a = MakeSong("a.wav", 0.3), b = MakeSong("b.wav", 0.3);
    std::string bytes = PakTest::ReadFile(folder.Path() / "data" / "music" / "a.wav");
    PakTest::WriteArchive(folder.Path() / "music.pak", {{"data\\music\\c.wav", bytes}});
    ASSERT_TRUE(pak->MountArchive("music.pak"));
    BassMusicInterface music(Window());
    ASSERT_TRUE(music.LoadSong(0, "data\\music\\c.wav"));
    DWORD first = music.FindSong(0)->streamHandle;
    music.StartSong(0, 0, false);
    ASSERT_TRUE(music.IsSongPlaying(0));

    // Loading over an id that is playing replaces its stream.
    ASSERT_TRUE(music.LoadSong(0, b));
    DWORD second = music.FindSong(0)->streamHandle;
    EXPECT_NE(second, first);
    // The old handle answers "stopped" and sets BASS_ERROR_HANDLE, so it no longer exists.
    EXPECT_EQ(BASS_ChannelIsActive(first), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE) << "the old stream is gone";
    EXPECT_EQ(music.MemoryBlockCount(), 0u) << "and with it the archive copy it played from";

    // A failed reload leaves the current song and its handle in place.
    EXPECT_FALSE(music.LoadSong(0, "data\\music\\missing.wav"));
    ASSERT_NE(music.FindSong(0), nullptr);
    EXPECT_EQ(music.FindSong(0)->streamHandle, second);
    // Called only to set the error code; BASS_OK shows that the handle is still valid.
    BASS_ChannelIsActive(second);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_OK);
}

TEST_F(BassMusicTest, StartStopPauseAndResume)
{
    MakeSong("s.wav", 1.0);
    MakeSong("t.wav", 1.0);
    BassMusicInterface music(Window());
    ASSERT_TRUE(music.LoadSong(0, "data\\music\\s.wav"));
    ASSERT_TRUE(music.LoadSong(1, "data\\music\\t.wav"));
    DWORD s = music.FindSong(0)->streamHandle, t = music.FindSong(1)->streamHandle;

    // A start plays at the limit volume, looping unless told not to, from a byte offset.
    music.SetTrackVolumeLimit(0, 0.75);
    // The offset is in bytes. 4000 / 176400 bytes per second is about 23 ms, leaving about 977 ms
    // of the 1 s song, so at 990 ms only a loop still plays.
    music.StartSong(0, 4000, false);
    EXPECT_EQ(ChannelVolume(s), 75);
    EXPECT_EQ(BASS_ChannelGetPosition(s), 4000u);
    PavoClockAdvance(990);
    EXPECT_TRUE(music.IsSongPlaying(0)) << "looping";
    music.StartSong(1, 0, true);
    // With no limit set, a start plays at full volume, 100.
    EXPECT_EQ(ChannelVolume(t), 100);

    music.PauseSong(0);
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PAUSED);
    EXPECT_FALSE(music.IsSongPlaying(0));
    music.ResumeSong(0);
    EXPECT_TRUE(music.IsSongPlaying(0));

    music.PauseAllSongs();
    EXPECT_EQ(BASS_ChannelIsActive(s), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(BASS_ChannelIsActive(t), BASS_ACTIVE_PAUSED);
    // Stopping sets the song's volume to 0 and takes it out of what ResumeAllSongs brings back.
    music.StopSong(1);
    music.ResumeAllSongs();
    EXPECT_TRUE(music.IsSongPlaying(0));
    EXPECT_FALSE(music.IsSongPlaying(1)) << "a stopped song is not resumed";
    EXPECT_EQ(music.FindSong(1)->volume, 0.0);

    music.StopAllSongs();
    EXPECT_FALSE(music.IsSongPlaying(0));
    EXPECT_EQ(music.FindSong(0)->volume, 0.0);
    music.FreeAllSongs();
    EXPECT_TRUE(music.songs.empty());
    // Once FreeAllSongs has run, the old handle is invalid in the library as well.
    BASS_ChannelIsActive(s);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

// The channel volumes a fade sets, one per UpdateFades.
std::vector<int> Steps(BassMusicInterface& music, DWORD channel, int count)
{
    std::vector<int> out;
    for (int i = 0; i < count; ++i) {
        music.UpdateFades();
        out.push_back(ChannelVolume(channel));
    }
    return out;
}

TEST_F(BassMusicTest, FadesStepOncePerUpdateAndStopOnlyWhenAskedTo)
{
    MakeSong("s.wav", 1.0);
    BassMusicInterface music(Window());
    ASSERT_TRUE(music.LoadSong(0, "data\\music\\s.wav"));
    ASSERT_TRUE(music.LoadSong(1, "data\\music\\s.wav"));
    DWORD a = music.FindSong(0)->streamHandle, b = music.FindSong(1)->streamHandle;

    // Out at 0.1: the volume sequence of the library, then a stop for the one-shot song only.
    music.StartSong(0, 0, true);
    music.StartSong(1, 0, false);
    music.FadeOutAllSongs(true, 0.1);
    music.FadeSongOut(1, false, 0.1);
    // From 1.0 in steps of 0.1 the volume reaches 0 on the tenth update, and the eleventh leaves
    // it there.
    std::vector<int> seen = Steps(music, a, 11);
    EXPECT_EQ(seen, (std::vector<int>{90, 80, 70, 60, 50, 40, 30, 20, 10, 0, 0}));
    EXPECT_FALSE(music.IsSongPlaying(0));
    EXPECT_TRUE(music.IsSongPlaying(1)) << "a looping song plays on in silence";
    EXPECT_EQ(ChannelVolume(b), 0);
    // When a fade-out reaches silence its step drops to 0, so later updates do nothing.
    EXPECT_EQ(music.FindSong(1)->fadeStep, 0.0);

    // At volume 0 a fade-out only records whether to stop.
    music.FadeSongOut(1, true, 0.1);
    EXPECT_EQ(music.FindSong(1)->fadeStep, 0.0);
    EXPECT_TRUE(music.FindSong(1)->stopWhenSilent);

    // A fade-in after a stop starts from 0; after SetTrackVolume(0.5) from 0.5.
    music.StopSong(0);
    // A fade-in on a stopped song starts it at volume 0.
    music.FadeSongIn(0, 0, 0.25, true);
    EXPECT_EQ(ChannelVolume(a), 0);
    EXPECT_TRUE(music.IsSongPlaying(0));
    // 0.25 per update reaches 1.0 on the fourth update and stays there.
    EXPECT_EQ(Steps(music, a, 5), (std::vector<int>{25, 50, 75, 100, 100}));
    music.SetTrackVolume(0, 0.5);
    music.FadeSongIn(0, 0, 0.25, true);
    EXPECT_EQ(ChannelVolume(a), 50);
    EXPECT_EQ(Steps(music, a, 3), (std::vector<int>{75, 100, 100}));

    // A limit lowers the volume at once and caps a later fade-in.
    music.SetTrackVolume(0, 0.8);
    // Lowering the limit below the current 0.8 cuts the channel straight to 30.
    music.SetTrackVolumeLimit(0, 0.3);
    EXPECT_EQ(ChannelVolume(a), 30);
    music.StopSong(0);
    music.FadeSongIn(0, 0, 0.125, true);
    // With steps of 0.125: 12.5 gives 12, 0.25 gives 25, and 0.375 is capped at the 0.3 limit,
    // giving 30.
    EXPECT_EQ(Steps(music, a, 4), (std::vector<int>{12, 25, 30, 30}));
}

TEST_F(BassMusicTest, FadeToStopsAtItsTargetFromEitherSide)
{
    MakeSong("s.wav", 1.0);
    BassMusicInterface music(Window());
    ASSERT_TRUE(music.LoadSong(0, "data\\music\\s.wav"));
    DWORD a = music.FindSong(0)->streamHandle;
    music.StartSong(0, 0, false);
    music.FadeSongTo(0, 0.5, 0.125);
    // The expected volumes after each update; once the target is reached the fade clears itself,
    // as the next two checks show.
    EXPECT_EQ(Steps(music, a, 5), (std::vector<int>{87, 75, 50, 50, 50}));
    EXPECT_EQ(music.FindSong(0)->fadeTarget, -1.0);
    EXPECT_EQ(music.FindSong(0)->fadeStep, 0.0);
    // Upwards; the last step lands on the target rather than passing it.
    music.FadeSongTo(0, 0.7, 0.15);
    EXPECT_EQ(Steps(music, a, 3), (std::vector<int>{70, 70, 70}));
    // The same volume is no fade at all.
    music.FadeSongTo(0, 0.7, 0.15);
    // A target equal to the current volume leaves no step to take.
    EXPECT_EQ(music.FindSong(0)->fadeStep, 0.0);
    EXPECT_TRUE(music.IsSongPlaying(0));
}

// Out at 0.004 (2.5 s) from full and in at 0.002 (5 s), heard through the mixer: every 10 ms
// block is sox's decode of the song times the volume the library held for that step.
TEST_F(BassMusicTest, CrossFadeEnvelopeFollowsSoxsDecodeStepByStep)
{
    // The outgoing song lasts 3 s and the incoming one 5.5 s, against 520 steps of 10 ms, which is
    // 5.2 s.
    MakeSong("out.wav", 3.0, "sine 440", "vol 0.9");
    MakeSong("in.wav", 5.5, "whitenoise", "vol 0.45");
    std::vector<int16_t> outSource = MusicTest::SoxDecode(folder.Path() / "data/music/out.wav", folder.Path());
    std::vector<int16_t> inSource = MusicTest::SoxDecode(folder.Path() / "data/music/in.wav", folder.Path());
    BassMusicInterface music(Window());
    ASSERT_TRUE(music.LoadSong(0, "data\\music\\out.wav"));
    ASSERT_TRUE(music.LoadSong(1, "data\\music\\in.wav"));
    music.StartSong(0, 0, true);
    // The tap is in place before the fades begin, so it records every block from the first update.
    SoundTest::MixTap tap;
    music.FadeSongOut(0, true, 0.004);
    music.FadeSongIn(1, 0, 0.002, true);
    // The volumes as the fade defines them: a fixed step per update, clamped, sent as 0..100.
    double outVolume = 1.0, inVolume = 0.0;
    std::vector<std::pair<int, int>> gains;
    for (int step = 0; step < 520; ++step) {
        music.UpdateFades();
        outVolume = std::max(outVolume - 0.004, 0.0);
        inVolume = std::min(inVolume + 0.002, 1.0);
        gains.emplace_back(static_cast<int>(outVolume * 100), static_cast<int>(inVolume * 100));
        PavoClockAdvance(10);
    }
    EXPECT_FALSE(music.IsSongPlaying(0));
    EXPECT_TRUE(music.IsSongPlaying(1));
    tap.Frames();
    // At 44100 Hz each 10 ms step is 441 frames, or 882 stereo samples.
    ASSERT_GE(tap.samples.size(), 2u * 441 * 520);
    int worst = 0;
    size_t checked = 0;
    for (int step = 0; step < 520; ++step) {
        for (size_t f = 441u * step; f < 441u * (step + 1); ++f) {
            for (size_t ch = 0; ch < 2; ++ch) {
                size_t i = 2 * f + ch;
                // The outgoing song ends after 132300 frames, about 300 steps, so later samples
                // expect nothing from it. The 5.5 s incoming song covers all 229320 frames
                // checked.
                double expected = (i < outSource.size() ? outSource[i] * gains[step].first / 100.0 : 0) +
                                  inSource[i] * gains[step].second / 100.0;
                worst = std::max(worst, std::abs(tap.samples[i] - static_cast<int>(std::lround(expected))));
                ++checked;
            }
        }
    }
    EXPECT_EQ(checked, 2u * 441 * 520);
    // Each song's gain-scaled sample can round by one, so two songs together may differ by up to
    // 2.
    EXPECT_LE(worst, 2) << "one LSB per gain-scaled song";
    // The fade-out is over after 250 steps of 0.004 (2.5 s), the fade-in after 500 (5 s).
    EXPECT_EQ(gains[260].first, 0);
    EXPECT_GT(gains[240].first, 0);
    EXPECT_EQ(gains[510].second, 100);
    EXPECT_LT(gains[490].second, 100);
}

} // namespace
