// Ambient sound sets: the set file and its ranges, one-shot timing in updates, fades in and out,
// looping instances kept across stop and start, the volume factor with AmbientMul, deletion after
// release, refused names, and the shutdown of sets that are still listed.
#include "tests/src/GameAudioTestUtil.h"

#include <cmath>

#include "framework/audio/DSoundInstance.h"
#include "platform/win32/WinRand.h"

using namespace Pavo;

namespace {

TEST(AmbientRanges, ReadAsStrtodAndDrawnInsideThem)
{
    struct Case
    {
        std::string item;
        float lo, hi;
    } cases[] = {{"0.5/1", 0.5f, 1.0f}, {"2", 2.0f, 2.0f}, {"abc", 0.0f, 0.0f}, {"1/x", 1.0f, 0.0f},
                 {"-3/ 4.5e0", -3.0f, 4.5f}, {"", 0.0f, 0.0f}, {"7/8/9", 7.0f, 8.0f}};
    for (const Case& c : cases) {
        std::vector<AmbientRange> r = ParseAmbientRanges({c.item});
        ASSERT_EQ(r.size(), 1u) << c.item;
        EXPECT_EQ(r[0].lo, c.lo) << c.item;
        EXPECT_EQ(r[0].hi, c.hi) << c.item;
    }
    EXPECT_EQ(DrawFromRanges({}), 0.0f);
    EXPECT_EQ(DrawFromRanges({{2.5f, 2.5f}}), 2.5f);
    srand(3);
    std::vector<AmbientRange> two = {{0.0f, 1.0f}, {10.0f, 20.0f}};
    int low = 0, high = 0;
    for (int i = 0; i < 400; ++i) {
        float v = DrawFromRanges(two);
        if (v >= 0.0f && v < 1.0f)
            ++low;
        else if (v >= 10.0f && v < 20.0f)
            ++high;
        else
            ADD_FAILURE() << v;
        // Steps of 1/10000 of the range.
        float k = (v < 1.0f ? v : (v - 10.0f) / 10.0f) * 10000.0f;
        EXPECT_NEAR(k, std::round(k), 0.01);
    }
    EXPECT_GT(low, 100);
    EXPECT_GT(high, 100);
}

class AmbientTest : public GameAudioTest
{
protected:
    void SetUp() override
    {
        GameAudioTest::SetUp();
        MakeSound("bird", 0.2, "sine 2000");
        MakeSound("wind", 0.5, "pinknoise");
        Write("res/sounds.ini", "[sounds]\nbirds = bird\nwind = wind\n");
        LoadSoundsIni();
        app->mAmbientVolume = 1.0;
    }
    AmbientSoundSet* Load(const std::string& name, const std::string& text)
    {
        Write("data/ambient/" + name + ".ini", text);
        return LoadAmbientSoundSet(name);
    }
    static bool Listed(AmbientSoundSet* set)
    {
        for (auto& entry : AmbientManager::Instance().entries)
            if (entry.first == set)
                return true;
        return false;
    }
    // One update step of the application.
    void Step()
    {
        PavoClockAdvance(10);
        UpdateAmbientSounds(0.01f);
    }
};

TEST_F(AmbientTest, TheSetFileGivesOneSoundPerSectionInOrder)
{
    AmbientSoundSet* set = Load("forest", "[Wind]\nvolume = 0.8\nloop = 1\nfade=1/2, 3\n[birds]\nvolume=0.5/1\n"
                                          "pause=3/8\ndelay=1\nfade=2\nloop=yes\n");
    ASSERT_EQ(set->sounds.size(), 2u);
    AmbientSound& wind = *set->sounds[0];
    AmbientSound& birds = *set->sounds[1];
    EXPECT_EQ(wind.tag, "wind");
    EXPECT_TRUE(wind.loop);
    EXPECT_EQ(wind.level, 0.0f);
    ASSERT_EQ(wind.fadeRanges.size(), 2u);
    EXPECT_EQ(wind.fadeRanges[1].lo, 3.0f);
    EXPECT_EQ(birds.tag, "birds");
    EXPECT_FALSE(birds.loop) << "only \"1\" makes a sound loop";
    EXPECT_EQ(birds.level, 1.0f);
    EXPECT_EQ(birds.fadeFrom, 1.0f);
    EXPECT_EQ(birds.fadeTo, 1.0f);
    EXPECT_TRUE(birds.panRanges.empty());
    EXPECT_TRUE(Listed(set));

    LoadAmbientSetSounds(set);
    EXPECT_EQ(Sounds::Instance().tagSounds.size(), 2u);
    EXPECT_EQ(Manager().CountLoadedSounds(), 2);

    // A file that is not there gives an empty set, which a release deletes at the next update.
    AmbientSoundSet* none = LoadAmbientSoundSet("nothing_here");
    EXPECT_TRUE(none->sounds.empty());
    ReleaseAmbientSoundSet(none);
    Step();
    EXPECT_FALSE(Listed(none));
}

TEST_F(AmbientTest, BirdsCallAfterTheDelayThenEveryFewSecondsAndFadeOutOnStop)
{
    GameIniText("[Game]\nAmbientMul = 0.5\n");
    AmbientSoundSet* set = Load("birds", "[birds]\nvolume = 0.5/1\npause = 3/8\ndelay = 1\nfade = 2\n");
    AmbientSound& birds = *set->sounds[0];
    srand(11);
    StartAmbientSoundSet(set);
    EXPECT_EQ(birds.level, 1.0f) << "a one-shot sound starts audible: the first start changes nothing";
    std::vector<int> calls;
    for (int update = 1; update <= 3000; ++update) {
        Step();
        if (birds.timer == 0.0f) {
            calls.push_back(update);
            ASSERT_FALSE(birds.instances.empty());
            SoundInstance* last = birds.instances.back().first;
            EXPECT_TRUE(last->IsPlaying());
            float v = birds.instances.back().second;
            EXPECT_GE(v, 0.5f);
            EXPECT_LT(v, 1.0f);
            EXPECT_DOUBLE_EQ(last->GetVolume(), v * 0.5);
        }
    }
    ASSERT_GE(calls.size(), 4u);
    // 1 s of 10 ms updates: a hundred 0.01f steps add up to just under 1 in single precision, so
    // the call comes with the 101st.
    EXPECT_EQ(calls[0], 101);
    for (size_t i = 1; i < calls.size(); ++i) {
        EXPECT_GE(calls[i] - calls[i - 1], 300);
        EXPECT_LE(calls[i] - calls[i - 1], 802);
    }
    // Finished one-shots are released on the way.
    EXPECT_LE(birds.instances.size(), 1u);

    // A stop fades from 1 to 0 in 2 s and marks the sound finished.
    StopAmbientSoundSet(set);
    int updates = 0;
    while (!birds.finished && updates < 1000) {
        Step();
        ++updates;
    }
    EXPECT_EQ(updates, 201); // 2 s, and the last step of single-precision rounding
    EXPECT_EQ(birds.level, 0.0f);
    EXPECT_TRUE(birds.instances.empty());
    // A later start fades in from 0 over 2 s.
    StartAmbientSoundSet(set);
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_NEAR(birds.level, 0.5f, 0.01f);
    for (int i = 0; i < 101; ++i)
        Step();
    EXPECT_EQ(birds.level, 1.0f);
    EXPECT_FALSE(birds.fading);

    // Released after a stop: listed until every sound has finished, then deleted.
    StopAmbientSoundSet(set);
    ReleaseAmbientSoundSet(set);
    for (int i = 0; i < 150; ++i)
        Step();
    EXPECT_TRUE(Listed(set));
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_FALSE(Listed(set));
}

TEST_F(AmbientTest, LoopingSoundReachesItsVolumeTimesTheFactorAndKeepsItsInstance)
{
    GameIniText("[Game]\nAmbientMul = 0.5\n");
    AmbientSoundSet* set = Load("wind", "[wind]\nvolume = 0.8\nloop = 1\nfade = 1\npan = -0.5\n");
    AmbientSound& wind = *set->sounds[0];
    StartAmbientSoundSet(set);
    ASSERT_EQ(wind.instances.size(), 1u);
    auto* instance = dynamic_cast<DSoundInstance*>(wind.instances[0].first);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->IsPlaying()) << "played even while silent";
    EXPECT_EQ(instance->GetVolume(), 0.0);
    LONG pan = 0;
    instance->GetBuffer()->GetPan(&pan);
    EXPECT_EQ(pan, -5000);
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_NEAR(instance->GetVolume(), 0.8 * 0.5 * 0.5, 0.01);
    for (int i = 0; i < 60; ++i)
        Step();
    EXPECT_NEAR(instance->GetVolume(), 0.4, 1e-6);
    PavoClockAdvance(2000);
    EXPECT_TRUE(instance->IsPlaying()) << "looping";

    // The options' ambient volume applies at once.
    app->mAmbientVolume = 0.0;
    ApplyAmbientVolume();
    EXPECT_EQ(instance->GetVolume(), 0.0);
    app->mAmbientVolume = 0.5;
    ApplyAmbientVolume();
    EXPECT_NEAR(instance->GetVolume(), 0.2, 1e-6);

    // Stopped: the instance stops at silence and stays; the next start plays the same one.
    StopAmbientSoundSet(set);
    for (int i = 0; i < 110; ++i)
        Step();
    EXPECT_TRUE(wind.finished);
    EXPECT_FALSE(instance->IsPlaying());
    ASSERT_EQ(wind.instances.size(), 1u);
    StartAmbientSoundSet(set);
    EXPECT_EQ(wind.instances.size(), 1u);
    EXPECT_EQ(wind.instances[0].first, instance);
    EXPECT_TRUE(instance->IsPlaying());
}

TEST_F(AmbientTest, WithoutAmbientMulEverythingIsSilentAndOneShotsPlayOnlyWhileFading)
{
    GameIniText("[Game]\nOther = 1\n");
    AmbientSoundSet* set = Load("mix", "[wind]\nvolume = 1\nloop = 1\n[birds]\nvolume = 1\nfade = 1\n"
                                       "delay = 0.2\npause = 0.3\n");
    AmbientSound& wind = *set->sounds[0];
    AmbientSound& birds = *set->sounds[1];
    // Stopped first, so that the start fades the one-shot sound in.
    StopAmbientSoundSet(set);
    birds.active = true;
    StopAmbientSoundSet(set);
    for (int i = 0; i < 110; ++i)
        Step();
    ASSERT_TRUE(birds.finished);
    StartAmbientSoundSet(set);
    for (int i = 0; i < 21; ++i)
        Step();
    ASSERT_EQ(birds.instances.size(), 1u) << "a call during the fade plays, silently";
    EXPECT_EQ(birds.instances[0].first->GetVolume(), 0.0);
    EXPECT_TRUE(birds.fading);
    for (int i = 0; i < 200; ++i)
        Step();
    EXPECT_FALSE(birds.fading);
    EXPECT_TRUE(birds.instances.empty()) << "silent calls after the fade give no instance";
    ASSERT_EQ(wind.instances.size(), 1u);
    EXPECT_EQ(wind.instances[0].first->GetVolume(), 0.0);
    EXPECT_TRUE(wind.instances[0].first->IsPlaying());
}

TEST_F(AmbientTest, ReleasedWithoutStopItStaysListedAndPlays)
{
    GameIniText("[Game]\nAmbientMul = 1\n");
    AmbientSoundSet* set = Load("wind", "[wind]\nvolume = 0.5\nloop = 1\n");
    StartAmbientSoundSet(set);
    ReleaseAmbientSoundSet(set);
    for (int i = 0; i < 300; ++i)
        Step();
    EXPECT_TRUE(Listed(set));
    EXPECT_TRUE(set->sounds[0]->instances[0].first->IsPlaying());
    EXPECT_DOUBLE_EQ(set->sounds[0]->instances[0].first->GetVolume(), 0.5);
}

TEST_F(AmbientTest, ReleasedWithoutEverStartingItIsDeletedAtTheNextUpdate)
{
    GameIniText("[Game]\nAmbientMul = 1\n");
    // Loaded and released unplayed (a scene left before its set started), stopped first or not:
    // a loop and a one-shot each, and both together. Each set goes at the next update.
    const char* files[] = {"[wind]\nvolume = 0.5\nloop = 1\nfade = 2\n", "[birds]\nvolume = 0.5\ndelay = 1\n",
                           "[wind]\nloop = 1\n[birds]\npause = 3\n"};
    for (bool stopFirst : {false, true}) {
        for (const char* file : files) {
            SCOPED_TRACE(std::string(file) + (stopFirst ? " (stopped first)" : ""));
            AmbientSoundSet* set = Load("idle", file);
            LoadAmbientSetSounds(set);
            if (stopFirst)
                StopAmbientSoundSet(set);
            Step();
            EXPECT_TRUE(Listed(set)) << "not released yet";
            ReleaseAmbientSoundSet(set);
            Step();
            EXPECT_FALSE(Listed(set));
        }
    }
    // Started sounds still wait for their fade-out, even in a set whose other sound never started.
    AmbientSoundSet* set = Load("half", "[wind]\nloop = 1\nfade = 1\n[birds]\n");
    set->sounds[0]->Start();
    set->sounds[0]->Stop();
    ReleaseAmbientSoundSet(set);
    Step();
    EXPECT_TRUE(Listed(set));
    for (int i = 0; i < 100 && Listed(set); ++i)
        Step();
    EXPECT_FALSE(Listed(set));
}

TEST_F(AmbientTest, FadeTimesThatAreNegativeOrNotNumbersAreInstant)
{
    GameIniText("[Game]\nAmbientMul = 1\n");
    for (const char* fade : {"-2", "nan", "-1/-3", "inf"}) {
        SCOPED_TRACE(fade);
        AmbientSoundSet* set = Load("bad", std::string("[wind]\nvolume = 0.5\nloop = 1\nfade = ") + fade + "\n");
        StartAmbientSoundSet(set);
        Step();
        EXPECT_EQ(set->sounds[0]->level, 1.0f);
        StopAmbientSoundSet(set);
        ReleaseAmbientSoundSet(set);
        Step();
        EXPECT_FALSE(Listed(set)) << "a released set goes once its fade is over";
    }
}

TEST_F(AmbientTest, NamesThatLeaveTheFolderAreRefused)
{
    std::filesystem::create_directories(dir.File("data/secret"));
    Write("data/secret/x.ini", "[wind]\nloop = 1\n");
    Write("data/ambient/ok.ini", "[wind]\nloop = 1\n");
    for (const char* name : {"../secret/x", "..\\secret\\x", "/etc/passwd", "\\data\\secret\\x", "c:x", "a/../../x"}) {
        SCOPED_TRACE(name);
        AmbientSoundSet* set = LoadAmbientSoundSet(name);
        EXPECT_TRUE(set->sounds.empty());
        EXPECT_TRUE(Listed(set));
        EXPECT_EQ(CountInLog(std::string("Ambient sound set name refused: \"") + name + "\""), 1);
    }
    EXPECT_EQ(LoadAmbientSoundSet("ok")->sounds.size(), 1u);
    EXPECT_EQ(LoadAmbientSoundSet("OK")->sounds.size(), 1u) << "names are found without regard to case";
}

TEST_F(AmbientTest, ShutdownDeletesListedSetsBeforeTheSoundManagerGoes)
{
    GameIniText("[Game]\nAmbientMul = 1\n");
    AmbientSoundSet* set = Load("wind", "[wind]\nvolume = 0.5\nloop = 1\n");
    StartAmbientSoundSet(set);
    Load("birds", "[birds]\ndelay = 0\nvolume = 1\n");
    StartAmbientSoundSet(AmbientManager::Instance().entries.back().first);
    Step();
    ASSERT_EQ(AmbientManager::Instance().entries.size(), 2u);
    // What the game's destructor does; the exit-time list would otherwise touch freed instances.
    app->ReleaseGameAudio();
    EXPECT_TRUE(AmbientManager::Instance().entries.empty());
    EXPECT_TRUE(Sounds::Instance().tagSounds.empty());
    EXPECT_EQ(Manager().CountLoadedSounds(), 0);
    app.reset();
}

} // namespace
