// The pools in the profile: [Main] Pools naming every pool, [Pools] entries written only when they
// hold or held something, places closed up on loading, and a store cleared while its pools hold
// items of two scenes that know their pool.
#include "QstGameControllerSceneProfileFixture.h"

#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/actions/QstActor.h"

#include "framework/base/StrUtil.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

void Put(QstPoolData* pool, QstItem* item, const std::string& state)
{
    pool->PutItem(item, state, "", nullptr, true, nullptr, nullptr);
}

// Full names of the items in place order; "-" for an empty place.
std::vector<std::string> Places(QstPoolData* pool)
{
    std::vector<std::string> names;
    for (const QstPoolPlace& place : pool->mPlaces)
        names.push_back(place.mItem && place.mItem->mItem ? place.mItem->mItem->mFullName : "-");
    while (!names.empty() && names.back() == "-")
        names.pop_back();
    return names;
}

} // namespace

TEST_F(ProfileFixture, AnEmptiedPoolClearsItsEntryAndANeverUsedOneWritesNone)
{
    WriteRooms({"qs2a"});
    QstPoolData* attic = mStore->GetPool("attic");
    EXPECT_EQ(mStore->GetPool("attic"), attic);
    mStore->GetPool("boat");
    QstItem* key = mStore->FindItemByFullName("qs2a:key");
    Put(attic, key, "taken");
    mStore->SavePools();
    EXPECT_EQ(Value("Main", "Pools"), "attic,boat");
    EXPECT_NE(Value("Pools", "attic"), "");
    EXPECT_FALSE(Has("Pools", "boat"));

    attic->RemoveItem(key);
    mStore->SavePools();
    ReloadProfile();
    EXPECT_EQ(Value("Main", "Pools"), "attic,boat");
    ASSERT_TRUE(Has("Pools", "attic"));
    EXPECT_EQ(Value("Pools", "attic"), "");
    EXPECT_FALSE(Has("Pools", "boat"));
}

TEST_F(ProfileFixture, SavedPlacesCloseUpOnLoading)
{
    WriteRooms({"qs2a", "qs2b"});
    QstPoolData* pool = mStore->GetPool("attic");
    const char* names[] = {"qs2a:key", "qs2a:door", "qs2a:latch", "qs2a:coin", "qs2b:key", "qs2b:door"};
    const char* states[] = {"taken", "open", "broken", "gone", "taken", "open"};
    for (int i = 0; i < 6; ++i)
        Put(pool, mStore->FindItemByFullName(names[i]), states[i]);
    // Places 1, 3 and 6 keep their items.
    for (const char* gone : {"qs2a:door", "qs2a:coin", "qs2b:key"})
        pool->RemoveItem(mStore->FindItemByFullName(gone));
    EXPECT_EQ(Places(pool), (std::vector<std::string>{"qs2a:key", "-", "qs2a:latch", "-", "-", "qs2b:door"}));

    mStore->ClearStore();
    ReloadProfile();
    mStore->LoadPools();
    QstPoolData* loaded = mStore->GetPool("attic");
    ASSERT_EQ(Places(loaded), (std::vector<std::string>{"qs2a:key", "qs2a:latch", "qs2b:door"}));
    EXPECT_EQ(loaded->mPlaces[1].mItem->mStateDraw->mState->mName, "broken");
    EXPECT_TRUE(loaded->mPlaces[2].mItem->mShown);
}

TEST_F(ProfileFixture, ClearingTheStoreDeletesPoolsHoldingItemsOfTwoScenesSafely)
{
    WriteRooms({"qs2a", "qs2b"});
    QstPoolData* pool = mStore->GetPool("attic");
    for (const char* scene : {"qs2a", "qs2b"}) {
        QstScene* s = mStore->GetScene(scene);
        s->mPool = pool;
        s->mActor->mPool = pool;
        Put(pool, s->FindItem("key"), "taken");
        Put(pool, s->FindItem("latch"), "broken");
    }
    mStore->SetCurrentLevel("qs2a");
    mStore->SetCurrentLevel("qs2b");
    ASSERT_EQ(mStore->mRecentScenes.size(), 2u);

    mStore->ClearStore(); // ASan reports any touch of a deleted scene, item or pool
    EXPECT_TRUE(mStore->mStore.empty());
    EXPECT_TRUE(mStore->mPools.empty());
    EXPECT_TRUE(mStore->mRecentScenes.empty()) << "a later SetCurrentLevel must not load a scene to release it";
    const std::string saved = Value("Pools", "attic");
    int places = 0;
    for (size_t at = saved.find("<PoolPlace"); at != std::string::npos; at = saved.find("<PoolPlace", at + 1))
        ++places;
    EXPECT_EQ(places, 4) << "the pools were saved before anything was deleted";

    // The next scene entered starts a new recent list; nothing else is made.
    mStore->SetCurrentLevel("qs2a");
    EXPECT_TRUE(mStore->mStore.empty());
    EXPECT_EQ(mStore->mRecentScenes, (std::vector<std::string>{"qs2a"}));
}

TEST_F(ProfileFixture, SaveStoreWritesPoolsAlwaysAndScenesOnlyWhileOneIsCurrent)
{
    WriteRooms({"qs2a"});
    QstScene* scene = mStore->GetScene("qs2a");
    scene->FindItem("key")->SetState("taken", true);
    Put(mStore->GetPool("attic"), scene->FindItem("latch"), "broken");

    mStore->SaveStore();
    EXPECT_FALSE(Has("Scenes", "qs2a")) << "no scene is current";
    EXPECT_TRUE(Has("Pools", "attic"));
    EXPECT_EQ(Value("Main", "Pools"), "attic");

    mStore->SetCurrentLevel("qs2a");
    ASSERT_EQ(mStore->GetCurrentScene(), scene);
    mStore->SaveStore();
    EXPECT_TRUE(Has("Scenes", "qs2a"));
}

// A [Pools] entry that [Main] Pools leaves out (emptied, misspelt, cut short by a hand edit or a
// writer fault, with a good checksum) still holds what the player picked up: it is loaded, logged
// once, and the next save writes it and a list naming it. A name listed in another case is the
// same entry, loaded once.
TEST_F(ProfileFixture, APoolTheListLeavesOutIsLoadedLoggedAndListedAgain)
{
    struct Case
    {
        const char* name;
        std::string list;
        bool logged;
    };
    const Case cases[] = {
        {"Listed", "attic", false},    {"Empty", "", true},
        {"Misspelt", "atic", true},    {"FollowedByAMegabyte", "attic" + std::string(1 << 20, 'x'), true},
        {"OtherCase", "ATTIC", false},
    };
    WriteRooms({"qs2a"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Set("Pools", "attic", "");
        Put(mStore->GetPool("attic"), mStore->FindItemByFullName("qs2a:key"), "taken");
        mStore->ClearStore();
        Set("Main", "Pools", c.list);
        ReloadProfile();
        mLog.clear();

        mStore->LoadPools();
        ASSERT_EQ(mStore->mPools.size(), 1u);
        QstPoolData* pool = mStore->mPools.begin()->second;
        EXPECT_EQ(Places(pool), std::vector<std::string>{"qs2a:key"});
        EXPECT_EQ(LogCount("Saved pool \"attic\" is not named in [Main] \"Pools\"; it is loaded all the same "
                           "(\"profile0.prf [Pools] attic\")"),
                  c.logged ? 1 : 0)
            << mLog;

        // The session's end: what it saves reads back whole.
        mStore->ClearStore();
        ReloadProfile();
        EXPECT_NE(Value("Pools", "attic").find("item=\"qs2a:key\""), std::string::npos)
            << Value("Pools", "attic");
        EXPECT_EQ(LowerCaseString(Value("Main", "Pools")), "attic");
        mStore->LoadPools();
        ASSERT_EQ(mStore->mPools.size(), 1u);
        EXPECT_EQ(Places(mStore->mPools.begin()->second), std::vector<std::string>{"qs2a:key"});
        mStore->ClearStore();
    }
}
