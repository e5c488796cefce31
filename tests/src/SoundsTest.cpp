// The sound table: lazy loading with its log lines, failed files kept as -1, plays by tag with
// volume, pan and the silent rule, the effects volume, and the release of everything loaded.
#include "tests/src/GameAudioTestUtil.h"

#include "framework/audio/DSoundInstance.h"
#include "platform/win32/WinRand.h"

using namespace Pavo;

namespace {

using SoundsTest = GameAudioTest;

TEST_F(SoundsTest, LoadLogsEveryFileAndKeepsFailuresAsMinusOne)
{
    MakeSound("b", 0.1);
    Write("res/sounds.ini", "[sounds]\r\nclick = a, b\r\nCaseTag=b\r\nempty=\r\n");
    LoadSoundsIni();
    Sounds& sounds = Sounds::Instance();
    int32_t id = sounds.Load("click");
    ASSERT_EQ(sounds.tagSounds["click"].size(), 2u);
    EXPECT_EQ(sounds.tagSounds["click"][0], -1);
    int32_t b = sounds.tagSounds["click"][1];
    EXPECT_NE(b, -1);
    EXPECT_TRUE(id == -1 || id == b);
    // The exact entries, in order: the failure, then "Loaded" for both (also after the failure).
    size_t fail = log.find("Can't load sound \"a\", declared in sounds.ini (name=\"click\")");
    size_t loadedA = log.find("Loaded sound: \"a\" (name=\"click\")");
    size_t loadedB = log.find("Loaded sound: \"b\" (name=\"click\")");
    ASSERT_NE(fail, std::string::npos) << log;
    ASSERT_NE(loadedA, std::string::npos);
    ASSERT_NE(loadedB, std::string::npos);
    EXPECT_LT(fail, loadedA);
    EXPECT_LT(loadedA, loadedB);

    EXPECT_EQ(sounds.Load("nothing"), -1);
    EXPECT_EQ(CountInLog("Sound \"nothing\" not found in sounds.ini [\"sounds\"]"), 1);
    EXPECT_EQ(sounds.tagSounds.count("nothing"), 0u);
    // Keys are found without regard to case; the same file shares its slot.
    EXPECT_EQ(sounds.Load("casetag"), b);
    // An empty value is one empty name, which fails to load.
    EXPECT_EQ(sounds.Load("empty"), -1);
    EXPECT_EQ(sounds.tagSounds["empty"], std::vector<int32_t>{-1});
    // A second load appends.
    sounds.Load("click");
    EXPECT_EQ(sounds.tagSounds["click"].size(), 4u);
}

TEST_F(SoundsTest, PlayDrawsFromTheListAndAFailedFileGivesNothing)
{
    MakeSound("b", 0.5);
    Write("res/sounds.ini", "[sounds]\nclick = a, b\n");
    LoadSoundsIni();
    srand(7);
    int nulls = 0, played = 0;
    for (int i = 0; i < 40; ++i) {
        SoundInstance* instance = Sounds::Instance().Play("click", 0.5, 0.0, false, true, false);
        if (!instance) {
            ++nulls;
            continue;
        }
        ++played;
        EXPECT_TRUE(instance->IsPlaying());
    }
    EXPECT_GT(nulls, 5);
    EXPECT_GT(played, 5);
    EXPECT_EQ(CountInLog("Can't load sound \"a\""), 1) << "loaded once, on the first play";
}

TEST_F(SoundsTest, ASoundThatGivesNoInstanceNamesItsFile)
{
    MakeSound("tick", 0.5);
    Write("res/sounds.ini", "[sounds]\ntick = tick\n");
    LoadSoundsIni();
    Sounds& sounds = Sounds::Instance();
    sounds.EnsureLoaded("tick");
    ASSERT_EQ(sounds.tagSounds["tick"].size(), 1u);
    // The slot freed behind the table's back: the tag still draws its id, which plays nothing.
    Manager().FreeSoundSlot(sounds.tagSounds["tick"][0]);
    EXPECT_EQ(sounds.Play("tick", 0.5, 0.0, false, false, false), nullptr);
    EXPECT_EQ(
        CountInLog("Sound not found: tag=\"tick\": \"data\\sound\\tick\" (res\\sounds.ini) gives no sound "
                   "instance"),
        1)
        << log;
}

TEST_F(SoundsTest, VolumePanAndTheSilentRule)
{
    MakeSound("tick", 0.5);
    Write("res/sounds.ini", "[sounds]\ntick = tick\n");
    LoadSoundsIni();
    Sounds& sounds = Sounds::Instance();
    EXPECT_EQ(sounds.Play("tick", 0.0, 0.0, false, false, false), nullptr);
    EXPECT_TRUE(sounds.tagSounds.empty()) << "nothing is loaded for a silent play";

    auto* silent = dynamic_cast<DSoundInstance*>(sounds.Play("tick", 0.0, 0.0, false, false, true));
    ASSERT_NE(silent, nullptr);
    EXPECT_TRUE(silent->IsPlaying());
    EXPECT_EQ(silent->GetVolume(), 0.0);
    silent->Release();

    // Pan -1..1 goes to the instance as x 10000 (whole part).
    auto* panned = dynamic_cast<DSoundInstance*>(sounds.Play("tick", 0.75, -0.33339, true, false, false));
    ASSERT_NE(panned, nullptr);
    LONG pan = 0;
    panned->GetBuffer()->GetPan(&pan);
    EXPECT_EQ(pan, -3333);
    EXPECT_EQ(panned->GetVolume(), 0.75);
    PavoClockAdvance(700);
    EXPECT_TRUE(panned->IsPlaying()) << "looping";
    panned->Release();

    // -1 keeps the sound's default volume.
    Manager().SetDefaultVolume(sounds.tagSounds["tick"][0], 0.25);
    auto* byDefault = dynamic_cast<DSoundInstance*>(sounds.Play("tick", -1.0, 0.0, false, false, false));
    ASSERT_NE(byDefault, nullptr);
    LONG volume = 0;
    byDefault->GetBuffer()->GetVolume(&volume);
    EXPECT_EQ(volume, SoundVolumeToHundredthsDb(0.25));
    byDefault->Release();
}

TEST_F(SoundsTest, SoundEffectsPlayAtTheEffectsVolumeAndReleaseThemselves)
{
    MakeSound("pop", 0.05);
    Write("res/sounds.ini", "[sounds]\npop = pop\n");
    LoadSoundsIni();
    app->mEffectsVolume = 0.4;
    PlaySoundEffect("pop");
    SoundInstance* instance = nullptr;
    for (int i = 0; i < DSoundManager::kInstances && !instance; ++i)
        instance = Manager().GetInstanceSlot(i);
    ASSERT_NE(instance, nullptr);
    EXPECT_TRUE(instance->IsPlaying());
    EXPECT_DOUBLE_EQ(instance->GetVolume(), 0.4);
    PavoClockAdvance(100);
    EXPECT_TRUE(instance->WasReleased()) << "auto-release once it has ended";
    // The effects level 0 plays nothing at all.
    app->mEffectsVolume = 0.0;
    Sounds::Instance().ReleaseAll();
    PlaySoundEffect("pop");
    EXPECT_TRUE(Sounds::Instance().tagSounds.empty());
}

TEST_F(SoundsTest, TheEffectsLevelScalesEachEffectOnceTheManagerStaysAtFull)
{
    MakeSound("pop", 0.5);
    Write("res/sounds.ini", "[sounds]\npop = pop\n");
    LoadSoundsIni();
    app->SetEffectsLevel(0.4);
    EXPECT_DOUBLE_EQ(app->EffectsVolume(), 0.4);
    PlaySoundEffect("pop");
    DSoundInstance* instance = nullptr;
    for (int i = 0; i < DSoundManager::kInstances && !instance; ++i)
        instance = dynamic_cast<DSoundInstance*>(Manager().GetInstanceSlot(i));
    ASSERT_NE(instance, nullptr);
    // The table scaled the effect; the buffer plays it at that level, not at its square.
    auto bufferVolume = [&] {
        LONG volume = 0;
        instance->GetBuffer()->GetVolume(&volume);
        return volume;
    };
    EXPECT_EQ(bufferVolume(), SoundVolumeToHundredthsDb(0.4));
    // Muted, the manager silences it; unmuted, it is back at the one level.
    app->MuteSound(false);
    EXPECT_EQ(bufferVolume(), SoundVolumeToHundredthsDb(0.0));
    app->UnmuteSound(false);
    EXPECT_EQ(bufferVolume(), SoundVolumeToHundredthsDb(0.4));
    EXPECT_DOUBLE_EQ(app->EffectsVolume(), 0.4);
}

TEST_F(SoundsTest, ReleaseAllFreesEverySlotButKeepsTheDocument)
{
    MakeSound("a", 0.1);
    MakeSound("b", 0.1);
    Write("res/sounds.ini", "[sounds]\none = a, missing\ntwo = b\n");
    LoadSoundsIni();
    Sounds& sounds = Sounds::Instance();
    sounds.Load("one");
    sounds.Load("two");
    EXPECT_EQ(Manager().CountLoadedSounds(), 2);
    sounds.ReleaseAll();
    EXPECT_EQ(Manager().CountLoadedSounds(), 0);
    EXPECT_TRUE(sounds.tagSounds.empty());
    EXPECT_NE(sounds.Load("two"), -1) << "the document stays loaded";
}

} // namespace
