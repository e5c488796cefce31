// What a playlist switch sounds like in the captured output of the whole process: the game's
// update step on the manual clock fades the first song in over 5 s, then a board's new playlist
// cross-fades (2.5 s out, 5 s in).  A child process of this program plays it with
// PAVO_AUDIO_CAPTURE set; the capture is compared sample by sample with sox's decode of the songs
// under the volume each 10 ms step held.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "framework/audio/BassMusicInterface.h"
#include "platform/bass/Bass.h"
#include "platform/dsound/Mixer.h"
#include "platform/win32/Win32.h"
#include "src/GameApp.h"
#include "src/Musics.h"
#include "tests/platform/dsound/SoundTestUtil.h"

using namespace Pavo;

namespace {

constexpr int kSwitchStep = 520; // 5.2 s: the first song is at full volume
constexpr int kSteps = 1100;

std::vector<int16_t> Decode(const std::string& path, const std::string& scratch)
{
    std::string raw = scratch + "/decoded.raw";
    SoundTest::Run("sox -D '" + path + "' -t raw -e signed-integer -b 16 '" + raw + "'");
    std::vector<uint8_t> bytes = SoundTest::ReadFile(raw);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

TEST(MusicCaptureChild, DISABLED_PlaylistSwitch)
{
    const char* folder = std::getenv("PAVO_TEST_MUSIC_DIR");
    ASSERT_NE(folder, nullptr);
    std::filesystem::current_path(folder);
    PavoClockSetManual(true);
    GameApp app;
    app.mMusicInterface = new BassMusicInterface(nullptr);
    app.mMusics = new Musics();
    app.PlayMusic("Menu");
    for (int step = 0; step < kSteps; ++step) {
        if (step == kSwitchStep)
            app.PlayMusic("Game");
        app.UpdateTick();
        PavoClockAdvance(10);
    }
    Audio::Mixer::Instance().Shutdown();
}

TEST(MusicCapture, CrossFadeEnvelopeInTheCapturedOutput)
{
    SoundTest::ScratchDir dir;
    std::filesystem::create_directories(dir.File("data/music"));
    std::filesystem::create_directories(dir.File("res"));
    ASSERT_TRUE(SoundTest::MakeWav(dir.File("data/music/calm.wav"), 44100, 2, 16, 12.0, "sine 330 sine 331",
                                   "vol 0.5"));
    ASSERT_TRUE(SoundTest::MakeWav(dir.File("data/music/storm.wav"), 44100, 2, 16, 7.0, "pinknoise", "vol 0.4"));
    std::ofstream(dir.File("res/sounds.ini")) << "[Music]\nMusicList = calm.wav, storm.wav\nMenu = 0\nGame = 1\n";
    std::string capture = dir.File("capture.wav");
    std::string command = "PAVO_HEADLESS=1 PAVO_TEST_MUSIC_DIR='" + dir.Path() + "' PAVO_AUDIO_CAPTURE='" + capture +
                          "' /proc/" + std::to_string(getpid()) +
                          "/exe --gtest_also_run_disabled_tests --gtest_filter=MusicCaptureChild.DISABLED_PlaylistSwitch"
                          " > /dev/null 2>&1";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;

    std::vector<int16_t> heard = Decode(capture, dir.Path());
    std::vector<int16_t> calm = Decode(dir.File("data/music/calm.wav"), dir.Path());
    std::vector<int16_t> storm = Decode(dir.File("data/music/storm.wav"), dir.Path());
    ASSERT_GE(heard.size(), 2u * 441 * kSteps);

    // The volumes the fades define, one step per update, sent to the library as 0..100.
    double calmVolume = 0.0, stormVolume = 0.0;
    int worst = 0;
    for (int step = 0; step < kSteps; ++step) {
        if (step < kSwitchStep) {
            calmVolume = std::min(calmVolume + 0.002, 1.0);
        } else {
            calmVolume = std::max(calmVolume - 0.004, 0.0);
            stormVolume = std::min(stormVolume + 0.002, 1.0);
        }
        int calmGain = static_cast<int>(calmVolume * 100), stormGain = static_cast<int>(stormVolume * 100);
        for (size_t i = 2u * 441 * step; i < 2u * 441 * (step + 1); ++i) {
            double expected = calm[i] * calmGain / 100.0;
            size_t intoStorm = i - 2u * 441 * kSwitchStep;
            if (step >= kSwitchStep)
                expected += storm[intoStorm] * stormGain / 100.0;
            worst = std::max(worst, std::abs(heard[i] - static_cast<int>(std::lround(expected))));
        }
        if (step == kSwitchStep - 1) {
            EXPECT_EQ(calmGain, 100) << "in after 5 s";
        } else if (step == kSwitchStep + 250) {
            EXPECT_EQ(calmGain, 0) << "out after 2.5 s";
        } else if (step == kSwitchStep + 501) {
            EXPECT_EQ(stormGain, 100) << "in after 5 s";
        }
    }
    EXPECT_LE(worst, 2) << "one LSB per song under a gain";
}

} // namespace
