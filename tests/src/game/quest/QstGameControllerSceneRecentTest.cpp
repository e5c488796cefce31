// The current scene and the recent list: LastScene written on every entry, only the current
// scene and the one before it keep their images prepared.
#include "QstGameControllerSceneProfileFixture.h"

using namespace Pavo;
using namespace QuestTest;

TEST_F(ProfileFixture, RecentListUnpreparesTheOldestOfThree)
{
    WriteRooms({"qs2a", "qs2b", "qs2c"});
    for (const char* name : {"qs2a", "qs2b", "qs2c"})
        mStore->GetScene(name)->Prepare();
    struct Step
    {
        const char* enter;
        std::vector<std::string> recent;
        std::vector<bool> prepared; // a, b, c afterwards
    };
    const Step steps[] = {
        {"qs2a", {"qs2a"}, {true, true, true}},
        {"qs2b", {"qs2a", "qs2b"}, {true, true, true}},
        {"qs2c", {"qs2b", "qs2c"}, {false, true, true}},
        // Back to the second: it moves to the end, nothing is released.
        {"qs2b", {"qs2c", "qs2b"}, {false, true, true}},
        // The same again changes nothing.
        {"qs2b", {"qs2c", "qs2b"}, {false, true, true}},
        {"qs2a", {"qs2b", "qs2a"}, {true, true, false}},
    };
    for (const Step& step : steps) {
        if (std::string(step.enter) == "qs2a" && &step != &steps[0])
            mStore->GetScene("qs2a")->Prepare(); // the board prepares the scene it shows
        mStore->SetCurrentLevel(step.enter);
        EXPECT_EQ(mStore->mCurrentName, step.enter);
        EXPECT_EQ(Value("Main", "LastScene"), std::string("scene:") + step.enter);
        EXPECT_EQ(mStore->mRecentScenes, step.recent) << "after entering " << step.enter;
        const std::vector<bool> prepared = {mStore->GetScene("qs2a")->mPrepared, mStore->GetScene("qs2b")->mPrepared,
                                            mStore->GetScene("qs2c")->mPrepared};
        EXPECT_EQ(prepared, step.prepared) << "after entering " << step.enter;
    }
    EXPECT_EQ(mStore->GetCurrentScene(), mStore->GetScene("qs2a"));
}

TEST_F(ProfileFixture, TheOldestSceneIsMadeWhenItWasNotLoaded)
{
    WriteRooms({"qs2a", "qs2b", "qs2c"});
    mStore->SetCurrentLevel("qs2a");
    mStore->SetCurrentLevel("qs2b");
    EXPECT_TRUE(mStore->mStore.empty()) << "naming a scene current loads nothing";
    mStore->SetCurrentLevel("qs2c");
    ASSERT_NE(mStore->FindLevel("qs2a"), nullptr);
    EXPECT_FALSE(mStore->FindLevel("qs2a")->mPrepared);
}
