// The sound manager's slots, instances, volumes and set-up, over the DirectSound stand-in.
#include "tests/framework/audio/AudioTestUtil.h"

#include <cmath>
#include <fstream>

#include "framework/log/ProcessLog.h"

using Pavo::DSoundInstance;
using Pavo::DSoundManager;
using Pavo::SoundInstance;

namespace {

// Every instance the manager hands out is a DSoundInstance, which this cast depends on. The volume
// is read in hundredths of a decibel. A DirectSound volume is never above 0, so the starting 1
// shows a read that did nothing.
LONG VolumeOf(SoundInstance* instance)
{
    LONG v = 1;
    static_cast<DSoundInstance*>(instance)->GetBuffer()->GetVolume(&v);
    return v;
}

// Reads the instance's buffer pan in the same way.
LONG PanOf(SoundInstance* instance)
{
    LONG p = 1;
    static_cast<DSoundInstance*>(instance)->GetBuffer()->GetPan(&p);
    return p;
}

// Reads the buffer's playback rate in Hz.
DWORD FrequencyOf(SoundInstance* instance)
{
    DWORD f = 0;
    static_cast<DSoundInstance*>(instance)->GetBuffer()->GetFrequency(&f);
    return f;
}

} // namespace

class ManagerTest : public AudioTest
{
protected:
    // The base SetUp runs first, so the manual clock, cleared faults and loaded dsound.dll are
    // ready before the manager is built.
    void SetUp() override
    {
        AudioTest::SetUp();
        // 100 ms of a 22050 Hz tone, and a second sound.
        ASSERT_TRUE(SoundTest::MakeWav(dir.File("beep.wav"), 22050, 1, 16, 0.1, "sine 1000", "vol 0.5"));
        ASSERT_TRUE(SoundTest::MakeWav(dir.File("boop.wav"), 44100, 2, 16, 0.05, "sine 300"));
        manager = std::make_unique<DSoundManager>(Window(), false);
    }
    void TearDown() override
    {
        // The manager is destroyed before the base TearDown frees dsound.dll, so it is torn down
        // while the module is still loaded.
        manager.reset();
        AudioTest::TearDown();
    }
    // Tests pass names without an extension, such as "beep", and loads still find beep.wav.
    std::string Sound(const char* name) { return dir.File(name); }

    std::unique_ptr<DSoundManager> manager;
};

TEST_F(ManagerTest, PriorityLevelWithACdQualityPrimary)
{
    EXPECT_TRUE(manager->IsInitialized());
    ASSERT_NE(manager->GetPrimaryBuffer(), nullptr);
    WAVEFORMATEX f = BufferFormat(manager->GetPrimaryBuffer());
    EXPECT_EQ(f.nSamplesPerSec, 44100u);
    EXPECT_EQ(f.nChannels, 2);
    EXPECT_EQ(f.wBitsPerSample, 16);
    // 44100 Hz x 2 channels x 2 bytes = 176400 bytes per second.
    EXPECT_EQ(f.nAvgBytesPerSec, 176400u);
}

TEST_F(ManagerTest, WithoutThePriorityLevelTheNormalOneAndNoPrimary)
{
    // If the priority level is refused the manager still works at the normal level, without a
    // primary buffer.
    PavoDSoundSetFault("SetCooperativeLevel", DSERR_ALLOCATED);
    DSoundManager normal(Window(), false);
    EXPECT_TRUE(normal.IsInitialized());
    EXPECT_EQ(normal.GetPrimaryBuffer(), nullptr);
    EXPECT_TRUE(normal.LoadSoundAt(3, Sound("beep")));
    EXPECT_NE(normal.GetSoundBuffer(3), nullptr);
}

TEST_F(ManagerTest, SilentWithoutWindowOrDirectSound)
{
    struct Case
    {
        const char* what;
        bool window;
        const char* fault;
        bool unload;
    } cases[] = {
        {"no window", false, nullptr, false},
        {"DirectSoundCreate fails", true, "DirectSoundCreate", false},
        {"dsound.dll not loaded", true, nullptr, true},
    };
    for (const Case& c : cases) {
        // A fault is armed only for the construction and cleared straight after, so the loads
        // below are unaffected.
        if (c.fault)
            PavoDSoundSetFault(c.fault, DSERR_NODRIVER);
        if (c.unload)
            FreeLibrary(module);
        DSoundManager silent(c.window ? Window() : nullptr, false);
        PavoDSoundClearFaults();
        // Reloading the module keeps TearDown's FreeLibrary balanced.
        if (c.unload)
            module = LoadLibraryA("dsound.dll");
        EXPECT_FALSE(silent.IsInitialized()) << c.what;
        // A manager without sound still reports a load as done, but stores no buffer and counts
        // nothing.
        EXPECT_TRUE(silent.LoadSoundAt(7, Sound("beep"))) << c.what;
        EXPECT_EQ(silent.GetSoundBuffer(7), nullptr) << c.what;
        EXPECT_EQ(silent.CountLoadedSounds(), 0) << c.what;
        // It still hands out an instance that cannot play but keeps the volume it is given.
        SoundInstance* instance = silent.CreateInstance(7);
        ASSERT_NE(instance, nullptr) << c.what;
        EXPECT_FALSE(instance->Play(false, true)) << c.what;
        EXPECT_FALSE(instance->IsPlaying()) << c.what;
        instance->SetVolume(0.5);
        instance->ShiftPitch(3);
        EXPECT_EQ(instance->GetVolume(), 0.5) << c.what;
    }
}

TEST_F(ManagerTest, LoadSoundReusesNamesAndFillsTheHighestEmptySlot)
{
    // LoadSound fills the highest empty slot, 255 first, then 254.
    EXPECT_EQ(manager->LoadSound(Sound("beep")), 255);
    EXPECT_EQ(manager->LoadSound(Sound("boop")), 254);
    EXPECT_EQ(manager->LoadSound(Sound("beep")), 255) << "a loaded name is found again";
    EXPECT_EQ(manager->CountLoadedSounds(), 2);
    // A failed name keeps its slot: found again, never a buffer.
    EXPECT_EQ(manager->LoadSound(Sound("missing")), -1);
    EXPECT_EQ(manager->GetSoundFileName(253), Sound("missing"));
    EXPECT_EQ(manager->LoadSound(Sound("missing")), 253);
    EXPECT_EQ(manager->CreateInstance(253), nullptr);
    // FindFreeSoundSlot answers from the bottom, although LoadSound fills from the top.
    EXPECT_EQ(manager->FindFreeSoundSlot(), 0);
    // Names compare exactly, though the file is found whatever its case, as on Windows.
    EXPECT_EQ(manager->LoadSound(Sound("BEEP")), 252);
    EXPECT_EQ(manager->GetSoundFileName(252), Sound("BEEP"));

    // Freeing a slot clears both its buffer and its name. "beep" then goes back into 255, the
    // highest empty slot.
    manager->FreeSoundSlot(255);
    EXPECT_EQ(manager->GetSoundBuffer(255), nullptr);
    EXPECT_EQ(manager->GetSoundFileName(255), "");
    EXPECT_EQ(manager->LoadSound(Sound("boop")), 254);
    EXPECT_EQ(manager->LoadSound(Sound("beep")), 255);

    // ReleaseAllSounds keeps the names.
    manager->ReleaseAllSounds();
    EXPECT_EQ(manager->CountLoadedSounds(), 0);
    EXPECT_EQ(manager->LoadSound(Sound("beep")), 255);
    EXPECT_EQ(manager->FindFreeSoundSlot(), 0);
}

TEST_F(ManagerTest, FullSlotsAndIdsOutOfRange)
{
    // All 256 slots, 0 to 255, are filled directly.
    for (int id = 0; id < 256; ++id)
        ASSERT_TRUE(manager->LoadSoundAt(id, Sound(id % 2 ? "beep" : "boop")));
    EXPECT_EQ(manager->CountLoadedSounds(), 256);
    EXPECT_EQ(manager->FindFreeSoundSlot(), -1);
    EXPECT_EQ(manager->LoadSound(Sound("another")), -1);
    // The -1 of a failed load, and ids past the end, are refused everywhere.
    for (int id : {-1, -100, 256, 1000}) {
        EXPECT_FALSE(manager->SetDefaultVolume(id, 0.5)) << id;
        EXPECT_FALSE(manager->SetDefaultPan(id, 100)) << id;
        EXPECT_EQ(manager->CreateInstance(id), nullptr) << id;
        EXPECT_FALSE(manager->LoadSoundAt(id, Sound("beep"))) << id;
        manager->FreeSoundSlot(id);
    }
    EXPECT_EQ(manager->CountLoadedSounds(), 256);
}

TEST_F(ManagerTest, VolumeLawAsTheBufferHearsIt)
{
    struct
    {
        double level;
        int32_t hundredths;
    } law[] = {{1.0, 0},      {0.5, -605},     {0.1, -1682},  {0.05, -1956}, {0.044, -1994},
               {0.04, -10000}, {0.0, -10000}, {-1.0, -10000}, {-0.1, -10000}};
    // The table fixes the mapping at these points: 0.044 still gives -1994, while 0.04 and below,
    // and every negative level, give -10000.
    for (const auto& c : law)
        EXPECT_EQ(Pavo::SoundVolumeToHundredthsDb(c.level), c.hundredths) << c.level;

    int id = manager->LoadSound(Sound("beep"));
    ASSERT_TRUE(manager->SetDefaultVolume(id, 0.5));
    SoundInstance* a = manager->CreateInstance(id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(VolumeOf(a), -605);
    // The instance's own 0.2 times the slot default 0.5 gives 0.1, which is -1682.
    a->SetVolume(0.2); // 0.1 overall
    EXPECT_EQ(VolumeOf(a), -1682);
    // The overall volume multiplies in as well: 0.1 x 0.5 = 0.05, which is -1956. GetVolume still
    // returns only the instance's own 0.2.
    manager->SetOverallVolume(0.5); // 0.05 overall, applied to the instance at once
    EXPECT_EQ(VolumeOf(a), -1956);
    EXPECT_EQ(a->GetVolume(), 0.2);
    manager->SetOverallVolume(0.0);
    EXPECT_EQ(VolumeOf(a), -10000);
    // Default 1.0 and overall 1.0 leave only the instance's 0.2.
    a->SetDefaultVolume(1.0);
    manager->SetOverallVolume(1.0);
    EXPECT_EQ(VolumeOf(a), Pavo::SoundVolumeToHundredthsDb(0.2));
}

TEST_F(ManagerTest, PanIsTheSumOfDefaultAndOwn)
{
    int id = manager->LoadSound(Sound("beep"));
    ASSERT_TRUE(manager->SetDefaultPan(id, 300));
    SoundInstance* a = manager->CreateInstance(id);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(PanOf(a), 300);
    a->SetPan(-1000);
    // 300 + (-1000) = -700; after that, -200 + (-1000) = -1200.
    EXPECT_EQ(PanOf(a), -700);
    a->SetDefaultPan(-200);
    EXPECT_EQ(PanOf(a), -1200);
}

TEST_F(ManagerTest, ShiftPitchBySemitonesWithinTheLimits)
{
    int id = manager->LoadSound(Sound("beep"));
    SoundInstance* a = manager->CreateInstance(id);
    ASSERT_NE(a, nullptr);
    struct
    {
        double semitones;
        DWORD hz;
    } cases[] = {{12, 44100}, {0, 22050}, {-12, 11024} /* the whole part of 11024.99... */, {7, 33037}, {-100, 100}, {100, 100000}};
    for (const auto& c : cases) {
        a->ShiftPitch(c.semitones);
        EXPECT_EQ(FrequencyOf(a), c.hz) << c.semitones;
    }
    // And heard: the 1 kHz tone an octave up.
    a->ShiftPitch(12);
    SoundTest::MixTap tap;
    ASSERT_TRUE(a->Play(false, false));
    PavoClockAdvance(50);
    EXPECT_NEAR(SoundTest::ToneFrequency(tap.Channel(0, 0, tap.Frames()), 44100), 2000, 10);
}

TEST_F(ManagerTest, PlayStopAndTheEndOfPlayByTheClock)
{
    int id = manager->LoadSound(Sound("beep"));
    SoundInstance* a = manager->CreateInstance(id);
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->IsPlaying());
    // The first argument of Play loops and the second releases the instance automatically when it
    // finishes.
    ASSERT_TRUE(a->Play(false, false));
    PavoClockAdvance(60);
    EXPECT_TRUE(a->IsPlaying());
    a->Stop();
    EXPECT_FALSE(a->IsPlaying());
    DWORD position = 1;
    static_cast<DSoundInstance*>(a)->GetBuffer()->GetCurrentPosition(&position, nullptr);
    // Stop moves the play position back to the start of the buffer.
    EXPECT_EQ(position, 0u) << "Stop rewinds";
    ASSERT_TRUE(a->Play(false, false));
    PavoClockAdvance(99);
    EXPECT_TRUE(a->IsPlaying());
    PavoClockAdvance(1);
    EXPECT_FALSE(a->IsPlaying()) << "100 ms of sound ends 100 ms after Play";
    EXPECT_FALSE(a->WasReleased()) << "played without auto-release";
    // A looping instance with auto-release keeps playing, and is released only by an explicit
    // Release.
    ASSERT_TRUE(a->Play(true, true));
    PavoClockAdvance(1000);
    EXPECT_TRUE(a->IsPlaying()) << "a loop goes on";
    EXPECT_FALSE(a->WasReleased());
    a->Release();
    EXPECT_TRUE(a->WasReleased());
    EXPECT_FALSE(a->IsPlaying());
}

TEST_F(ManagerTest, InstancesAreRecycledByThePurgeRule)
{
    int id = manager->LoadSound(Sound("beep"));
    PavoClockAdvance(1500); // past the first purge time
    std::vector<SoundInstance*> all;
    // All 32 instances loop, so none of them finishes and frees a place.
    for (int i = 0; i < 32; ++i) {
        SoundInstance* s = manager->CreateInstance(id);
        ASSERT_NE(s, nullptr) << i;
        ASSERT_TRUE(s->Play(true, true)); // loops never finish
        all.push_back(s);
    }
    EXPECT_EQ(manager->CreateInstance(id), nullptr) << "32 instances at most";
    // One finished auto-release instance gives its place up at once.
    ASSERT_TRUE(all[5]->Play(false, true));
    PavoClockAdvance(100);
    SoundInstance* reused = manager->CreateInstance(id);
    ASSERT_NE(reused, nullptr);
    EXPECT_EQ(manager->GetInstanceSlot(5), reused);
    // A finished instance without auto-release keeps its place.
    ASSERT_TRUE(all[7]->Play(false, false));
    PavoClockAdvance(2000);
    EXPECT_EQ(manager->CreateInstance(id), nullptr);
    // StopAll keeps auto-release: the stopped loops are free at the next purge.
    manager->StopAll();
    for (int i : {0, 1, 2})
        EXPECT_FALSE(manager->GetInstanceSlot(i)->IsPlaying());
    // 1001 ms later a purge runs inside CreateInstance and frees the stopped auto-release
    // instances.
    PavoClockAdvance(1001);
    ASSERT_NE(manager->CreateInstance(id), nullptr);
    int empty = 0;
    for (int i = 0; i < 32; ++i)
        empty += manager->GetInstanceSlot(i) == nullptr;
    EXPECT_EQ(empty, 29) << "all but slot 0 (new), 5 (reused) and 7 (no auto-release) were purged";
    // ReleaseAllInstances empties all 32 slots, including slot 7 without auto-release.
    manager->ReleaseAllInstances();
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(manager->GetInstanceSlot(i), nullptr);
}

TEST_F(ManagerTest, MixerVolumeRoundTripsWithoutDrift)
{
    manager->SetMixerVolume(1.0);
    EXPECT_EQ(manager->GetMixerVolume(), 1.0);
    manager->SetMixerVolume(0.5);
    double v = manager->GetMixerVolume();
    // The control has 65535 steps, so a read may differ from the level set by up to one step.
    EXPECT_NEAR(v, 0.5, 1.0 / 65535);
    for (int i = 0; i < 50; ++i)
        manager->SetMixerVolume(manager->GetMixerVolume());
    EXPECT_EQ(manager->GetMixerVolume(), v);
    // Levels go to the control rounded to the nearest step.
    struct
    {
        double level;
        double control;
    } steps[] = {{0.5, 32768}, {0.7, 45875}, {0.999995, 65535}, {0.99999, 65534}, {1e-6, 0}, {7.7e-6, 1}};
    for (const auto& c : steps) {
        manager->SetMixerVolume(c.level);
        EXPECT_EQ(manager->GetMixerVolume() * 65535.0, c.control) << c.level;
    }
    // Every control value survives a read and a write back.
    for (int k = 0; k <= 65535; ++k) {
        manager->SetMixerVolume(k / 65535.0);
        double read = manager->GetMixerVolume();
        manager->SetMixerVolume(read);
        ASSERT_EQ(manager->GetMixerVolume() * 65535.0, k);
    }
    // Levels outside 0 to 1 are clamped. The last line puts the mixer back to full for later
    // tests.
    manager->SetMixerVolume(1.7);
    EXPECT_EQ(manager->GetMixerVolume(), 1.0);
    manager->SetMixerVolume(-0.3);
    EXPECT_EQ(manager->GetMixerVolume(), 0.0);
    manager->SetMixerVolume(1.0);
}

TEST_F(ManagerTest, AttachToWindowKeepsPlaying)
{
    int id = manager->LoadSound(Sound("beep"));
    SoundInstance* a = manager->CreateInstance(id);
    ASSERT_TRUE(a->Play(true, false));
    // The new handle and false move the manager to the normal level without stopping the looping
    // instance.
    manager->AttachToWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x20020)), false);
    PavoClockAdvance(30);
    EXPECT_TRUE(a->IsPlaying());
    // The normal level: the primary format cannot be set any more.
    WAVEFORMATEX f{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
    // At the normal level the primary buffer turns down a format change with
    // DSERR_PRIOLEVELNEEDED.
    EXPECT_EQ(manager->GetPrimaryBuffer()->SetFormat(&f), DSERR_PRIOLEVELNEEDED);
}

// A suite of its own, so its death tests run with their own setting.
class DuplicationFailureTest : public ManagerTest
{
};

TEST_F(DuplicationFailureTest, NamedErrorShowsTheHeyBoxAndExitsWithOne)
{
    // The threadsafe style starts the test binary again and runs this body once more in the child,
    // SetUp included.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs this body again with its own scratch folder: it keeps the parent's path.
    if (!std::getenv("PAVO_TRACE"))
        setenv("PAVO_TRACE", dir.File("trace.txt").c_str(), 1);
    std::string trace = std::getenv("PAVO_TRACE");
    int id = manager->LoadSound(Sound("beep"));
    ASSERT_GE(id, 0);
    // In the child, a failed DuplicateSoundBuffer inside CreateInstance must end the process with
    // code 1. Any stderr output is accepted.
    EXPECT_EXIT(
        {
            PavoDSoundSetFault("DuplicateSoundBuffer", DSERR_OUTOFMEMORY);
            manager->CreateInstance(id);
        },
        ::testing::ExitedWithCode(1), "");
    // The variable is cleared so that later tests do not write traces.
    unsetenv("PAVO_TRACE");
    std::string lines = SoundTest::Output("cat '" + trace + "'");
    EXPECT_NE(lines.find("message box caption=\"Hey\" text=\"DSERR_OUTOFMEMORY\""), std::string::npos) << lines;
}

TEST_F(DuplicationFailureTest, UnnamedErrorIsLoggedAndExitsWithOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    if (!std::getenv("PAVO_TRACE"))
        setenv("PAVO_TRACE", dir.File("trace.txt").c_str(), 1);
    if (!std::getenv("PAVO_TEST_LOG"))
        setenv("PAVO_TEST_LOG", dir.File("log.html").c_str(), 1);
    std::string trace = std::getenv("PAVO_TRACE"), log = std::getenv("PAVO_TEST_LOG");
    int id = manager->LoadSound(Sound("beep"));
    EXPECT_EXIT(
        {
            Singletone<ProcessLog>::Instance()->Open(log.c_str());
            PavoDSoundSetFault("DuplicateSoundBuffer", DSERR_GENERIC);
            manager->CreateInstance(id);
        },
        ::testing::ExitedWithCode(1), "");
    unsetenv("PAVO_TRACE");
    unsetenv("PAVO_TEST_LOG");
    // A generic error shows no box; it is logged instead, with the name of the call and its
    // HRESULT, which for DSERR_GENERIC is E_FAIL (0x80004005).
    EXPECT_EQ(SoundTest::Output("cat '" + trace + "' 2>/dev/null").find("message box"), std::string::npos);
    EXPECT_NE(SoundTest::Output("cat '" + log + "'").find("DuplicateSoundBuffer failed: 0x80004005"),
              std::string::npos);
}
