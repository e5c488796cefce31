// The mixed output leaving the process: the PAVO_AUDIO_CAPTURE file and a real SDL device (the
// "disk" driver, which writes what the device is given to a file).  Both run in child processes
// of this test program, so their clock and settings stay their own.
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <string>

#include <gtest/gtest.h>

#include "platform/dsound/DSound.h"
#include "platform/dsound/DeviceFeed.h"
#include "platform/win32/WinTime.h"
#include "tests/platform/dsound/SoundTestUtil.h"

namespace {

// Runs one disabled test of this program in a child with extra environment; its exit status.  Its
// output goes to `log`, or nowhere.
int RunChild(const std::string& test, const std::string& environment, const std::string& log = "/dev/null")
{
    std::string command = environment + " /proc/" + std::to_string(getpid()) +
                          "/exe --gtest_also_run_disabled_tests --gtest_filter=" + test + " > '" + log + "' 2>&1";
    int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A looping tone and a one-shot, played for 1234 ms of the clock.
void PlayScenario(const std::string& tonePath)
{
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    Pavo::Audio::PcmData data = SoundTest::LoadWav(tonePath);
    WAVEFORMATEX f{WAVE_FORMAT_PCM, data.format.channels, data.format.rate,
                   data.format.rate * data.format.BlockAlign(), static_cast<WORD>(data.format.BlockAlign()),
                   data.format.bitsPerSample, 0};
    DSBUFFERDESC1 desc{sizeof desc, 0x80EA, static_cast<DWORD>(data.bytes.size()), 0, &f};
    IDirectSoundBuffer* b = nullptr;
    ASSERT_EQ(ds->CreateSoundBuffer(reinterpret_cast<LPCDSBUFFERDESC>(&desc), &b, nullptr), DS_OK);
    void* p = nullptr;
    DWORD n = 0;
    ASSERT_EQ(b->Lock(0, 0, &p, &n, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
    std::memcpy(p, data.bytes.data(), n);
    b->Unlock(p, n, nullptr, 0);
    Sleep(100);
    b->SetPan(-1500);
    b->Play(0, 0, DSBPLAY_LOOPING);
    Sleep(600);
    b->SetFrequency(30000);
    Sleep(534);
    b->Release();
    ds->Release();
}

Pavo::Audio::Mixer::Options DeviceOptions()
{
    Pavo::Audio::Mixer::Options options;
    options.device = true;
    return options;
}

// Loops the sound PAVO_TEST_TONE names from now on.
void LoopTestTone(Pavo::Audio::Mixer& mixer)
{
    Pavo::Audio::PcmData data = SoundTest::LoadWav(std::getenv("PAVO_TEST_TONE"));
    auto voice = std::make_shared<Pavo::Audio::PcmVoice>(std::make_shared<Pavo::Audio::PcmData>(data));
    auto lock = mixer.Change();
    mixer.Attach(voice);
    voice->Play(true);
}

// What a DISABLED_DiskDeviceLoop child reported in its log.
struct DeviceRun
{
    unsigned long long clockFrames = 0, deviceFrames = 0, cutFrames = 0;
    std::vector<Pavo::Audio::DeviceBreak> breaks;
    std::string summary;
};

DeviceRun ReadDeviceRun(const std::string& log)
{
    DeviceRun run;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        int kind = 0;
        unsigned long long from = 0, to = 0, away = 0;
        size_t cuts = 0;
        if (std::sscanf(line.c_str(), "clock frames %llu, device frames %llu", &run.clockFrames, &run.deviceFrames) == 2)
            continue;
        if (std::sscanf(line.c_str(), "breaks: %zu cuts of %llu", &cuts, &run.cutFrames) == 2)
            run.summary = line;
        else if (std::sscanf(line.c_str(), "break %d from %llu to %llu away %llu", &kind, &from, &to, &away) == 4)
            run.breaks.push_back({static_cast<Pavo::Audio::DeviceBreak::Kind>(kind), from, to, away});
    }
    return run;
}

} // namespace

TEST(AudioOutputChild, DISABLED_CaptureScenario)
{
    ASSERT_TRUE(PavoClockIsManual());
    PlayScenario(std::getenv("PAVO_TEST_TONE"));
    if (std::getenv("PAVO_TEST_ABRUPT")) {
        Pavo::Audio::Mixer::Instance().Sync();
        std::_Exit(0); // no exit handlers: the file must be whole already
    }
}

TEST(AudioOutputChild, DISABLED_DiskDevice)
{
    // Real clock, real device: the disk driver plays at the device's pace into its file.
    Pavo::Audio::Mixer mixer(DeviceOptions());
    ASSERT_TRUE(mixer.HasDevice());
    LoopTestTone(mixer);
    Sleep(700);
    mixer.Shutdown();
}

TEST(AudioOutputChild, DISABLED_DiskDeviceLoop)
{
    // A looping sound for 21 s of the real clock into a device that keeps its own pace.  How far
    // the device lags behind the clock is sampled along the way, after the first 5 s.
    Pavo::Audio::Mixer mixer(DeviceOptions());
    ASSERT_TRUE(mixer.HasDevice());
    LoopTestTone(mixer);
    std::vector<uint32_t> backlog;
    const char* stall = std::getenv("PAVO_TEST_STALL_MS");
    for (int step = 0; step < 210; ++step) {
        Sleep(100);
        if (step >= 50)
            backlog.push_back(mixer.DeviceBacklogFrames());
        if (step == 100 && stall) {
            // The device thread stalls as a starved one would: its callback waits for the lock.
            auto lock = mixer.Change();
            Sleep(static_cast<DWORD>(std::atoi(stall)));
        }
    }
    mixer.Shutdown();
    std::nth_element(backlog.begin(), backlog.begin() + backlog.size() / 2, backlog.end());
    const uint32_t median = backlog[backlog.size() / 2];
    std::printf("median backlog %u frames\n", median);
    // What the parent needs to judge the device file: how long the clock ran, and every break
    // the feed was allowed to make (a stall cut short, a run dry, a ratio held in its range).
    const Pavo::Audio::DeviceBreaks breaks = mixer.DeviceBreaksSoFar();
    std::printf("clock frames %llu, device frames %llu\n", static_cast<unsigned long long>(mixer.FramesRendered()),
                static_cast<unsigned long long>(breaks.played));
    std::printf("breaks: %zu cuts of %llu clock frames, %zu dry, %zu clamped\n", breaks.cuts,
                static_cast<unsigned long long>(breaks.cutFrames), breaks.dry, breaks.clamped);
    for (const Pavo::Audio::DeviceBreak& b : breaks.places)
        std::printf("break %d from %llu to %llu away %llu\n", static_cast<int>(b.kind),
                    static_cast<unsigned long long>(b.from), static_cast<unsigned long long>(b.to),
                    static_cast<unsigned long long>(b.away));
    EXPECT_LE(median, Pavo::Audio::kDeviceBufferFrames) << "the device keeps within one buffer of the clock";
}

TEST(AudioOutputChild, DISABLED_NoDevice)
{
    // A device that cannot open: the mix runs silent by the clock, and stderr says so once.
    Pavo::Audio::Mixer mixer(DeviceOptions());
    ASSERT_FALSE(mixer.HasDevice());
    Sleep(20);
    ASSERT_GE(mixer.FramesRendered(), 441u);
}

TEST(AudioOutputChild, DISABLED_FaultsFromTheEnvironment)
{
    IDirectSound* ds = nullptr;
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DSERR_NODRIVER);
    PavoDSoundClearFaults();
    ASSERT_EQ(DirectSoundCreate(nullptr, &ds, nullptr), DS_OK);
    HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x10010));
    PavoDSoundSetFault("SetCooperativeLevel", PavoDSoundResultByName("DSERR_ALLOCATED"));
    ASSERT_EQ(ds->SetCooperativeLevel(window, DSSCL_PRIORITY), DSERR_ALLOCATED);
    ds->Release();
}

TEST(AudioOutput, CaptureFileHoldsTheClocksFramesAndRepeatsExactly)
{
    SoundTest::ScratchDir dir;
    std::string tone = dir.File("tone.wav");
    ASSERT_TRUE(SoundTest::MakeWav(tone, 22050, 2, 16, 0.25, "sine 440", "remix 1 1v0.3"));
    std::vector<uint8_t> runs[2];
    for (int run = 0; run < 2; ++run) {
        std::string capture = dir.File("capture" + std::to_string(run) + ".wav");
        ASSERT_EQ(RunChild("AudioOutputChild.DISABLED_CaptureScenario",
                           "PAVO_HEADLESS=1 PAVO_CLOCK=manual PAVO_TEST_TONE='" + tone + "' PAVO_AUDIO_CAPTURE='" +
                               capture + "'"),
                  0);
        runs[run] = SoundTest::ReadFile(capture);
        // A complete header: sox reads it and counts every frame of the 1234 ms.
        EXPECT_EQ(SoundTest::Output("soxi -s '" + capture + "'"), "54419\n");
        EXPECT_EQ(SoundTest::Output("soxi -r '" + capture + "'"), "44100\n");
    }
    // Cut off without the exit handlers, the file is still whole up to the last frame mixed.
    std::string abrupt = dir.File("abrupt.wav");
    ASSERT_EQ(RunChild("AudioOutputChild.DISABLED_CaptureScenario",
                       "PAVO_TEST_ABRUPT=1 PAVO_HEADLESS=1 PAVO_CLOCK=manual PAVO_TEST_TONE='" + tone +
                           "' PAVO_AUDIO_CAPTURE='" + abrupt + "'"),
              0);
    EXPECT_EQ(SoundTest::Output("soxi -s '" + abrupt + "'"), "54419\n");
    ASSERT_EQ(runs[0].size(), 44u + 54419 * 4);
    EXPECT_EQ(Le32(runs[0], 40), 54419u * 4);
    EXPECT_EQ(Le32(runs[0], 4), 36u + 54419 * 4);
    EXPECT_TRUE(runs[0] == runs[1]) << "two runs of the same calls at the same clock times differ";
    // Silence for the first 100 ms, then the tone.
    std::vector<int16_t> samples(runs[0].size() / 2 - 22);
    std::memcpy(samples.data(), runs[0].data() + 44, samples.size() * 2);
    EXPECT_EQ(SoundTest::Rms(std::vector<int16_t>(samples.begin(), samples.begin() + 2 * 4410)), 0.0);
    EXPECT_GT(SoundTest::Rms(std::vector<int16_t>(samples.begin() + 2 * 4410, samples.end())), 1000.0);
}

TEST(AudioOutput, SdlDiskDriverGetsTheTone)
{
    SoundTest::ScratchDir dir;
    std::string tone = dir.File("tone.wav"), out = dir.File("device.raw");
    ASSERT_TRUE(SoundTest::MakeWav(tone, 44100, 1, 16, 0.1, "sine 1000", "vol 0.5"));
    ASSERT_EQ(RunChild("AudioOutputChild.DISABLED_DiskDevice",
                       "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + out + "' PAVO_TEST_TONE='" + tone + "'"),
              0);
    std::vector<uint8_t> raw = SoundTest::ReadFile(out);
    ASSERT_GT(raw.size(), 44100u); // well over a tenth of a second of 16-bit stereo
    std::vector<int16_t> stereo(raw.size() / 4 * 2);
    std::memcpy(stereo.data(), raw.data(), stereo.size() * 2);
    size_t start = 0;
    while (2 * start < stereo.size() && stereo[2 * start] == 0)
        ++start;
    std::vector<int16_t> left, right;
    for (size_t i = start; i < stereo.size() / 2; ++i) {
        left.push_back(stereo[2 * i]);
        right.push_back(stereo[2 * i + 1]);
    }
    ASSERT_GE(left.size(), 2205u) << "at least 50 ms of the tone";
    // The device plays at its own pace, which stretches or squeezes the tone a little in its file;
    // a mixing fault (a wrong rate, a lost channel, a sample out of place) shows in the tone's
    // pitch, level, both channels or smoothness.
    const double hz = SoundTest::ToneFrequency(left, 44100);
    EXPECT_GT(hz, 700.0);
    EXPECT_LT(hz, 1400.0);
    EXPECT_EQ(left, right) << "a mono sound plays in both channels";
    Pavo::Audio::PcmData data = SoundTest::LoadWav(tone);
    std::vector<int16_t> source(data.Frames());
    std::memcpy(source.data(), data.bytes.data(), source.size() * 2);
    const double level = SoundTest::Rms(left) / SoundTest::Rms(source);
    EXPECT_NEAR(level, 1.0, 0.05) << "the tone at the level it was made with";
    // From the third frame on: a 1 kHz sine starting from silence bends sharply at its onset.
    const SoundTest::SeamReport seams = SoundTest::FindSeams(stereo, start + 3);
    EXPECT_EQ(seams.seams, 0u) << "largest second difference " << seams.worst << " at frame " << seams.worstAt;
}

// A device slower and one faster than the clock (the disk driver waits that many milliseconds after
// each 1024-frame buffer; 23 would be its own pace): a seamless 1 s loop, 100 Hz on the left and
// 149 Hz on the right, must come out of the device without a seam for all of its 21 s.  The
// device file is judged whole: any splice, skipped or repeated stretch or run of silence in the
// middle of the two sines moves a sample far from the smooth curve they make, which the second
// difference shows (a clean sine's stays below 100 however much the device's pace stretches it).
//
// A loaded machine may starve the device thread for long enough that the feed must break the
// signal (a stall of half a second is cut short); the feed reports each such break and where it
// put it in the device's frames.  A seam is accepted only within a buffer of a reported break, a
// cut only after the device was really gone that long, and the breaks must stay rare: a fault in
// the feed's main path breaks the signal everywhere and unreported.
TEST(AudioOutput, DiskDeviceAtItsOwnPacePlaysALoopWithoutASeam)
{
    using Pavo::Audio::DeviceBreak;
    using Pavo::Audio::kDeviceBufferFrames;
    SoundTest::ScratchDir dir;
    std::string tone = dir.File("loop.wav");
    ASSERT_TRUE(SoundTest::MakeWav(tone, 44100, 2, 16, 1.0, "sine 100 sine 149", "vol 0.25"));
    struct Device
    {
        const char* name;
        int delayMs;
        bool slower;
        int stallMs; // the device thread held up once, half-way
        std::string file, log;
        std::future<int> run;
    };
    // The faster device waits a quarter of its buffer's time, so even a starved device thread that
    // takes 17 ms more per buffer stays faster than the clock; a thread can only make the slower
    // one slower still.
    // The slower device is also held up once for longer than the feed catches up on: its one
    // break must be reported where the file has it.
    Device devices[] = {{"slower", 40, true, 800, "", "", {}}, {"faster", 6, false, 0, "", "", {}}};
    for (Device& d : devices) {
        d.file = dir.File(std::string(d.name) + ".raw");
        d.log = dir.File(std::string(d.name) + ".log");
        const std::string environment = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + d.file + "' SDL_DISKAUDIODELAY=" +
                                        std::to_string(d.delayMs) + " PAVO_TEST_TONE='" + tone + "'" +
                                        (d.stallMs ? " PAVO_TEST_STALL_MS=" + std::to_string(d.stallMs) : "");
        d.run = std::async(std::launch::async, [environment, log = d.log] {
            return RunChild("AudioOutputChild.DISABLED_DiskDeviceLoop", environment, log);
        });
    }
    for (Device& d : devices) {
        SCOPED_TRACE(d.name);
        EXPECT_EQ(d.run.get(), 0) << SoundTest::Output("cat '" + d.log + "'");
        std::printf("%s device: %s", d.name, SoundTest::Output("grep 'median backlog' '" + d.log + "'").c_str());
        const DeviceRun run = ReadDeviceRun(d.log);
        std::printf("%s device: %s\n", d.name, run.summary.c_str());
        std::vector<uint8_t> raw = SoundTest::ReadFile(d.file);
        std::vector<int16_t> stereo(raw.size() / 4 * 2);
        std::memcpy(stereo.data(), raw.data(), stereo.size() * 2);
        size_t frames = stereo.size() / 2;
        size_t start = 0;
        while (start < frames && stereo[2 * start] == 0 && stereo[2 * start + 1] == 0)
            ++start;
        ASSERT_LT(start, frames) << "the loop reaches the device";
        // The break places count the frames the feed handed the device.  SDL writes buffers of
        // silence of its own before the device is started, and may write more between the feed's
        // stop and the device's close (more of them on a loaded machine), while the feed hands the
        // device the loop up to its stop: whole silent buffers at the end are left out, so the
        // feed's frames are the file's last ones.
        while (frames >= start + kDeviceBufferFrames &&
               std::all_of(stereo.begin() + 2 * (frames - kDeviceBufferFrames), stereo.begin() + 2 * frames,
                           [](int16_t v) { return v == 0; }))
            frames -= kDeviceBufferFrames;
        stereo.resize(2 * frames);
        ASSERT_LE(run.deviceFrames, frames);
        const size_t ahead = frames - run.deviceFrames;
        EXPECT_EQ(ahead % kDeviceBufferFrames, 0u);
        ASSERT_LE(ahead, start) << "SDL's own buffers are silent";
        // Every frame from the sound's first to the file's last: the onset from silence is a
        // sine starting at 0, as smooth as the rest.
        const SoundTest::SeamReport seams = SoundTest::FindSeams(stereo, start);
        uint64_t allowed = 0;
        std::vector<DeviceBreak> breaks = run.breaks;
        for (DeviceBreak& b : breaks) {
            b.from += ahead;
            b.to += ahead;
            std::printf("%s device: break of kind %d at frames %llu-%llu, %llu clock frames since the last buffer\n",
                        d.name, static_cast<int>(b.kind), static_cast<unsigned long long>(b.from),
                        static_cast<unsigned long long>(b.to), static_cast<unsigned long long>(b.away));
            allowed += b.to - b.from + kDeviceBufferFrames;
            // A stall is cut short only once the device was gone about half a second.
            if (b.kind == DeviceBreak::Cut) {
                EXPECT_GE(b.away, 44100u * 4 / 10) << "a cut at frame " << b.from;
            }
        }
        EXPECT_LE(allowed, frames / 20) << "breaks in more than a twentieth of the file";
        size_t unexplained = 0, firstUnexplained = 0;
        for (size_t at : seams.at) {
            const bool explained = std::any_of(breaks.begin(), breaks.end(), [&](const DeviceBreak& b) {
                return at >= b.from && at <= b.to + kDeviceBufferFrames;
            });
            if (!explained && unexplained++ == 0)
                firstUnexplained = at;
        }
        // The left sine's cycles count the loops the device was given, whatever its pace.
        const double loops = SoundTest::RisingCrossings(stereo, 0, start) / 100.0;
        const double cutSeconds = static_cast<double>(run.cutFrames) / 44100;
        // The pace the device really ran at, however the machine scheduled its thread.
        const double pace = static_cast<double>(run.clockFrames) / static_cast<double>(run.deviceFrames);
        std::printf("%s device: %zu frames judged, %.2f loops, clock frames per device frame %.3f, %zu seams "
                    "(%zu unexplained), largest second difference %d at frame %zu\n",
                    d.name, frames - start, loops, pace, seams.seams, unexplained, seams.worst, seams.worstAt);
        EXPECT_EQ(unexplained, 0u) << "the first at frame " << firstUnexplained << "; largest second difference "
                                   << seams.worst << " at frame " << seams.worstAt;
        if (d.stallMs) {
            EXPECT_GE(run.cutFrames, 1u) << "the stall was cut short";
        }
        // Loops are lost only to the stalls cut short.
        EXPECT_GE(loops + cutSeconds, 20.0);
        // The setting made the device slower or faster than the clock: the loop is squeezed into
        // fewer device frames, or stretched over more.
        if (d.slower)
            EXPECT_GT(pace, 1.0);
        else
            EXPECT_LT(pace, 1.0);
    }
}

TEST(AudioOutput, WithoutADeviceTheMixRunsSilentAndSaysSo)
{
    SoundTest::ScratchDir dir;
    std::string err = dir.File("stderr.txt");
    std::string command = "SDL_AUDIODRIVER=no-such-driver /proc/" + std::to_string(getpid()) +
                          "/exe --gtest_also_run_disabled_tests --gtest_filter=AudioOutputChild.DISABLED_NoDevice "
                          "> /dev/null 2> '" + err + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::string text = SoundTest::Output("grep -c 'audio: no output device' '" + err + "'");
    EXPECT_EQ(text, "1\n");
}

TEST(AudioOutput, FaultsComeFromTheEnvironmentToo)
{
    EXPECT_EQ(RunChild("AudioOutputChild.DISABLED_FaultsFromTheEnvironment",
                       "PAVO_HEADLESS=1 PAVO_DSOUND_FAIL=DirectSoundCreate:DSERR_NODRIVER,Lock:nonsense"),
              0);
}
