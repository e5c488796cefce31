// A close-up that is closing still holds the room beneath: a click that comes while it fades out
// (the player's click after a win, or the click that closed it, repeated) reaches neither the
// cabinets of the sample workshop nor the fading game.
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/minigames/QstFieldSpyGlass.h"
#include "src/game/quest/QstItem.h"

#include <algorithm>

using namespace Pavo;
using namespace MinigameTest;

namespace {

using CloseUpClosingTest = MinigameHarness;

bool OnStack(QstScene* scene, const std::string& field)
{
    return std::any_of(scene->mFieldStack.begin(), scene->mFieldStack.end(),
                       [&](QstField* each) { return each->mName == field; });
}

} // namespace

TEST_F(CloseUpClosingTest, ClicksWhileAGameClosesNeverOpenTheCabinetBeneath)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    // The mummy's cabinet, open, lies beside the spy glass's close-up.
    mScene->FindItem("open_mummy")->SetState("normal", true);
    const Point cabinet(812 + 60, 470 + 60);
    auto* glass = Open<QstFieldSpyGlass>("spy_glass");
    ASSERT_NE(glass, nullptr);
    ASSERT_FALSE(glass->GetBounds().ContainsXY(cabinet.mX, cabinet.mY));
    Steps(20);

    // The first click lands on the backdrop beside the close-up and closes it; the player goes on
    // clicking at the same spot, once every update, until the close-up has gone.
    int clicks = 0;
    Click(cabinet.mX, cabinet.mY);
    ASSERT_EQ(glass->mOpenTarget, 0.0f);
    while (OnStack(mScene, "spy_glass")) {
        ASSERT_FALSE(OnStack(mScene, "mummy")) << "after " << clicks << " clicks during the closing";
        Click(cabinet.mX, cabinet.mY);
        ++clicks;
        Step();
        ASSERT_LT(clicks, 1000);
    }
    EXPECT_GT(clicks, 10);
    EXPECT_FALSE(OnStack(mScene, "mummy"));

    // Once the close-up has gone, a click opens the cabinet as always.
    Steps(2);
    Click(cabinet.mX, cabinet.mY);
    ASSERT_TRUE(StepUntil([&] { return OnStack(mScene, "mummy"); }));
}

// A game that wins closes itself; clicks on it while it fades reach neither the game nor the room.
TEST_F(CloseUpClosingTest, AGameThatWinsTakesNoClicksWhileItFades)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    mScene->FindItem("open_mummy")->SetState("normal", true);
    const Point cabinet(812 + 60, 470 + 60);
    auto* glass = Open<QstFieldSpyGlass>("spy_glass");
    ASSERT_NE(glass, nullptr);
    Move(500, 350);
    ASSERT_TRUE(StepUntil([&] { return glass->mOpenTarget == 0.0f; })) << "the spy glass wins by its time";
    // The win opens the music box's cabinet, which lies under the close-up's middle.
    ASSERT_TRUE(StepUntil([&] { return ItemState("open_musicbox") == "normal"; }));
    const Point next(452 + 60, 470 + 60);
    int clicks = 0;
    while (OnStack(mScene, "spy_glass")) {
        Click(cabinet.mX, cabinet.mY);
        Click(next.mX, next.mY);
        ++clicks;
        Step();
        ASSERT_FALSE(OnStack(mScene, "mummy")) << "after " << clicks << " clicks during the closing";
        ASSERT_FALSE(OnStack(mScene, "musicbox")) << "after " << clicks << " clicks during the closing";
        ASSERT_LT(clicks, 1000);
    }
    EXPECT_GT(clicks, 10);
}

// The close-up itself is done once it closes: a knob of the sliding tiles clicked while the
// close-up fades turns nothing.
TEST_F(CloseUpClosingTest, AClosingGameTakesNoClicks)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    QstItem* key = mScene->FindItem("lock15_key");
    ASSERT_NE(key, nullptr);
    auto* lock = Open<QstFieldLock15>("lock15");
    ASSERT_NE(lock, nullptr);
    CloseTutorial();
    for (const QstFieldLock15::Knob& knob : lock->mKnobs) {
        const Point at = Centre(knob.mRound);
        std::string target;
        std::string state;
        lock->UseItemAt(at.mX - lock->mX, at.mY - lock->mY, key->mFullName, "pool", target, state);
    }
    ASSERT_TRUE(lock->AllKeysIn());
    ASSERT_TRUE(StepUntil([&] { return !lock->mAnimating; }));
    auto homes = [&] {
        std::vector<int32_t> list;
        for (const QstFieldLock15::Tile& tile : lock->mTiles)
            list.push_back(tile.mHome);
        return list;
    };
    const std::vector<int32_t> before = homes();
    const Point knob = Centre(lock->mKnobs[0].mRound);

    Click(5, 5);
    ASSERT_EQ(lock->mOpenTarget, 0.0f) << "a click beside the close-up closes it";
    int clicks = 0;
    while (OnStack(mScene, "lock15")) {
        Click(knob.mX, knob.mY);
        ++clicks;
        ASSERT_FALSE(lock->mAnimating) << "a knob turned after " << clicks << " clicks during the closing";
        Step();
        ASSERT_LT(clicks, 1000);
    }
    EXPECT_GT(clicks, 10);
    EXPECT_EQ(homes(), before);
}
