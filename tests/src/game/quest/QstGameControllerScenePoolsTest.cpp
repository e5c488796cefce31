// The pools in the profile: [Main] Pools naming every pool, [Pools] entries written only when they
// hold or held something, places closed up on loading, a store cleared while its pools hold items
// of two scenes that know their pool, one pool per name whatever its case, and a list that stays in
// step with the entries.
#include "QstGameControllerSceneProfileFixture.h"

#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/actions/QstActor.h"

#include <fstream>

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

// A step taken on another board (a won hidden-object level) changes the scene it returns to: its
// save point holds that scene, though no quest scene is current.
TEST_F(ProfileFixture, SaveStoreWritesPoolsAndScenesWhateverLevelIsCurrent)
{
    WriteRooms({"qs2a"});
    QstScene* scene = mStore->GetScene("qs2a");
    scene->FindItem("key")->SetState("taken", true);
    Put(mStore->GetPool("attic"), scene->FindItem("latch"), "broken");

    mStore->SaveStore();
    EXPECT_NE(Value("Scenes", "qs2a").find(R"(<Item state="taken" name="key")"), std::string::npos)
        << Value("Scenes", "qs2a");
    EXPECT_TRUE(Has("Pools", "attic"));
    EXPECT_EQ(Value("Main", "Pools"), "attic");

    mStore->SetCurrentLevel("qs2a");
    ASSERT_EQ(mStore->GetCurrentScene(), scene);
    scene->FindItem("key")->SetState(scene->FindItem("key")->mStartStateName, true);
    mStore->SaveStore();
    EXPECT_EQ(Value("Scenes", "qs2a").find("name=\"key\""), std::string::npos) << Value("Scenes", "qs2a");
}

namespace QuestTest {
// Defined beside the action tests: the game ini replaced by the file (nothing for "").
void ReplaceGameIni(const std::string& path);
} // namespace QuestTest

namespace {

// The pool of qs2a's cluster as its scene asks for it (the actor's first use), with the game ini
// naming the cluster "attic".
class ClusterPoolFixture : public ProfileFixture
{
protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        const std::string ini = ScratchDir() + "/res/qs2_clusters.ini";
        std::ofstream(ini, std::ios::binary) << "[Clusters]\r\nattic=qs2a\r\n";
        ReplaceGameIni(ini);
        WriteRooms({"qs2a"});
    }
    void TearDown() override
    {
        ProfileFixture::TearDown();
        ReplaceGameIni("");
    }
    QstPoolData* ScenePool() { return mStore->GetScene("qs2a")->mActor->GetPool(); }
    static std::vector<std::string> PoolKeys()
    {
        std::vector<std::string> keys;
        Profiles::Instance()->GetKeyNames("Pools", keys);
        return keys;
    }
};

const char* const kKeyPool = "<Pool>\n    <PoolPlace item=\"qs2a:key\" item_state=\"taken\" />\n</Pool>\n";

} // namespace

// A [Pools] entry that [Main] Pools leaves out (emptied, misspelt, cut short by a hand edit or a
// writer fault, with a good checksum) still holds what the player picked up: it is loaded, logged
// once, and the next save writes it and a list naming it. A name listed, or kept, in another case
// is the same pool the scene asks for: one pool, saved under one name.
TEST_F(ClusterPoolFixture, APoolTheListLeavesOutIsLoadedLoggedAndListedAgain)
{
    struct Case
    {
        const char* name;
        std::string list;
        // The spelling of the [Pools] key.
        const char* key;
        bool logged;
    };
    const Case cases[] = {
        {"Listed", "attic", "attic", false},
        {"Empty", "", "attic", true},
        {"Misspelt", "atic", "attic", true},
        {"FollowedByAMegabyte", "attic" + std::string(1 << 20, 'x'), "attic", true},
        {"OtherCase", "ATTIC", "attic", false},
        {"MixedCase", "Attic", "attic", false},
        {"KeyInOtherCase", "ATTIC", "ATTIC", false},
        {"KeyInOtherCaseUnlisted", "", "Attic", true},
        {"ListedTwiceInTwoCases", "Attic,attic", "attic", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Profiles::Instance()->RemoveSection("Pools");
        Set("Pools", c.key, kKeyPool);
        Set("Main", "Pools", c.list);
        ReloadProfile();
        mLog.clear();

        mStore->LoadPools();
        EXPECT_EQ(Places(ScenePool()), std::vector<std::string>{"qs2a:key"});
        EXPECT_EQ(mStore->mPools.size(), 1u) << "the scene's pool is the one loaded";
        EXPECT_EQ(LogCount(std::string("Saved pool \"") + c.key +
                           "\" is not named in [Main] \"Pools\"; it is loaded all the same (\"profile0.prf [Pools] " +
                           c.key + "\")"),
                  c.logged ? 1 : 0)
            << mLog;

        // The session's end: one entry, a list naming it as the entry does, and what it saves reads
        // back whole at the next start.
        mStore->ClearStore();
        ReloadProfile();
        EXPECT_EQ(PoolKeys(), std::vector<std::string>{c.key});
        EXPECT_EQ(Value("Pools", c.key), kKeyPool);
        EXPECT_EQ(Value("Main", "Pools"), c.key);
        mStore->LoadPools();
        EXPECT_EQ(Places(ScenePool()), std::vector<std::string>{"qs2a:key"});
        mStore->ClearStore();
    }
}

// The game empties a pool (everything it held used up) and keeps its entry, emptied: the list goes on
// naming it, so later starts of that profile, which never ask for the pool, find list and entries in
// step and log nothing. An emptied entry an earlier save left unlisted is listed again, quietly.
TEST_F(ClusterPoolFixture, AnEmptiedPoolStaysListedBesideItsEntryAndLogsNothing)
{
    Put(ScenePool(), mStore->FindItemByFullName("qs2a:key"), "taken");
    mStore->ClearStore();
    ReloadProfile();
    mStore->LoadPools();
    ScenePool()->RemoveItem(mStore->FindItemByFullName("qs2a:key"));
    mStore->ClearStore();
    // As an earlier save left an emptied pool of another cluster.
    Set("Pools", "boat", "");
    ReloadProfile();
    ASSERT_EQ(Value("Pools", "attic"), "");
    ASSERT_EQ(Value("Main", "Pools"), "attic");

    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        mLog.clear();
        mStore->LoadPools();
        EXPECT_EQ(LogCount("is not named in [Main]"), 0) << mLog;
        mStore->ClearStore();
        ReloadProfile();
        EXPECT_EQ(Value("Main", "Pools"), "attic,boat");
        EXPECT_EQ(PoolKeys(), (std::vector<std::string>{"attic", "boat"}));
        EXPECT_EQ(Value("Pools", "attic"), "");
        EXPECT_EQ(Value("Pools", "boat"), "");
    }
}
