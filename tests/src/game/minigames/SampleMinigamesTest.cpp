// The sample content's minigame scene: the safe, the buro and the door lock load as playable games
// from the generated layer set, every layer they ask for is there and opaque where a player (and the
// demos) click, and each is won through the player's hand into its cabinet's solved state.
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldBuro.h"
#include "src/game/minigames/QstFieldDoorLock.h"
#include "src/game/minigames/QstFieldSeif.h"
#include "framework/widgets/StepTowards.h"

using namespace Pavo;
using namespace MinigameTest;

namespace {

using SampleMinigamesTest = MinigameHarness;

bool OpaqueAtCentre(const MinigameLayer* layer)
{
    auto* image = dynamic_cast<MemoryImage*>(layer->mImage);
    return image && (image->GetPixelAt(layer->Width() / 2, layer->Height() / 2) >> 24) == 0xff;
}

} // namespace

TEST_F(SampleMinigamesTest, TheGamesLoadWithEveryLayerOpaqueWhereClicked)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    EXPECT_TRUE(Boxes().empty()) << Trace();
    for (const char* type : {"safe", "buro", "door_lock"}) {
        SCOPED_TRACE(type);
        QstFieldMinigame* game = Field(type);
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(game->mPlayable);
        EXPECT_EQ(game->mTypeName, type);
        EXPECT_EQ(game->mOnWinGroupName, std::string(type) + "_OnWin");
        for (const MinigameLayer& layer : game->mLayerRecords)
            EXPECT_NE(layer.mImage, nullptr) << layer.mLayerName;
    }
    auto* safe = Field<QstFieldSeif>("safe");
    EXPECT_EQ(safe->mCombination.size(), 4u);
    EXPECT_TRUE(OpaqueAtCentre(safe->mDial));
    for (const QstFieldSeif::Button& button : safe->mDigitButtons)
        EXPECT_TRUE(OpaqueAtCentre(button.mLayer)) << button.mLayer->mLayerName;
    // The lamps lie round the dial: each digit's angle is d * 36 degrees clockwise.
    for (int d = 0; d < 10; ++d) {
        float expected = -d * PI_F / 5;
        if (expected <= -PI_F)
            expected += 2 * PI_F;
        EXPECT_NEAR(safe->ButtonAngle(d), expected, 0.01f) << d;
    }
    auto* buro = Field<QstFieldBuro>("buro");
    for (const QstFieldBuro::Button& button : buro->mBuroButtons) {
        EXPECT_TRUE(OpaqueAtCentre(button.mLit)) << button.mLit->mLayerName;
        EXPECT_TRUE(OpaqueAtCentre(button.mPut)) << button.mPut->mLayerName;
    }
    auto* lock = Field<QstFieldDoorLock>("door_lock");
    EXPECT_TRUE(OpaqueAtCentre(lock->mRound));
}

TEST_F(SampleMinigamesTest, EachGameIsWonIntoItsCabinetsSolvedState)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    auto* safe = Open<QstFieldSeif>("safe");
    ASSERT_NE(safe, nullptr);
    CloseTutorial();
    for (char c : safe->mCombination)
        ClickLayer(safe->mDigitButtons[c - '0'].mLayer);
    ASSERT_TRUE(StepUntil([&] { return ItemState("open_safe") == "solved"; }));
    ASSERT_TRUE(StepUntil([&] { return mScene->mFieldStack.size() == 1; })) << "the win closes the close-up";

    auto* buro = Open<QstFieldBuro>("buro");
    CloseTutorial();
    for (int number : {4, 2, 1, 3})
        ClickLayer(buro->mBuroButtons[number - 1].mLit);
    ASSERT_TRUE(StepUntil([&] { return ItemState("open_buro") == "solved"; }));
    ASSERT_TRUE(StepUntil([&] { return mScene->mFieldStack.size() == 1; }));

    auto* lock = Open<QstFieldDoorLock>("door_lock");
    CloseTutorial();
    for (int turn = 0; turn < 4; ++turn) {
        ClickLayer(lock->mRound);
        ASSERT_TRUE(StepUntil([&] { return !lock->mTurning; }));
    }
    ASSERT_TRUE(StepUntil([&] { return ItemState("open_door_lock") == "solved"; }));
    std::vector<std::string> sounds = Sounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "turn_right"), 4);
}
