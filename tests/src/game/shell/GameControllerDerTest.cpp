// The level stores under the one controller: levels made once on demand, one current level across
// stores, the store registry that empties every store, saving only while a store's level is current.
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GameControllerDer.h"
#include "src/game/ground/LevelBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Pavo;

namespace {

// What every test level did, in order ("init a", "save a", "delete a").
std::vector<std::string> gEvents;

class TestLevel : public LevelBase
{
public:
    explicit TestLevel(const std::string& name) : LevelBase(name) {}
    ~TestLevel() override { gEvents.push_back("delete " + mName); }
    void Init() override { gEvents.push_back("init " + mName); }
    void SaveState() override { gEvents.push_back("save " + mName); }
    void LoadState() override {}
};

class OtherLevel : public TestLevel
{
public:
    using TestLevel::TestLevel;
};

using TestStore = GameControllerDer<TestLevel, GameControllerCommon>;
using OtherStore = GameControllerDer<OtherLevel, GameControllerCommon>;

class LevelStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gEvents.clear();
        mController = GameControllerCommon::Instance();
        mController->ReleaseCurrentLevel();
    }
    void TearDown() override { mController->ReleaseCurrentLevel(); }

    GameControllerCommon* mController = nullptr;
};

} // namespace

TEST_F(LevelStoreTest, GetLevelMakesAndInitialisesOnce)
{
    TestStore store;
    TestLevel* a = store.GetLevel("a");
    EXPECT_EQ(store.GetLevel("a"), a);
    store.GetLevel("b");
    EXPECT_EQ(gEvents, (std::vector<std::string>{"init a", "init b"}));
    EXPECT_EQ(store.mStore.size(), 2u);
    EXPECT_EQ(store.FindLevel("c"), nullptr);
}

TEST_F(LevelStoreTest, CurrentLevelIsCachedAndRegisteredWithTheController)
{
    TestStore store;
    EXPECT_EQ(store.GetCurrentLevel(), nullptr) << "no name, no level";
    EXPECT_TRUE(store.mStore.empty());

    store.SetCurrentName("a");
    TestLevel* a = store.GetCurrentLevel();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->mName, "a");
    EXPECT_EQ(mController->mCurrentLevel, static_cast<LevelBase*>(a));
    EXPECT_EQ(store.GetCurrentLevel(), a);

    // A new name: the old level is released and stays in the store.
    store.SetCurrentName("b");
    TestLevel* b = store.GetCurrentLevel();
    EXPECT_EQ(b->mName, "b");
    EXPECT_EQ(mController->mCurrentLevel, static_cast<LevelBase*>(b));
    EXPECT_EQ(store.FindLevel("a"), a);

    mController->ReleaseCurrentLevel();
    EXPECT_EQ(store.mCachedLevel, nullptr);
    EXPECT_EQ(mController->mCurrentLevel, nullptr);
    EXPECT_FALSE(mController->mReleaseCurrentLevel.IsBound());
}

TEST_F(LevelStoreTest, EnteringALevelOfAnotherStoreReleasesTheFirstStoresCache)
{
    TestStore scenes;
    OtherStore hogs;
    scenes.SetCurrentName("hall");
    TestLevel* hall = scenes.GetCurrentLevel();
    hogs.SetCurrentName("attic");
    OtherLevel* attic = hogs.GetCurrentLevel();

    EXPECT_EQ(scenes.mCachedLevel, nullptr) << "the scene store's cache was released";
    EXPECT_EQ(scenes.FindLevel("hall"), hall) << "the scene stays in its store";
    EXPECT_EQ(hogs.mCachedLevel, attic);
    EXPECT_EQ(mController->mCurrentLevel, static_cast<LevelBase*>(attic));

    // Back to the scene: the other store lets go in turn, and the same scene comes back.
    EXPECT_EQ(scenes.GetCurrentLevel(), hall);
    EXPECT_EQ(hogs.mCachedLevel, nullptr);
    EXPECT_EQ(mController->mCurrentLevel, static_cast<LevelBase*>(hall));
    EXPECT_EQ(gEvents, (std::vector<std::string>{"init hall", "init attic"}));
}

TEST_F(LevelStoreTest, SaveStoreSavesOnlyWhileALevelIsCurrent)
{
    TestStore store;
    store.GetLevel("a");
    store.GetLevel("b");
    gEvents.clear();
    store.SaveStore();
    EXPECT_TRUE(gEvents.empty());

    store.SetCurrentName("b");
    store.GetCurrentLevel();
    store.SaveStore();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"save a", "save b"}));
}

TEST_F(LevelStoreTest, RegisteredClearStoreSavesThenDeletesEveryLevel)
{
    const size_t before = mController->mStoreClearers.size();
    {
        TestStore store;
        ASSERT_EQ(mController->mStoreClearers.size(), before + 1);
        store.SetCurrentName("b");
        store.GetCurrentLevel();
        store.GetLevel("a");
        gEvents.clear();

        mController->mStoreClearers.back()();
        EXPECT_EQ(gEvents, (std::vector<std::string>{"save a", "save b", "delete a", "delete b"}));
        EXPECT_TRUE(store.mStore.empty());
        // The controller keeps no pointer to a deleted level.
        EXPECT_EQ(store.mCachedLevel, nullptr);
        EXPECT_EQ(mController->mCurrentLevel, nullptr);

        // The name stays: asking again makes the level anew.
        EXPECT_EQ(store.GetCurrentLevel()->mName, "b");
    }
    // A store that went away took its callback with it and deleted its levels unsaved.
    EXPECT_EQ(mController->mStoreClearers.size(), before);
    EXPECT_EQ(gEvents.back(), "delete b");
    EXPECT_EQ(mController->mCurrentLevel, nullptr);
}

TEST_F(LevelStoreTest, TheControllerOwnsOnePlayerInfoWithADiaryPerCluster)
{
    PlayerInfo* info = mController->GetPlayerInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(mController->mPlayerInfoBase, info);
    info->mDiary.clear();
    EXPECT_EQ(info->FindDiaryEntry("boat"), nullptr);
    DiaryEntry& boat = info->GetDiaryEntry("boat");
    boat.mRecords.push_back({"12", 3});
    boat.mNewRecord = true;
    EXPECT_EQ(info->FindDiaryEntry("boat"), &boat);
    EXPECT_EQ(&info->GetDiaryEntry("boat"), &boat);
    EXPECT_TRUE(boat.HasRecord("12"));
    EXPECT_FALSE(boat.HasRecord("7"));
    EXPECT_EQ(boat.mPage, 0u);
    info->mDiary.clear();
}
