// Interface sounds by id through the application's widget-host call, played from a real sound table
// over the sound stand-in: which tag each id loads and starts, and silence at effects volume 0.
#include "src/game/shell/UiSounds.h"

#include "tests/src/GameAudioTestUtil.h"

using namespace Pavo;

namespace {

class UiSoundsTest : public GameAudioTest
{
protected:
    void SetUp() override
    {
        GameAudioTest::SetUp();
        // One sound file a tag, so the loaded tags say what played.
        std::string table = "[sounds]\n";
        for (const char* tag : {"buttonpress", "buttonenter", "pause", "keypick", "keyplaceright", "keyplace", "spymove"}) {
            MakeSound(tag, 0.05);
            table += std::string(tag) + " = " + tag + "\n";
        }
        Write("res/sounds.ini", table);
        LoadSoundsIni();
        app->mEffectsVolume = 0.5;
    }
    int PlayingInstances()
    {
        int n = 0;
        for (int i = 0; i < DSoundManager::kInstances; ++i) {
            SoundInstance* instance = Manager().GetInstanceSlot(i);
            if (instance && instance->IsPlaying())
                ++n;
        }
        return n;
    }
};

TEST_F(UiSoundsTest, EachIdPlaysItsTagOnceAndTheSilentIdsNothing)
{
    struct Case
    {
        int32_t id;
        const char* tag; // null: no sound
    };
    const Case cases[] = {{0, "buttonPress"}, {1, "buttonEnter"}, {2, "pause"},     {3, "pause"},
                          {4, "buttonPress"}, {5, nullptr},       {6, nullptr},     {7, "KeyPick"},
                          {8, "KeyPlaceRight"}, {9, "KeyPlace"},  {10, "SpyMove"}, {11, nullptr},
                          {-1, nullptr},      {1000, nullptr}};
    for (const Case& c : cases) {
        Sounds::Instance().ReleaseAll();
        PavoClockAdvance(200);
        app->PlayUiSound(c.id);
        if (!c.tag) {
            EXPECT_EQ(UiSoundTag(c.id), nullptr) << c.id;
            EXPECT_TRUE(Sounds::Instance().tagSounds.empty()) << "id " << c.id << " played something";
            EXPECT_EQ(PlayingInstances(), 0) << c.id;
            continue;
        }
        EXPECT_STREQ(UiSoundTag(c.id), c.tag);
        ASSERT_EQ(Sounds::Instance().tagSounds.size(), 1u) << c.id;
        EXPECT_EQ(Sounds::Instance().tagSounds.begin()->first, c.tag) << c.id;
        EXPECT_EQ(PlayingInstances(), 1) << c.id;
    }
}

TEST_F(UiSoundsTest, NothingPlaysAtEffectsVolumeZero)
{
    app->mEffectsVolume = 0.0;
    for (int32_t id = 0; id <= 10; ++id)
        app->PlayUiSound(id);
    EXPECT_EQ(PlayingInstances(), 0);
}

} // namespace
