// The second music library stand-in heard through the mixer under the manual clock: samples from
// WAV and Ogg files, loop points, channel volumes, pause, positions, the end of a one-shot on the
// clock, what it refuses, and its export table.
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/fmod/Fmod.h"
#include "platform/win32/WinModule.h"
#include "platform/win32/WinTime.h"
#include "tests/platform/dsound/SoundTestUtil.h"

using SoundTest::MixTap;

namespace {

// Reinterprets the PCM bytes as interleaved 16-bit samples in file order; halving the byte count
// drops any odd trailing byte, so 17640 bytes give 8820 samples.
std::vector<int16_t> Samples(const Pavo::Audio::PcmData& d)
{
    std::vector<int16_t> out(d.bytes.size() / 2);
    std::memcpy(out.data(), d.bytes.data(), out.size() * 2);
    return out;
}

class FmodTest : public ::testing::Test
{
protected:
    // The clock goes manual before the reset and the init, so the mixer only moves when a test
    // calls PavoClockAdvance; the reset clears samples and channels left by an earlier test before
    // FSOUND_Init opens 64 channels at 44100 Hz.
    void SetUp() override
    {
        PavoClockSetManual(true);
        Pavo::PavoFmodReset();
        ASSERT_TRUE(FSOUND_Init(44100, 64, 0));
    }
    // Resetting again frees whatever the test loaded or left playing, so no channel outlives its
    // test.
    void TearDown() override { Pavo::PavoFmodReset(); }

    // Returns the captured samples of frames [from, from + frames), two per frame because the mix
    // is stereo: frames 0..4410 are samples 0..8820. The min calls clamp both ends to what was
    // captured, so a short capture fails the EXPECT and yields a shorter vector rather than
    // iterators past the end.
    static std::vector<int16_t> Heard(MixTap& tap, size_t from, size_t frames)
    {
        tap.Frames();
        EXPECT_GE(tap.samples.size(), 2 * (from + frames));
        size_t end = std::min(tap.samples.size(), 2 * (from + frames));
        return std::vector<int16_t>(tap.samples.begin() + static_cast<ptrdiff_t>(std::min(2 * from, end)),
                                    tap.samples.begin() + static_cast<ptrdiff_t>(end));
    }

    // Holds the generated sound files for one test.
    SoundTest::ScratchDir dir;
};

TEST_F(FmodTest, WavSampleIsHeardSampleForSampleAndEndsOnTheClock)
{
    std::string path = dir.File("Noise.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.1, "whitenoise", "vol 0.5"));
    std::vector<int16_t> source = Samples(SoundTest::LoadWav(path));
    // Swaps the 9-character "Noise.wav" for "NOISE.WAV", so the load only succeeds if names are
    // matched without regard to case.
    std::string windowsName = path.substr(0, path.size() - 9) + "NOISE.WAV";
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, windowsName.c_str(), 0, 0, 0);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(FSOUND_Sample_GetMode(sample), FSOUND_16BITS | FSOUND_STEREO | FSOUND_LOOP_OFF);
    // 0.1 s at 44100 Hz is 4410 frames.
    EXPECT_EQ(FSOUND_Sample_GetLength(sample), 4410u);
    int frequency = 0, volume = 0, pan = 0;
    ASSERT_TRUE(FSOUND_Sample_GetDefaults(sample, &frequency, &volume, &pan, nullptr));
    EXPECT_EQ(frequency, 44100);
    EXPECT_EQ(volume, 255);
    EXPECT_EQ(pan, 128);

    MixTap tap;
    int channel = FSOUND_PlaySound(FSOUND_FREE, sample);
    ASSERT_GE(channel, 0);
    // 4410 frames at 44100 Hz last exactly 100 ms: still playing at 99 ms, ended at 101 ms, so the
    // end follows the clock.
    PavoClockAdvance(99);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    PavoClockAdvance(2);
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
    // At the default volume the mix holds the file's samples unchanged, frame for frame.
    EXPECT_EQ(Heard(tap, 0, 4410), source);
}

TEST_F(FmodTest, OggAndEightBitSamplesDecodeTo16Bit)
{
    std::string wav = dir.File("s.wav"), ogg = dir.File("s.ogg"), low = dir.File("low.wav");
    ASSERT_TRUE(SoundTest::MakeWav(wav, 44100, 1, 16, 0.2, "sine 440", "vol 0.7"));
    // A fixed serial number keeps the encoded file the same from run to run.
    ASSERT_TRUE(SoundTest::Run("oggenc -Q --serial 3 -o '" + ogg + "' '" + wav + "'"));
    FSOUND_SAMPLE* fromOgg = FSOUND_Sample_Load(FSOUND_FREE, ogg.c_str(), 0, 0, 0);
    ASSERT_NE(fromOgg, nullptr);
    // The mask looks only at the width and channel bits, ignoring the loop bits.
    EXPECT_EQ(FSOUND_Sample_GetMode(fromOgg) & (FSOUND_16BITS | FSOUND_MONO), FSOUND_16BITS | FSOUND_MONO);
    // 0.2 s at 44100 Hz is 8820 frames, whatever the lossy encoding changed in the samples.
    EXPECT_EQ(FSOUND_Sample_GetLength(fromOgg), 8820u);

    ASSERT_TRUE(SoundTest::MakeWav(low, 22050, 2, 8, 0.1, "sine 300"));
    Pavo::Audio::PcmData eight = SoundTest::LoadWav(low);
    FSOUND_SAMPLE* widened = FSOUND_Sample_Load(FSOUND_FREE, low.c_str(), 0, 0, 0);
    ASSERT_NE(widened, nullptr);
    EXPECT_EQ(FSOUND_Sample_GetMode(widened) & (FSOUND_8BITS | FSOUND_16BITS), FSOUND_16BITS);
    void *p1 = nullptr, *p2 = nullptr;
    unsigned int n1 = 0, n2 = 0;
    // Asking for far more bytes than the sample holds returns all of it in the first region and no
    // second region.
    ASSERT_TRUE(FSOUND_Sample_Lock(widened, 0, 1 << 20, &p1, &p2, &n1, &n2));
    // Widening to 16 bits doubles the size of the 8-bit data.
    ASSERT_EQ(n1, eight.bytes.size() * 2);
    EXPECT_EQ(p2, nullptr);
    const auto* wide = static_cast<const int16_t*>(p1);
    for (size_t i = 0; i < eight.bytes.size(); ++i)
        ASSERT_EQ(wide[i], (eight.bytes[i] - 128) * 256) << i;
    FSOUND_Sample_Unlock(widened, p1, p2, n1, n2);
}

TEST_F(FmodTest, LoopPointsPlayTheIntroOnceThenLoopWithoutASeam)
{
    std::string path = dir.File("intro.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.05, "whitenoise", "vol 0.5"));
    std::vector<int16_t> source = Samples(SoundTest::LoadWav(path));
    // 0.05 s is 2205 stereo frames; the loop covers frames 1000 to 2204.
    const size_t length = source.size() / 2, loopStart = 1000;
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), FSOUND_LOOP_NORMAL, 0, 0);
    ASSERT_NE(sample, nullptr);
    // Loop points ending before the last frame are refused.
    EXPECT_FALSE(FSOUND_Sample_SetLoopPoints(sample, 10, 20)) << "loops end at the last frame";
    ASSERT_TRUE(FSOUND_Sample_SetLoopPoints(sample, static_cast<int>(loopStart), static_cast<int>(length - 1)));
    MixTap tap;
    int channel = FSOUND_PlaySound(FSOUND_FREE, sample);
    PavoClockAdvance(200);
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    std::vector<int16_t> heard = Heard(tap, 0, 8820);
    for (size_t f = 0; f < 8820; ++f) {
        // The intro plays once straight through, then playback wraps inside the 1205-frame loop:
        // frame 2205 plays source frame 1000, and so does frame 3410.
        size_t at = f < length ? f : loopStart + (f - length) % (length - loopStart);
        ASSERT_EQ(heard[2 * f], source[2 * at]) << "frame " << f;
        ASSERT_EQ(heard[2 * f + 1], source[2 * at + 1]) << "frame " << f;
    }
    // Skipped (no one listening) it lands where it would have played to.
    FSOUND_StopSound(channel);
    channel = FSOUND_PlaySound(FSOUND_FREE, sample);
    PavoClockAdvance(300); // 13230 frames
    // With no tap the position is still derived from the clock: 1000 + (13230 - 2205) % 1205 =
    // 1000 + 180 = 1180.
    EXPECT_EQ(FSOUND_GetCurrentPosition(channel), loopStart + (13230 - length) % (length - loopStart));
}

TEST_F(FmodTest, VolumePauseStopPositionAndStaleHandles)
{
    std::string path = dir.File("tone.wav");
    // 0.5 s at 44100 Hz is 22050 frames, numbered 0 to 22049.
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.5, "sine 441", "vol 0.8"));
    std::vector<int16_t> source = Samples(SoundTest::LoadWav(path));
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(FSOUND_FREE, path.c_str(), 0, 0, 0);
    int channel = FSOUND_PlaySound(FSOUND_FREE, sample);
    ASSERT_TRUE(FSOUND_SetVolume(channel, 102));
    EXPECT_EQ(FSOUND_GetVolume(channel), 102);
    // The tap starts before the clock moves, so its frame 0 is the sound's frame 0.
    MixTap tap;
    PavoClockAdvance(10);
    std::vector<int16_t> heard = Heard(tap, 0, 441);
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_NEAR(heard[i], source[i] * 102.0 / 255.0, 1.0) << i;

    ASSERT_TRUE(FSOUND_SetPaused(channel, 1));
    EXPECT_TRUE(FSOUND_GetPaused(channel));
    EXPECT_FALSE(FSOUND_IsPlaying(channel));
    // Paused, the 10 ms advance does not move the position, which stays at the 441 frames played
    // before the pause.
    PavoClockAdvance(10);
    ASSERT_TRUE(FSOUND_SetPaused(channel, 0));
    EXPECT_TRUE(FSOUND_IsPlaying(channel));
    EXPECT_EQ(FSOUND_GetCurrentPosition(channel), 441u);
    ASSERT_TRUE(FSOUND_SetCurrentPosition(channel, 2000));
    // 22050 is one past the last frame, so it is refused while 2000 was accepted.
    EXPECT_FALSE(FSOUND_SetCurrentPosition(channel, 22050));
    ASSERT_TRUE(FSOUND_StopSound(channel));
    EXPECT_FALSE(FSOUND_IsPlaying(channel));

    // A new sound on the same slot: the old handle reaches nothing.
    int again = FSOUND_PlaySound(FSOUND_FREE, sample);
    ASSERT_GE(again, 0);
    EXPECT_NE(again, channel);
    EXPECT_FALSE(FSOUND_SetVolume(channel, 10));
    // The new channel starts at the default volume 255, not the 102 set on the old handle.
    EXPECT_EQ(FSOUND_GetVolume(again), 255);
    // Freeing the sample stops what plays it.
    FSOUND_Sample_Free(sample);
    EXPECT_FALSE(FSOUND_IsPlaying(again));
    // A freed sample can no longer be played.
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
}

TEST_F(FmodTest, WhatIsNotDecodedIsRefused)
{
    std::ofstream(dir.File("a.mp3"), std::ios::binary) << "\xFF\xFB\x90\x64 frames";
    std::ofstream(dir.File("a.mod"), std::ios::binary) << "M.K. pattern";
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, dir.File("a.mp3").c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(FSOUND_Sample_Load(FSOUND_FREE, dir.File("missing.wav").c_str(), 0, 0, 0), nullptr);
    EXPECT_EQ(FMUSIC_LoadSong(dir.File("a.mod").c_str()), nullptr);
    // A sample of zero length is refused.
    EXPECT_EQ(FSOUND_Sample_Alloc(FSOUND_FREE, 0, FSOUND_16BITS, 44100, 255, 128, 255), nullptr);
    EXPECT_EQ(FSOUND_Sample_GetLength(nullptr), 0u);
    EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, nullptr), -1);
    FSOUND_Close();
}

TEST(FmodModule, ExportsTheDecoratedNamesAndFailsTheUnusedOne)
{
    // The module must be registered before LoadLibraryA can resolve the name.
    Pavo::RegisterFmodModule();
    HMODULE module = LoadLibraryA("fmod.dll");
    ASSERT_NE(module, nullptr);
    // The names carry the stdcall decoration: an underscore, then the name, then @ and the
    // argument bytes, as in _FSOUND_Init@12 for three 4-byte arguments.
    const char* names[] = {"_FSOUND_SetHWND@4", "_FSOUND_SetBufferSize@4", "_FSOUND_Init@12", "_FSOUND_Close@0",
                           "_FSOUND_Sample_Load@16", "_FSOUND_Sample_Alloc@28", "_FSOUND_Sample_Free@4",
                           "_FSOUND_Sample_GetMode@4", "_FSOUND_Sample_SetMode@8", "_FSOUND_Sample_GetDefaults@20",
                           "_FSOUND_Sample_GetLength@4", "_FSOUND_Sample_SetLoopPoints@12", "_FSOUND_Sample_Lock@28",
                           "_FSOUND_Sample_Unlock@20", "_FSOUND_PlaySound@8", "_FSOUND_StopSound@4",
                           "_FSOUND_SetVolume@8", "_FSOUND_GetVolume@4", "_FSOUND_SetPaused@8", "_FSOUND_GetPaused@4",
                           "_FSOUND_IsPlaying@4", "_FSOUND_SetCurrentPosition@8", "_FSOUND_GetCurrentPosition@4",
                           "_FSOUND_Stream_OpenFile@12", "_FMUSIC_LoadSong@4", "_FMUSIC_FreeSong@4",
                           "_FMUSIC_PlaySong@4", "_FMUSIC_StopSong@4", "_FMUSIC_IsPlaying@4", "_FMUSIC_SetPaused@8",
                           "_FMUSIC_SetLooping@8", "_FMUSIC_SetMasterVolume@8", "_FMUSIC_SetOrder@8"};
    for (const char* name : names)
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    auto stream = reinterpret_cast<signed char (*)()>(GetProcAddress(module, "_FSOUND_Stream_OpenFile@12"));
    // Capture has to start before the call so that the "unexpected call" line it writes is caught.
    testing::internal::CaptureStderr();
    EXPECT_EQ(stream(), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unexpected call: FSOUND_Stream_OpenFile"),
              std::string::npos);
    FreeLibrary(module);
}

} // namespace
