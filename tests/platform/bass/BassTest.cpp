// The music library stand-in heard through the mixer under the manual clock: streams of WAV and
// Ogg from memory and from disk, channel and global volumes, looping, pause/stop/position, the end
// of a one-shot stream on the clock, what it refuses, and its export table.
#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/bass/Bass.h"
#include "platform/bass/MusicDecoder.h"
#include "platform/win32/WinModule.h"
#include "platform/win32/WinTime.h"
#include "tests/platform/dsound/SoundTestUtil.h"

using SoundTest::MixTap;

namespace {

// Returns a fixed nonzero handle value, passed to BASS_Init as its window; no window is created
// for it.
HWND Window()
{
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
}

// Interleaved 16-bit samples of a PCM WAV made by sox (16-bit stereo only).
std::vector<int16_t> Samples(const Pavo::Audio::PcmData& d)
{
    // Half the byte count, rounded down, so an odd trailing byte is dropped and the copy never
    // reads past the buffer. For example, 0.1 s of 16-bit stereo at 44100 Hz is 4410 frames, 17640
    // bytes, 8820 samples.
    std::vector<int16_t> out(d.bytes.size() / 2);
    std::memcpy(out.data(), d.bytes.data(), out.size() * 2);
    return out;
}

// Each test runs under the manual clock, so the mixer moves only when the test calls
// PavoClockAdvance. Resetting in both SetUp and TearDown keeps channels, configuration and error
// codes from one test out of the next.
class BassTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The clock is made manual before the output is initialised, so no audio is mixed before
        // the test advances it.
        PavoClockSetManual(true);
        Pavo::PavoBassReset();
        ASSERT_TRUE(BASS_Init(1, 44100, 0, Window(), nullptr));
    }
    void TearDown() override { Pavo::PavoBassReset(); }

    // The file is held in the fixture's `image` so the pointer stays valid for the create call.
    // Each call replaces `image`, so a stream made earlier must not rely on those bytes; the
    // zeroing in the first test checks this.
    HSTREAM FromMemory(const std::string& path)
    {
        image = SoundTest::ReadFile(path);
        return BASS_StreamCreateFile(TRUE, image.data(), 0, image.size(), 0);
    }
    // The frames a tap collected, interleaved, from frame `from` on, `frames` of them.
    static std::vector<int16_t> Heard(MixTap& tap, size_t from, size_t frames)
    {
        // Frames() is called before `samples` is read; its return value is ignored.
        tap.Frames();
        EXPECT_GE(tap.samples.size(), 2 * (from + frames));
        // The end is clamped to what was collected, and the start to the end, so a short tap gives
        // a shorter or empty vector instead of reading out of range; the EXPECT above reports the
        // shortfall. For example, from 4410 and 40 frames reads samples 8820 to 8900.
        size_t end = std::min(tap.samples.size(), 2 * (from + frames));
        return std::vector<int16_t>(tap.samples.begin() + static_cast<ptrdiff_t>(std::min(2 * from, end)),
                                    tap.samples.begin() + static_cast<ptrdiff_t>(end));
    }

    SoundTest::ScratchDir dir;
    std::vector<uint8_t> image;
};

// The WAV lasts 0.1 s, 4410 frames, so 99 ms of clock is still inside it and 101 ms is past its
// end.
TEST_F(BassTest, WavStreamAtFullVolumeIsHeardSampleForSampleAndEndsOnTheClock)
{
    std::string path = dir.File("noise.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.1, "whitenoise", "remix 1 1v-0.5"));
    std::vector<int16_t> source = Samples(SoundTest::LoadWav(path));
    ASSERT_EQ(source.size(), 2u * 4410);
    HSTREAM h = FromMemory(path);
    ASSERT_NE(h, 0u);
    // If the stream read from the caller's buffer after creation, it would play zeros and the
    // sample-for-sample comparison below would fail.
    image.assign(image.size(), 0); // the stream keeps its own copy
    MixTap tap;
    ASSERT_TRUE(BASS_ChannelPlay(h, TRUE));
    PavoClockAdvance(99);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    PavoClockAdvance(2);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(Heard(tap, 0, 4410), source);
    std::vector<int16_t> after = Heard(tap, 4410, 40);
    // The 40 frames after the end must be silent, so the stream neither repeats nor runs on.
    EXPECT_EQ(after, std::vector<int16_t>(after.size(), 0));
}

TEST_F(BassTest, ChannelVolumeAndGlobalStreamVolumeAreLinearGains)
{
    std::string path = dir.File("tone.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.2, "sine 441", "vol 0.8"));
    std::vector<int16_t> source = Samples(SoundTest::LoadWav(path));
    struct Case
    {
        int volume, global, pan;
    } cases[] = {{100, 100, 0}, {50, 100, 0}, {100, 40, 0}, {50, 50, 0}, {0, 100, 0}, {100, 100, -60}, {80, 100, 25}};
    // Each case makes a new stream, sets the global gain, then the pan (at volume 100), then the
    // volume alone, and checks the stored attributes before playing 100 ms.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "volume " << c.volume << " global " << c.global << " pan " << c.pan);
        HSTREAM h = FromMemory(path);
        ASSERT_NE(h, 0u);
        // BASS_SetConfig must return the value it stored.
        ASSERT_EQ(BASS_SetConfig(BASS_CONFIG_GVOL_STREAM, static_cast<DWORD>(c.global)), static_cast<DWORD>(c.global));
        ASSERT_TRUE(BASS_ChannelSetAttributes(h, -1, 100, c.pan));
        // -1 frequency and -101 pan leave those as they are.
        ASSERT_TRUE(BASS_ChannelSetAttributes(h, -1, c.volume, -101));
        DWORD freq = 0, volume = 0;
        // Starts at 7, which no case uses, so a call that leaves `pan` unwritten is caught.
        int pan = 7;
        ASSERT_TRUE(BASS_ChannelGetAttributes(h, &freq, &volume, &pan));
        EXPECT_EQ(freq, 44100u);
        EXPECT_EQ(volume, static_cast<DWORD>(c.volume));
        EXPECT_EQ(pan, c.pan);
        MixTap tap;
        ASSERT_TRUE(BASS_ChannelPlay(h, TRUE));
        PavoClockAdvance(100);
        std::vector<int16_t> heard = Heard(tap, 0, 4410);
        // A pan fades the other side only.
        double gain = c.volume / 100.0 * c.global / 100.0;
        double side[2] = {gain * (c.pan > 0 ? (100 - c.pan) / 100.0 : 1), gain * (c.pan < 0 ? (100 + c.pan) / 100.0 : 1)};
        int worst = 0;
        for (size_t i = 0; i < heard.size(); ++i)
            worst = std::max(worst, std::abs(heard[i] - static_cast<int>(std::lround(source[i] * side[i % 2]))));
        EXPECT_LE(worst, 1);
        // Freed on each pass so the next case starts with only its own stream.
        BASS_StreamFree(h);
    }
}

TEST_F(BassTest, OggFromMemoryAndFromDiskSoundTheSameAndFollowSoxsDecode)
{
    std::string wav = dir.File("song.wav"), ogg = dir.File("song.ogg"), raw = dir.File("song.raw");
    ASSERT_TRUE(SoundTest::MakeWav(wav, 44100, 2, 16, 0.3, "sine 330 sine 523", "vol 0.6"));
    ASSERT_TRUE(SoundTest::Run("oggenc -Q -q 6 -o '" + ogg + "' '" + wav + "'"));
    // sox with -D (no dither) decodes the same Ogg to raw 16-bit samples, the reference the
    // stream's decode is compared with.
    ASSERT_TRUE(SoundTest::Run("sox -D '" + ogg + "' -t raw -e signed-integer -b 16 '" + raw + "'"));
    std::vector<uint8_t> rawBytes = SoundTest::ReadFile(raw);
    std::vector<int16_t> oracle(rawBytes.size() / 2);
    std::memcpy(oracle.data(), rawBytes.data(), oracle.size() * 2);
    // 0.3 s at 44100 Hz gives 13230 stereo frames.
    ASSERT_EQ(oracle.size(), 2u * 13230);

    HSTREAM fromMemory = FromMemory(ogg);
    std::string windowsPath = ogg;
    // The path from disk is given with backslashes, as a Windows program would pass it.
    std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
    HSTREAM fromDisk = BASS_StreamCreateFile(FALSE, windowsPath.c_str(), 0, 0, 0);
    ASSERT_NE(fromMemory, 0u);
    ASSERT_NE(fromDisk, 0u);
    // The length is in bytes: 13230 frames of 4 bytes, 16-bit stereo.
    EXPECT_EQ(BASS_ChannelGetLength(fromDisk), 13230u * 4);

    std::vector<int16_t> heard[2];
    int n = 0;
    for (HSTREAM h : {fromMemory, fromDisk}) {
        MixTap tap;
        ASSERT_TRUE(BASS_ChannelPlay(h, TRUE));
        PavoClockAdvance(300);
        heard[n++] = Heard(tap, 0, 13230);
        // 10 ms more takes the clock past the 300 ms song, so the stream must have stopped.
        PavoClockAdvance(10);
        EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    }
    EXPECT_EQ(heard[0], heard[1]);
    // Tremor decodes in integers: close to the float decoder, not equal.
    int worst = 0;
    for (size_t i = 0; i < oracle.size(); ++i)
        worst = std::max(worst, std::abs(heard[0][i] - oracle[i]));
    EXPECT_LE(worst, 8);
    // The RMS floor rules out a near-silent decode.
    EXPECT_GT(SoundTest::Rms(heard[0]), 5000);
}

TEST_F(BassTest, AnOggSongIsDecodedIntoRoomTakenOnceForItsStatedLength)
{
    // Grown by doubling, a song's samples were moved into fresh memory again and again.
    std::string wav = dir.File("song.wav"), ogg = dir.File("song.ogg");
    ASSERT_TRUE(SoundTest::MakeWav(wav, 44100, 2, 16, 0.5, "sine 330 sine 523", "vol 0.6"));
    ASSERT_TRUE(SoundTest::Run("oggenc -Q -q 6 -o '" + ogg + "' '" + wav + "'"));
    std::vector<uint8_t> file = SoundTest::ReadFile(ogg);
    Pavo::Audio::PcmData pcm;
    ASSERT_TRUE(Pavo::Audio::DecodeMusicImage(file.data(), file.size(), pcm));
    // 0.5 s gives 22050 frames of 4 bytes.
    EXPECT_EQ(pcm.bytes.size(), 22050u * 4);
    // Capacity equal to size means the buffer has no spare room past the decoded samples.
    EXPECT_EQ(pcm.bytes.capacity(), pcm.bytes.size());
}

TEST_F(BassTest, MonoEightBitAndOtherRatesArePlayedAtPitch)
{
    std::string path = dir.File("low.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 22050, 1, 8, 0.5, "sine 500"));
    HSTREAM h = FromMemory(path);
    ASSERT_NE(h, 0u);
    // 0.5 s of mono at 22050 Hz is 11025 frames; the length counts them as 16-bit samples, 2 bytes
    // each.
    EXPECT_EQ(BASS_ChannelGetLength(h), 11025u * 2); // positions count 16-bit samples
    MixTap tap;
    ASSERT_TRUE(BASS_ChannelPlay(h, TRUE));
    PavoClockAdvance(400);
    // 400 ms of output at 44100 Hz is 17640 frames, still inside the 0.5 s source. The mono signal
    // must appear on both sides and keep its 500 Hz pitch at the output rate.
    std::vector<int16_t> left = tap.Channel(0, 0, 17640), right = tap.Channel(1, 0, 17640);
    EXPECT_EQ(left, right);
    EXPECT_NEAR(SoundTest::ToneFrequency(left, 44100), 500, 2);
    EXPECT_GT(SoundTest::Rms(left), 15000);
}

TEST_F(BassTest, LoopingStreamWrapsSeamlesslyUntilTheFlagIsCleared)
{
    std::string path = dir.File("loop.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.05, "whitenoise", "vol 0.5"));
    std::vector<int16_t> source = Samples(SoundTest::LoadWav(path));
    // 0.05 s at 44100 Hz.
    const size_t len = source.size() / 2; // 2205 frames
    HSTREAM h = FromMemory(path);
    // SetFlags returns the flags now set.
    EXPECT_EQ(BASS_ChannelSetFlags(h, BASS_SAMPLE_LOOP), BASS_SAMPLE_LOOP);
    MixTap tap;
    ASSERT_TRUE(BASS_ChannelPlay(h, TRUE));
    PavoClockAdvance(120);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PLAYING);
    // 120 ms is 5292 frames, about 2.4 passes, so index i wraps at 2 * len = 4410 samples.
    std::vector<int16_t> heard = Heard(tap, 0, 5292);
    for (size_t i = 0; i < heard.size(); ++i)
        ASSERT_EQ(heard[i], source[i % (2 * len)]) << "sample " << i;
    // Cleared while playing: the pass under way is the last.
    EXPECT_EQ(BASS_ChannelSetFlags(h, 0), 0u);
    // At 120 ms the third pass, from 100 to 150 ms, is under way; 40 ms more reaches 160 ms, past
    // its end.
    PavoClockAdvance(40);
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
}

TEST_F(BassTest, PauseResumeStopAndBytePositions)
{
    std::string path = dir.File("noise.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.2, "whitenoise", "vol 0.5"));
    std::vector<int16_t> source = Samples(SoundTest::LoadWav(path));
    HSTREAM h = FromMemory(path);
    MixTap tap;
    // A channel that was never played cannot be paused: the call fails with BASS_ERROR_NOPLAY.
    EXPECT_FALSE(BASS_ChannelPause(h));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOPLAY);
    ASSERT_TRUE(BASS_ChannelPlay(h, TRUE));
    // 10 ms is 441 frames; a byte position is 4 bytes per frame.
    PavoClockAdvance(10); // 441 frames
    ASSERT_TRUE(BASS_ChannelPause(h));
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(BASS_ChannelGetPosition(h), 441u * 4);
    PavoClockAdvance(10);
    ASSERT_TRUE(BASS_ChannelPlay(h, FALSE)); // resumes where it paused
    PavoClockAdvance(10);
    // Frames 441 to 882 were heard while paused and must be silent. The resumed frames from 882 on
    // must match the source from frame 441.
    std::vector<int16_t> resumed = Heard(tap, 882, 441);
    EXPECT_TRUE(std::equal(resumed.begin(), resumed.end(), source.begin() + 2 * 441));
    std::vector<int16_t> gap = Heard(tap, 441, 441);
    EXPECT_EQ(gap, std::vector<int16_t>(gap.size(), 0));

    ASSERT_TRUE(BASS_ChannelStop(h));
    EXPECT_EQ(BASS_ChannelIsActive(h), BASS_ACTIVE_STOPPED);
    // A byte position lands on its frame; past the end it is refused and nothing moves.
    ASSERT_TRUE(BASS_ChannelSetPosition(h, 1000u * 4 + 3));
    EXPECT_EQ(BASS_ChannelGetPosition(h), 1000u * 4);
    // 8820 frames is the whole 0.2 s file, so a position exactly at the end is refused.
    EXPECT_FALSE(BASS_ChannelSetPosition(h, 8820u * 4));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_POSITION);
    ASSERT_TRUE(BASS_ChannelPlay(h, FALSE));
    PavoClockAdvance(10);
    // Stop came at 30 ms, so the tap's next output starts at frame 1323 and carries the source
    // from frame 1000.
    std::vector<int16_t> positioned = Heard(tap, 1323, 441);
    EXPECT_TRUE(std::equal(positioned.begin(), positioned.end(), source.begin() + 2 * 1000));
    // With restart it starts over.
    ASSERT_TRUE(BASS_ChannelPlay(h, TRUE));
    PavoClockAdvance(10);
    // Restart plays from frame 0 even though the position was 1441.
    std::vector<int16_t> restarted = Heard(tap, 1764, 441);
    EXPECT_TRUE(std::equal(restarted.begin(), restarted.end(), source.begin()));
}

TEST_F(BassTest, OutputStopPausesEveryChannelAndStartResumesThem)
{
    std::string path = dir.File("tone.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.5, "sine 300"));
    HSTREAM playing = FromMemory(path);
    // A second stream from the same bytes, never played.
    HSTREAM idle = BASS_StreamCreateFile(TRUE, image.data(), 0, image.size(), 0);
    ASSERT_TRUE(BASS_ChannelPlay(playing, TRUE));
    PavoClockAdvance(10);
    // The output stop pauses the playing channel and leaves the idle one stopped.
    ASSERT_TRUE(BASS_Stop());
    EXPECT_EQ(BASS_ChannelIsActive(playing), BASS_ACTIVE_PAUSED);
    EXPECT_EQ(BASS_ChannelIsActive(idle), BASS_ACTIVE_STOPPED);
    // While the output is stopped, a channel cannot be started; the error is BASS_ERROR_START.
    EXPECT_FALSE(BASS_ChannelPlay(idle, TRUE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_START);
    ASSERT_TRUE(BASS_Start());
    EXPECT_EQ(BASS_ChannelIsActive(playing), BASS_ACTIVE_PLAYING);
    EXPECT_EQ(BASS_ChannelIsActive(idle), BASS_ACTIVE_STOPPED);
    // Free releases every channel and needs a new initialisation.
    ASSERT_TRUE(BASS_Free());
    // After Free the handle is unknown, so IsActive reports stopped and sets BASS_ERROR_HANDLE.
    EXPECT_EQ(BASS_ChannelIsActive(playing), BASS_ACTIVE_STOPPED);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
    EXPECT_EQ(BASS_StreamCreateFile(TRUE, image.data(), 0, image.size(), 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_INIT);
    EXPECT_TRUE(BASS_Init(-1, 44100, 0, Window(), nullptr)); // the older form's default device
    // A second Init without a Free is refused with BASS_ERROR_ALREADY.
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, Window(), nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_ALREADY);
}

TEST_F(BassTest, WhatIsNotDecodedIsRefused)
{
    std::string wav = dir.File("t.wav"), mp3 = dir.File("t.mp3");
    ASSERT_TRUE(SoundTest::MakeWav(wav, 44100, 2, 16, 0.1, "sine 300"));
    std::vector<uint8_t> good = SoundTest::ReadFile(wav);
    // Only the first 30 bytes of a valid WAV, cut inside its header.
    std::vector<uint8_t> cut(good.begin(), good.begin() + 30);
    std::vector<uint8_t> oggHead = {'O', 'g', 'g', 'S', 0, 2, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> mp3Head = {0xFF, 0xFB, 0x90, 0x64, 0, 0, 0, 0};
    // A cut WAV, a bare Ogg page header and an MP3 frame header are each refused with
    // BASS_ERROR_FILEFORM.
    for (const std::vector<uint8_t>* bytes : {&cut, &oggHead, &mp3Head}) {
        EXPECT_EQ(BASS_StreamCreateFile(TRUE, bytes->data(), 0, bytes->size(), 0), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEFORM);
    }
    {
        std::ofstream out(mp3, std::ios::binary);
        out.write(reinterpret_cast<const char*>(mp3Head.data()), static_cast<std::streamsize>(mp3Head.size()));
    }
    // The same MP3 bytes read from disk are refused too; the error code is not checked here.
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, mp3.c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, dir.File("missing.ogg").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    std::filesystem::create_directories(dir.File("folder.ogg"));
    // A directory named like an Ogg file cannot be opened as one, which gives the same error as a
    // missing file.
    EXPECT_EQ(BASS_StreamCreateFile(FALSE, dir.File("folder.ogg").c_str(), 0, 0, 0), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_FILEOPEN);
    // Tracker modules: no handle in either calling form.
    EXPECT_EQ(BASS_MusicLoad(TRUE, good.data(), 0, static_cast<DWORD>(good.size()), 0x204, 0), 0u);
    EXPECT_EQ(BASS_MusicLoad(TRUE, good.data(), 0, static_cast<DWORD>(good.size()), 4, 0), 0u);
    // No module handle exists, so freeing one fails.
    EXPECT_FALSE(BASS_MusicFree(1));
    EXPECT_FALSE(BASS_ChannelPlay(12345, TRUE));
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_HANDLE);
}

TEST(BassModule, ExportsEveryNameTheBackEndResolvesAndHidesOnRequest)
{
    // Registration lets LoadLibraryA find bass.dll, and every name below must resolve in it.
    Pavo::RegisterBassModule();
    HMODULE module = LoadLibraryA(".\\bass.dll");
    ASSERT_NE(module, nullptr);
    const char* names[] = {
        "BASS_Init", "BASS_Free", "BASS_Stop", "BASS_Start", "BASS_GetVolume", "BASS_GetInfo", "BASS_GetVersion",
        "BASS_ChannelStop", "BASS_ChannelPlay", "BASS_ChannelPause", "BASS_ChannelSetAttributes",
        "BASS_ChannelGetAttributes", "BASS_ChannelSetPosition", "BASS_ChannelGetPosition", "BASS_ChannelIsActive",
        "BASS_ChannelSetFlags", "BASS_ChannelSlideAttributes", "BASS_ChannelIsSliding", "BASS_ChannelGetLevel",
        "BASS_ChannelSetSync", "BASS_ChannelRemoveSync", "BASS_ChannelGetData", "BASS_FXSetParameters",
        "BASS_FXGetParameters", "BASS_ChannelSetFX", "BASS_ChannelRemoveFX", "BASS_MusicLoad", "BASS_MusicFree",
        "BASS_MusicGetAttribute", "BASS_MusicSetAttribute", "BASS_StreamCreateFile", "BASS_StreamFree",
        "BASS_MusicGetOrders", "BASS_MusicGetOrderPosition", "BASS_SampleLoad", "BASS_SampleFree",
        "BASS_SampleSetInfo", "BASS_SampleGetInfo", "BASS_SampleGetChannel", "BASS_SampleStop", "BASS_ErrorGetCode",
        "BASS_SetGlobalVolumes", "BASS_SetVolume", "BASS_SetConfig", "BASS_GetConfig", "BASS_PluginLoad",
        "BASS_ChannelGetLength", "BASS_ChannelPreBuf"};
    for (const char* name : names)
        EXPECT_NE(GetProcAddress(module, name), nullptr) << name;
    // The export for BASS_ChannelPlay is the very function the test links against.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "BASS_ChannelPlay")),
              reinterpret_cast<void*>(&BASS_ChannelPlay));

    // One that the back end never calls answers failure.
    auto slide = reinterpret_cast<DWORD (*)()>(GetProcAddress(module, "BASS_ChannelSlideAttributes"));
    // Called through a pointer with no arguments, the export returns 0 and sets
    // BASS_ERROR_NOTAVAIL.
    EXPECT_EQ(slide(), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), BASS_ERROR_NOTAVAIL);

    ::setenv("PAVO_HIDDEN_EXPORTS", "bass.dll:BASS_SetConfig", 1);
    // The variable names a module and an export; only that one name is hidden, and it is unset
    // afterwards so later lookups see every export.
    EXPECT_EQ(GetProcAddress(module, "BASS_SetConfig"), nullptr);
    EXPECT_NE(GetProcAddress(module, "BASS_SetGlobalVolumes"), nullptr);
    ::unsetenv("PAVO_HIDDEN_EXPORTS");
    FreeLibrary(module);
}

} // namespace
