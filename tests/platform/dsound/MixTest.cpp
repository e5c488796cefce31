// What the mixer makes of the buffers: sample-exact copies, 8-bit and mono sources, gains,
// saturation, seamless loops, resampling and the frame at which changes take effect.
#include "tests/platform/dsound/DSoundTestUtil.h"

using SoundTest::MixTap;
using SoundTest::Rms;

namespace {

// Frames [from, to) of the data as 16-bit values of one channel (mono sources feed both).
std::vector<int16_t> SourceChannel(const Pavo::Audio::PcmData& d, int channel, uint32_t from, uint32_t to)
{
    std::vector<int16_t> out;
    for (uint32_t i = from; i < to; ++i) {
        // Interleaved sample index is the frame times the channel count, plus the channel for
        // stereo; mono always reads its only sample. Stereo frame 3, channel 1 gives 7, so a
        // 16-bit source reads bytes 14 and 15, low byte first.
        size_t index = static_cast<size_t>(i) * d.format.channels + (d.format.channels == 2 ? channel : 0);
        // Unsigned 8-bit samples are centred on 128 and scaled by 256 to 16 bits: 0 becomes
        // -32768, 128 becomes 0, 255 becomes 32512.
        if (d.format.bitsPerSample == 8)
            out.push_back(static_cast<int16_t>((d.bytes[index] - 128) * 256));
        else
            out.push_back(static_cast<int16_t>(d.bytes[2 * index] | (d.bytes[2 * index + 1] << 8)));
    }
    return out;
}

} // namespace

TEST_F(DSoundTest, CdQualityBufferAtFullVolumeIsCopiedSampleForSample)
{
    // Stereo noise, different in each channel, so a swapped or shifted channel shows.
    std::string path = dir.File("noise.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.2, "whitenoise", "remix 1 1v-0.5"));
    Pavo::Audio::PcmData data = SoundTest::LoadWav(path);
    ASSERT_EQ(data.Frames(), 8820u);
    IDirectSoundBuffer* b = MakeBuffer(data);
    MixTap tap;
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // 300 ms of the clock is 13230 output frames at 441 per 10 ms, enough for the 8820 frames of
    // the 0.2 s sound plus the silent tail checked below.
    PavoClockAdvance(300);
    ASSERT_GE(tap.Frames(), 8820u + 100);
    EXPECT_EQ(tap.Channel(0, 0, 8820), SourceChannel(data, 0, 0, 8820));
    EXPECT_EQ(tap.Channel(1, 0, 8820), SourceChannel(data, 1, 0, 8820));
    EXPECT_EQ(Rms(tap.Channel(0, 8820, tap.Frames())), 0.0) << "silence after the end";
    b->Release();
}

TEST_F(DSoundTest, EightBitAndMonoSourcesFeedBothChannels)
{
    std::string path = dir.File("u8.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 1, 8, 0.05, "sine 700"));
    Pavo::Audio::PcmData data = SoundTest::LoadWav(path);
    ASSERT_EQ(data.format.bitsPerSample, 8);
    IDirectSoundBuffer* b = MakeBuffer(data);
    MixTap tap;
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    PavoClockAdvance(50);
    // 50 ms of the clock is 2205 frames, the whole 0.05 s sound.
    uint32_t n = data.Frames();
    ASSERT_GE(tap.Frames(), n);
    std::vector<int16_t> expected = SourceChannel(data, 0, 0, n);
    EXPECT_EQ(tap.Channel(0, 0, n), expected);
    EXPECT_EQ(tap.Channel(1, 0, n), expected);
    // Guards against a pass by silence, since two channels of zeros would match the expectation
    // too.
    EXPECT_GT(Rms(expected), 10000.0);
    b->Release();
}

TEST_F(DSoundTest, VolumeAndPanFollowTheDecibelLaw)
{
    std::string path = dir.File("tone.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 1, 16, 0.5, "sine 441", "vol 0.5"));
    Pavo::Audio::PcmData data = SoundTest::LoadWav(path);
    // The reference level is the source's own RMS; the tone is mono, so the same full level is the
    // base for both channels.
    double full = Rms(SourceChannel(data, 0, 0, data.Frames()));
    struct
    {
        LONG volume, pan;
    } cases[] = {{0, 0}, {-600, 0}, {-2000, 0}, {-300, -1000}, {0, 2500}, {0, -10000}, {-10000, 0}};
    for (const auto& c : cases) {
        IDirectSoundBuffer* b = MakeBuffer(data);
        ASSERT_EQ(b->SetVolume(c.volume), DS_OK);
        ASSERT_EQ(b->SetPan(c.pan), DS_OK);
        MixTap tap;
        ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
        PavoClockAdvance(500);
        ASSERT_GE(tap.Frames(), data.Frames());
        // Volume and pan are hundredths of a decibel, so the gain is 10^(h/2000), and -10000 or
        // below counts as silence. Positive pan lowers only the left channel and negative pan only
        // the right: {-300, -1000} gives left 10^-0.15 ≈ 0.71 and right 10^-0.65 ≈ 0.22.
        auto gain = [](double hundredths) { return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0); };
        double left = gain(c.volume - std::max<LONG>(c.pan, 0));
        double right = gain(c.volume - std::max<LONG>(-c.pan, 0));
        EXPECT_NEAR(Rms(tap.Channel(0, 0, data.Frames())), full * left, 1.0) << c.volume << "/" << c.pan;
        EXPECT_NEAR(Rms(tap.Channel(1, 0, data.Frames())), full * right, 1.0) << c.volume << "/" << c.pan;
        b->Release();
    }
}

TEST_F(DSoundTest, LoudSourcesSaturateInsteadOfWrapping)
{
    std::string path = dir.File("loud.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.1, "sine 300", "vol 0.9"));
    Pavo::Audio::PcmData data = SoundTest::LoadWav(path);
    IDirectSoundBuffer* a = MakeBuffer(data);
    // Two buffers of the same data add up to twice each sample; at 0.9 of full scale the peaks
    // reach about 59000, beyond 16 bits.
    IDirectSoundBuffer* b = MakeBuffer(data);
    MixTap tap;
    ASSERT_EQ(a->Play(0, 0, 0), DS_OK);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    PavoClockAdvance(100);
    std::vector<int16_t> src = SourceChannel(data, 0, 0, data.Frames());
    std::vector<int16_t> mixed = tap.Channel(0, 0, data.Frames());
    ASSERT_EQ(mixed.size(), src.size());
    int clipped = 0;
    for (size_t i = 0; i < src.size(); ++i) {
        // The sum is taken in int, so the expectation itself cannot wrap.
        int sum = 2 * src[i];
        int expected = std::clamp(sum, -32768, 32767);
        ASSERT_EQ(mixed[i], expected) << i;
        clipped += sum != expected;
    }
    // Makes sure the saturating path was really reached: every sample above half of full scale in
    // magnitude must clip.
    EXPECT_GT(clipped, 100);
    a->Release();
    b->Release();
}

TEST_F(DSoundTest, LoopRepeatsTheBufferWithoutASeam)
{
    std::string path = dir.File("loop.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.01, "pinknoise"));
    Pavo::Audio::PcmData data = SoundTest::LoadWav(path);
    uint32_t n = data.Frames();
    ASSERT_EQ(n, 441u);
    IDirectSoundBuffer* b = MakeBuffer(data);
    MixTap tap;
    ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
    PavoClockAdvance(35); // three and a half times round
    // 35 ms is 1543.5 frames; only whole frames are rendered, so 1543.
    ASSERT_EQ(tap.Frames(), 1543u);
    for (uint32_t i = 0; i < 1543; ++i) {
        // i % n maps output frame 441 back to source frame 0, so any gap or repeated frame at the
        // wrap fails here.
        ASSERT_EQ(tap.Left(i), SourceChannel(data, 0, i % n, i % n + 1)[0]) << i;
        ASSERT_EQ(tap.Right(i), SourceChannel(data, 1, i % n, i % n + 1)[0]) << i;
    }
    b->Release();
}

TEST_F(DSoundTest, LoopAtAnotherRateSoundsLikeTheDataRepeated)
{
    // Resampled, a loop's wrap falls between output frames: the fraction must carry over, so the
    // loop sounds exactly like one long buffer holding the data again and again.
    std::string path = dir.File("grain.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 22050, 2, 16, 0.0137, "whitenoise"));
    Pavo::Audio::PcmData data = SoundTest::LoadWav(path);
    // Forty copies of about 302 frames each; 300 ms at 30011 Hz reads about 9000 source frames, so
    // the long buffer never runs out during the comparison.
    Pavo::Audio::PcmData repeated = data;
    for (int i = 1; i < 40; ++i)
        repeated.bytes.insert(repeated.bytes.end(), data.bytes.begin(), data.bytes.end());
    auto play = [&](const Pavo::Audio::PcmData& d, DWORD flags) {
        // Starting each run on a multiple of 441 frames gives both runs the same alignment of
        // clock milliseconds to frames, so equal calls must give equal output.
        while (Pavo::Audio::Mixer::Instance().FramesRendered() % 441 != 0)
            PavoClockAdvance(1);
        IDirectSoundBuffer* b = MakeBuffer(d);
        b->SetFrequency(30011);
        MixTap tap;
        b->Play(0, 0, flags);
        PavoClockAdvance(300);
        b->Release();
        return tap.samples;
    };
    std::vector<int16_t> looped = play(data, DSBPLAY_LOOPING), long_ = play(repeated, 0);
    ASSERT_EQ(looped.size(), long_.size());
    EXPECT_TRUE(looped == long_);
    // Rules out two outputs that are equal only because both are silent.
    EXPECT_GT(SoundTest::Rms(looped), 1000.0);
}

TEST_F(DSoundTest, FrequencyResamplesTheSource)
{
    std::string path = dir.File("tone22.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 22050, 1, 16, 1.0, "sine 1000", "vol 0.5"));
    Pavo::Audio::PcmData data = SoundTest::LoadWav(path);
    struct
    {
        DWORD frequency;
        double heard;
    } cases[] = {{22050, 1000}, {44100, 2000}, {11025, 500}, {33075, 1500}};
    for (const auto& c : cases) {
        IDirectSoundBuffer* b = MakeBuffer(data);
        ASSERT_EQ(b->SetFrequency(c.frequency), DS_OK);
        MixTap tap;
        ASSERT_EQ(b->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        PavoClockAdvance(400);
        EXPECT_NEAR(SoundTest::ToneFrequency(tap.Channel(0, 0, tap.Frames()), 44100), c.heard, c.heard * 0.002);
        b->Release();
    }
    // At half rate every other output frame is the source frame itself.
    IDirectSoundBuffer* b = MakeBuffer(data);
    MixTap tap;
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK);
    // 20 ms is 882 output frames, which at the buffer's own 22050 Hz covers the 441 source frames
    // checked.
    PavoClockAdvance(20);
    std::vector<int16_t> src = SourceChannel(data, 0, 0, 441);
    for (uint32_t i = 0; i < 441; ++i)
        ASSERT_EQ(tap.Left(2 * i), src[i]) << i;
    b->Release();
}

TEST_F(DSoundTest, ChangesTakeEffectAtTheFrameOfTheirClockTime)
{
    std::string path = dir.File("steady.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 1, 16, 1.0, "square 100", "vol 0.5"));
    Pavo::Audio::PcmData data = SoundTest::LoadWav(path);
    IDirectSoundBuffer* b = MakeBuffer(data);
    MixTap tap;
    PavoClockAdvance(10);
    ASSERT_EQ(b->Play(0, 0, 0), DS_OK); // at frame 441
    PavoClockAdvance(20);
    ASSERT_EQ(b->SetVolume(-10000), DS_OK); // at frame 1323
    PavoClockAdvance(10);
    ASSERT_EQ(b->SetVolume(0), DS_OK); // at frame 1764
    PavoClockAdvance(10);
    ASSERT_EQ(b->Stop(), DS_OK); // at frame 2205
    PavoClockAdvance(10);
    // 60 ms of the clock in all, at 441 frames per 10 ms.
    ASSERT_EQ(tap.Frames(), 2646u);
    std::vector<int16_t> src = SourceChannel(data, 0, 0, 2000);
    for (uint32_t i = 0; i < 2646; ++i) {
        // While muted the buffer keeps moving: from frame 1764 the output is src[i - 441] again,
        // not resumed from where the volume dropped.
        int16_t expected = i < 441 ? 0 : i < 1323 ? src[i - 441] : i < 1764 ? 0 : i < 2205 ? src[i - 441] : 0;
        ASSERT_EQ(tap.Left(i), expected) << i;
    }
    b->Release();
}

TEST_F(DSoundTest, TheMixIsAPureFunctionOfCallsAndClockTimes)
{
    std::string a = dir.File("a.wav"), c = dir.File("c.wav");
    ASSERT_TRUE(SoundTest::MakeWav(a, 22050, 2, 16, 0.3, "sine 440"));
    ASSERT_TRUE(SoundTest::MakeWav(c, 11025, 1, 8, 0.2, "sawtooth 220"));
    Pavo::Audio::PcmData da = SoundTest::LoadWav(a), dc = SoundTest::LoadWav(c);
    auto scenario = [&] {
        // Start on a 10 ms boundary of the mix, where clock milliseconds fall on whole frames.
        while (Pavo::Audio::Mixer::Instance().FramesRendered() % 441 != 0)
            PavoClockAdvance(1);
        MixTap tap;
        IDirectSoundBuffer* x = MakeBuffer(da);
        IDirectSoundBuffer* y = MakeBuffer(dc);
        x->SetPan(-2000);
        x->Play(0, 0, DSBPLAY_LOOPING);
        PavoClockAdvance(37);
        y->SetFrequency(13000);
        y->SetVolume(-400);
        y->Play(0, 0, 0);
        PavoClockAdvance(123);
        x->SetFrequency(30011);
        PavoClockAdvance(501);
        x->Stop();
        PavoClockAdvance(3);
        x->Release();
        y->Release();
        return tap.samples;
    };
    std::vector<int16_t> first = scenario(), second = scenario();
    // 37 + 123 + 501 + 3 = 664 ms, which at 441 frames per 10 ms is 29282 frames of two samples
    // each.
    EXPECT_EQ(first.size(), 2 * (664u * 441 / 10));
    // The second run starts later on the clock, yet must match sample for sample.
    EXPECT_EQ(first, second);
}

namespace {

// A source of the kind the music back ends add: it renders as it goes.
class Ramp : public Pavo::Audio::MixerSource
{
public:
    // Adds a sawtooth of period 1000 frames, rising by 20 per frame, to the left channel and a
    // constant -5000 to the right; position persists across calls, so each call continues the
    // waveform where the last stopped.
    void MixInto(int32_t* mix, uint32_t frames) override
    {
        for (uint32_t i = 0; i < frames; ++i, ++position) {
            mix[2 * i] += static_cast<int32_t>(position % 1000) * 20;
            mix[2 * i + 1] -= 5000;
        }
    }
    // Advances by the same count without touching the mix, keeping the ramp's phase as if it had
    // rendered.
    void Skip(uint32_t frames) override { position += frames; }
    uint64_t position = 0;
};

} // namespace

TEST_F(DSoundTest, OtherSourcesMixIntoTheSameOutput)
{
    auto& mixer = Pavo::Audio::Mixer::Instance();
    auto ramp = std::make_shared<Ramp>();
    {
        // Attach happens while the lock from Change() is held; the block scope releases it before
        // the clock advances.
        auto lock = mixer.Change();
        mixer.Attach(ramp);
    }
    PavoClockAdvance(10); // nobody listens: the source only moves on
    mixer.Sync();
    // 10 ms is 441 frames, so the ramp enters the buffer's mix at phase 441.
    EXPECT_EQ(ramp->position, 441u);
    std::string path = dir.File("dc.wav");
    ASSERT_TRUE(SoundTest::MakeWav(path, 44100, 2, 16, 0.1, "square 50", "vol 0.9"));
    Pavo::Audio::PcmData data = SoundTest::LoadWav(path);
    IDirectSoundBuffer* b = MakeBuffer(data);
    MixTap tap;
    b->Play(0, 0, 0);
    PavoClockAdvance(20);
    std::vector<int16_t> left = SourceChannel(data, 0, 0, 882), right = SourceChannel(data, 1, 0, 882);
    for (uint32_t i = 0; i < 882; ++i) {
        // The ramp's phase runs 441 frames ahead of the buffer's; with the source at 0.9 volume
        // the sum can exceed 32767, so the expectation clamps as the mixer must.
        ASSERT_EQ(tap.Left(i), std::clamp(left[i] + static_cast<int>((441 + i) % 1000) * 20, -32768, 32767)) << i;
        ASSERT_EQ(tap.Right(i), std::clamp(right[i] - 5000, -32768, 32767)) << i;
    }
    {
        auto lock = mixer.Change();
        // Detached under the lock as well, so later tests using the shared Mixer::Instance() do
        // not hear the ramp.
        mixer.Detach(ramp.get());
    }
    b->Release();
}
