// A profile's game reads back every saved scene and pool, whatever the game ini's clusters say: a
// scene outside [Clusters] keeps what the player did there (its items' states, the pool "" its
// items go to) across a restart, and a game ini without [Clusters] is reported, naming the file,
// and wipes nothing.
#include "GameFlowTestSupport.h"

#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolData.h"

using namespace Pavo;
using GameFlowTest::FlowFixture;
using GameFlowTest::SceneXml;
using GameFlowTest::UseGameIni;

namespace {

class SavedScenes : public FlowFixture
{
protected:
    void SetUp() override
    {
        FlowFixture::SetUp();
        // A click on the hub puts it into the pool of its scene's cluster.
        for (const char* name : {"hold", "yard"})
            WriteScene(name, SceneXml(R"(<ToPool new_state="t" no_fly="1"/>)"));
    }
    static QstGameControllerScene* Store() { return QstGameControllerScene::Instance(); }
    static std::string HubState(const std::string& scene)
    {
        QstScene* found = Store()->FindLevel(scene);
        QstItem* hub = found ? found->FindItem("hub") : nullptr;
        return hub && hub->mCurrentState ? hub->mCurrentState->mName : "-";
    }
    static void ClickHub(const std::string& scene)
    {
        QstScene* s = Store()->GetScene(scene);
        ASSERT_NE(s->DoCreateAction(s->FindItem("hub"), "hub.s_OnClick", true, true), nullptr);
    }
    // "scene:item/state" of the pool's items, in place order.
    static std::vector<std::string> PoolItems(const std::string& name)
    {
        std::vector<std::string> items;
        for (const QstPoolPlace& place : Store()->GetPool(name)->mPlaces)
            if (place.mItem && place.mItem->IsComplete())
                items.push_back(place.mItem->mItem->mFullName + "/" + place.mItem->mStateDraw->mState->mName);
        return items;
    }
    // The close of one run (the stores saved into the profile file) and the start of the next,
    // which loads the profile's game from that file.
    static void Restart()
    {
        Store()->ClearStore();
        ReloadProfile();
        Scenario::Instance()->NewGame();
    }
};

} // namespace

TEST_F(SavedScenes, WhatWasPickedUpInASceneOutsideTheClustersComesBackAfterARestart)
{
    UseGameIni("[Game]\nStartScene=hold\n[Clusters]\nhome=hold\n");
    // Saved by an earlier version of the content, whose scene is gone now.
    Set("Scenes", "attic", "<Scene>\n    <Item state=\"t\" name=\"hub\" />\n</Scene>\n");
    ReloadProfile();
    Scenario::Instance()->NewGame();
    ASSERT_EQ(Store()->GetScene("yard")->GetCluster(), "");
    ClickHub("yard");
    ClickHub("hold");
    EXPECT_EQ(PoolItems(""), (std::vector<std::string>{"yard:hub/t"}));
    EXPECT_EQ(PoolItems("home"), (std::vector<std::string>{"hold:hub/t"}));

    mLog.clear();
    Restart();
    EXPECT_EQ(HubState("yard"), "t") << "the scene outside the clusters read its saved state";
    EXPECT_EQ(HubState("hold"), "t");
    EXPECT_EQ(PoolItems(""), (std::vector<std::string>{"yard:hub/t"}));
    EXPECT_EQ(PoolItems("home"), (std::vector<std::string>{"hold:hub/t"}));
    // The saved forms are those of every other pool; the list of pool names cannot hold "".
    EXPECT_EQ(Value("Main", "Pools"), "home");
    EXPECT_EQ(Value("Pools", ""), "<Pool>\n    <PoolPlace item=\"yard:hub\" item_state=\"t\" />\n</Pool>\n");
    // The scene that is gone is not made; its entry stays for the day it comes back.
    EXPECT_EQ(Store()->FindLevel("attic"), nullptr);
    EXPECT_EQ(LogCount("\"attic\""), 1) << mLog;
    Restart();
    EXPECT_EQ(Value("Scenes", "attic"), "<Scene>\n    <Item state=\"t\" name=\"hub\" />\n</Scene>\n");
    EXPECT_EQ(HubState("yard"), "t");
}

TEST_F(SavedScenes, AGameIniWithoutClustersIsReportedAndWipesNothing)
{
    UseGameIni("[Game]\nStartScene=hold\n[Clusters]\nhome=hold,yard\n");
    ReloadProfile();
    Scenario::Instance()->NewGame();
    ClickHub("hold");
    ClickHub("yard");
    Store()->ClearStore();
    ReloadProfile();
    const std::string hold = Value("Scenes", "hold");
    const std::string yard = Value("Scenes", "yard");
    const std::string pool = Value("Pools", "home");
    ASSERT_NE(hold, "");
    ASSERT_NE(pool, "");

    UseGameIni("[Game]\nStartScene=hold\n");
    mLog.clear();
    Scenario::Instance()->NewGame();
    EXPECT_EQ(LogCount("\"flow-game.ini\" has no section [Clusters]"), 1) << mLog;
    // The saved scenes read their states all the same; the pool is read and kept.
    EXPECT_EQ(HubState("hold"), "t");
    EXPECT_EQ(HubState("yard"), "t");
    EXPECT_EQ(PoolItems("home"), (std::vector<std::string>{"hold:hub/t", "yard:hub/t"}));
    Store()->ClearStore();
    ReloadProfile();
    EXPECT_EQ(Value("Scenes", "hold"), hold);
    EXPECT_EQ(Value("Scenes", "yard"), yard);
    EXPECT_EQ(Value("Pools", "home"), pool);
}
