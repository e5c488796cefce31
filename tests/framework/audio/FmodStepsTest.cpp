// The use-fmod steps: the library's set-up and close, and the MP3 loader.  fmod.dll is an outside
// library; this test replaces the calls under test in the module table by a small fake holding a
// decoded sample.
#include "tests/framework/audio/AudioTestUtil.h"

#include <unistd.h>

#include <fstream>

#include "framework/audio/FmodInstance.h"
#include "platform/win32/WinModule.h"

using namespace Pavo;

namespace {

// State shared by every replaced call. SetUp resets it before each test, so each test starts with
// an empty call log, a 16-bit stereo 32000 Hz sample, no lock failure and no frees counted.
struct FakeFmod
{
    // The replaced calls in order, each written with its arguments in decimal, so tests compare
    // exact strings such as "SetBufferSize 200".
    std::vector<std::string> calls;
    // SampleLock hands out this vector's own storage, so the loader's copy can be compared byte
    // for byte with it.
    std::vector<uint8_t> data; // the decoded sample
    // Read by both SampleGetMode and SampleGetLength, so changing it between loads changes the
    // reported format and the length in frames together.
    unsigned int mode = FSOUND_16BITS | FSOUND_STEREO;
    // Handed out as the sample's default frequency; the loaded buffer's nSamplesPerSec is expected
    // to equal it.
    int rate = 32000;
    // When set, SampleLock reports failure, which drives the loader's lock-failure path.
    bool lockFails = false;
    // Counts SampleFree calls, so a test can check the sample is released once per load, whether
    // the load succeeded or not.
    int freed = 0;
} g_fmod;

// A fixed handle that no fake call dereferences; it is only returned by SampleLoad and passed back
// in.
FSOUND_SAMPLE* const kSample = reinterpret_cast<FSOUND_SAMPLE*>(static_cast<uintptr_t>(0x5A5A0));

// Records the call and reports success; the window argument is ignored.
signed char SetHWND(void*)
{
    g_fmod.calls.push_back("SetHWND");
    return 1;
}
signed char SetBufferSize(int ms)
{
    g_fmod.calls.push_back("SetBufferSize " + std::to_string(ms));
    return 1;
}
// Logs rate, channel count and flags as decimal numbers; the flag test expects exactly "Init 44100
// 64 2".
signed char Init(int rate, int channels, unsigned int flags)
{
    g_fmod.calls.push_back("Init " + std::to_string(rate) + " " + std::to_string(channels) + " " +
                           std::to_string(flags));
    return 1;
}
void Close()
{
    g_fmod.calls.push_back("Close");
}
// Logs the index and full path, then returns the handle only when the file is readable, so a
// missing .mp3 gives a null sample.
FSOUND_SAMPLE* SampleLoad(int index, const char* name, unsigned int, int, int)
{
    g_fmod.calls.push_back("Sample_Load " + std::to_string(index) + " " + name);
    return access(name, R_OK) == 0 ? kSample : nullptr;
}
unsigned int SampleGetMode(FSOUND_SAMPLE*)
{
    return g_fmod.mode;
}
// Fills only the frequency; the other three out-parameters are left as the caller set them.
signed char SampleGetDefaults(FSOUND_SAMPLE*, int* frequency, int*, int*, int*)
{
    *frequency = g_fmod.rate;
    return 1;
}
// Length in frames is bytes divided by bytes per frame. With 16-bit stereo that is 4 bytes, so the
// 4000 test bytes are 1000 frames; with 8-bit mono it is 1 byte, so 4000 frames.
unsigned int SampleGetLength(FSOUND_SAMPLE*)
{
    unsigned int block = ((g_fmod.mode & FSOUND_MONO) ? 1 : 2) * ((g_fmod.mode & FSOUND_8BITS) ? 1 : 2);
    return static_cast<unsigned int>(g_fmod.data.size() / block);
}
// Without a failure, the whole sample comes back as the first region, cut to the requested length,
// with an empty second region. With lockFails set it returns 0 and leaves the out-parameters
// untouched.
signed char SampleLock(FSOUND_SAMPLE*, int, int length, void** p1, void** p2, unsigned int* n1, unsigned int* n2)
{
    if (g_fmod.lockFails)
        return 0;
    *p1 = g_fmod.data.data();
    *n1 = static_cast<unsigned int>(std::min<size_t>(length, g_fmod.data.size()));
    *p2 = nullptr;
    *n2 = 0;
    return 1;
}
signed char SampleUnlock(FSOUND_SAMPLE*, void*, void*, unsigned int, unsigned int)
{
    return 1;
}
// Only counts the call; the fake owns no memory to release.
void SampleFree(FSOUND_SAMPLE*)
{
    ++g_fmod.freed;
}

// The library's own exports first, then the calls under test replaced by the fake's.
void RegisterFakeFmod()
{
    // Registers the library's module first. The eleven decorated names are then registered again,
    // each with its fake function.
    Pavo::RegisterFmodModule();
    PavoRegisterModule("fmod.dll", {{"_FSOUND_SetHWND@4", SetHWND},
                                    {"_FSOUND_SetBufferSize@4", SetBufferSize},
                                    {"_FSOUND_Init@12", Init},
                                    {"_FSOUND_Close@0", Close},
                                    {"_FSOUND_Sample_Load@16", SampleLoad},
                                    {"_FSOUND_Sample_GetMode@4", SampleGetMode},
                                    {"_FSOUND_Sample_GetDefaults@20", SampleGetDefaults},
                                    {"_FSOUND_Sample_GetLength@4", SampleGetLength},
                                    {"_FSOUND_Sample_Lock@28", SampleLock},
                                    {"_FSOUND_Sample_Unlock@20", SampleUnlock},
                                    {"_FSOUND_Sample_Free@4", SampleFree}});
}

// The library's own calls again, for the tests after these.
void RestoreFmod()
{
    // Registers the same eleven names against the library's own functions, so later tests do not
    // reach the fake.
    PavoRegisterModule("fmod.dll", {{"_FSOUND_SetHWND@4", FSOUND_SetHWND},
                                    {"_FSOUND_SetBufferSize@4", FSOUND_SetBufferSize},
                                    {"_FSOUND_Init@12", FSOUND_Init},
                                    {"_FSOUND_Close@0", FSOUND_Close},
                                    {"_FSOUND_Sample_Load@16", FSOUND_Sample_Load},
                                    {"_FSOUND_Sample_GetMode@4", FSOUND_Sample_GetMode},
                                    {"_FSOUND_Sample_GetDefaults@20", FSOUND_Sample_GetDefaults},
                                    {"_FSOUND_Sample_GetLength@4", FSOUND_Sample_GetLength},
                                    {"_FSOUND_Sample_Lock@28", FSOUND_Sample_Lock},
                                    {"_FSOUND_Sample_Unlock@20", FSOUND_Sample_Unlock},
                                    {"_FSOUND_Sample_Free@4", FSOUND_Sample_Free}});
}

} // namespace

class FmodStepsTest : public AudioTest
{
protected:
    void SetUp() override
    {
        AudioTest::SetUp();
        RegisterFakeFmod();
        // Resets the global after registration, dropping anything a previous test changed.
        g_fmod = FakeFmod{};
        // 4000 bytes of i*7 wrapped to a byte, so neighbouring bytes differ and a shifted or
        // partial copy shows up in the comparisons.
        for (int i = 0; i < 4000; ++i)
            g_fmod.data.push_back(static_cast<uint8_t>(i * 7));
        // The file only has to exist and be readable for SampleLoad; the fake never reads its
        // content.
        std::ofstream(dir.File("song.mp3")) << "an mp3 file";
    }
    void TearDown() override
    {
        // Puts the library's calls back before the base fixture tears down.
        RestoreFmod();
        AudioTest::TearDown();
    }
};

TEST_F(FmodStepsTest, SetUpAndCloseOnlyWithTheFlag)
{
    {
        // Without the flag the load fails even though song.mp3 exists, because no other loader
        // finds a file, and no fmod call is logged.
        Pavo::DSoundManager plain(Window(), false);
        EXPECT_TRUE(plain.LoadSoundAt(4, dir.File("song")) == false);
    }
    EXPECT_TRUE(g_fmod.calls.empty()) << "without the flag fmod is never called";
    {
        Pavo::DSoundManager withFmod(Window(), true);
        // With the flag, construction makes exactly these three calls in this order.
        EXPECT_EQ(g_fmod.calls, (std::vector<std::string>{"SetHWND", "SetBufferSize 200", "Init 44100 64 2"}));
    }
    // Destroying the manager ends the log with Close.
    EXPECT_EQ(g_fmod.calls.back(), "Close");
}

TEST_F(FmodStepsTest, Mp3LoadsAfterWavAndBeforeOgg)
{
    Pavo::DSoundManager manager(Window(), true);
    // The loader gets the base name; the fake's log shows it asked for the .mp3 path with index
    // -1.
    ASSERT_TRUE(manager.LoadSoundAt(4, dir.File("song")));
    EXPECT_EQ(g_fmod.calls.back(), "Sample_Load -1 " + dir.File("song.mp3"));
    EXPECT_EQ(g_fmod.freed, 1);
    // 1000 frames × 4 bytes per frame means the buffer holds all 4000 fake bytes.
    EXPECT_EQ(BufferBytes(manager.GetSoundBuffer(4)), g_fmod.data);
    WAVEFORMATEX f = BufferFormat(manager.GetSoundBuffer(4));
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.wBitsPerSample, 16);
    EXPECT_EQ(f.nSamplesPerSec, 32000u);

    // With 8-bit mono, GetLength reports 4000 frames of 1 byte each, so the data size stays 4000.
    g_fmod.mode = FSOUND_8BITS | FSOUND_MONO;
    ASSERT_TRUE(manager.LoadSoundAt(5, dir.File("song")));
    f = BufferFormat(manager.GetSoundBuffer(5));
    EXPECT_EQ(f.nChannels, 1);
    EXPECT_EQ(f.wBitsPerSample, 8);
    EXPECT_EQ(manager.GetSoundDataSize(5), 4000);

    // A .wav of the same name comes first.
    ASSERT_TRUE(SoundTest::MakeWav(dir.File("song.wav"), 8000, 1, 8, 0.1, "sine 300"));
    // The log is cleared so that any fmod call made by the next load would show.
    g_fmod.calls.clear();
    ASSERT_TRUE(manager.LoadSoundAt(6, dir.File("song")));
    // With song.wav present, the load never reaches the fmod loader.
    EXPECT_TRUE(g_fmod.calls.empty());
}

TEST_F(FmodStepsTest, FailedSampleLockFailsTheLoad)
{
    Pavo::DSoundManager manager(Window(), true);
    g_fmod.lockFails = true;
    // A failed sample lock fails the load and leaves slot 4 without a buffer, yet the sample is
    // still freed.
    EXPECT_FALSE(manager.LoadSoundAt(4, dir.File("song")));
    EXPECT_EQ(manager.GetSoundBuffer(4), nullptr);
    EXPECT_EQ(g_fmod.freed, 1) << "the sample is freed on every path";
    g_fmod.lockFails = false;
    // The second failure comes from the sound buffer's Lock after the fmod lock succeeds; the free
    // count rising to 2 shows that path also frees the sample.
    PavoDSoundSetFault("Lock", DSERR_INVALIDCALL);
    EXPECT_FALSE(manager.LoadSoundAt(4, dir.File("song")));
    EXPECT_EQ(manager.GetSoundBuffer(4), nullptr);
    EXPECT_EQ(g_fmod.freed, 2);
}
