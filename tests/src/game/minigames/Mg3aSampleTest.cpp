// The sample content's gorelka and chain: they load as playable games from the generated workshop,
// and each is won through the player's hand at the points the whole-program demos use
// (tests/e2e/data/gorelka.demo, chain.demo) into its cabinet's solved state.
#include "Mg3aRoom.h"

#include "src/game/minigames/QstFieldChain.h"
#include "src/game/minigames/QstFieldGorelka.h"

using namespace Pavo;
using namespace MinigameTest;

namespace {

class Mg3aSampleTest : public Mg3aRoom
{
protected:
    void SetUp() override
    {
        Mg3aRoom::SetUp();
        ASSERT_NE(LoadSampleScene(), nullptr);
        EXPECT_TRUE(Boxes().empty()) << Trace();
    }
};

// The demos' points on screen: the flask's glass, the lamp's jar, the burner.
const Point kFlask(302, 249);
const Point kLamp(302, 461);
const Point kBurner(640, 300);

} // namespace

TEST_F(Mg3aSampleTest, TheBurnerIsWonWithTheDemosDrags)
{
    auto* gorelka = Field<QstFieldGorelka>("gorelka");
    ASSERT_NE(gorelka, nullptr);
    ASSERT_TRUE(gorelka->mPlayable);
    EXPECT_EQ(gorelka->mParts.size(), 2u);
    EXPECT_EQ(gorelka->mStages.size(), 3u);
    EXPECT_NE(gorelka->mParts[1]->mHit, nullptr);
    ASSERT_EQ(Open<QstFieldGorelka>("gorelka"), gorelka);
    CloseTutorial();
    NewSounds();
    DragFromTo(kLamp, kBurner);
    ASSERT_TRUE(StepUntil([&] { return !gorelka->mParts[1]->mFlying; }));
    DragFromTo(kFlask, kBurner);
    ASSERT_TRUE(StepUntil([&] { return gorelka->mStageFade == 1.0f; }));
    DragFromTo(kLamp, kBurner);
    ASSERT_TRUE(StepUntil([&] { return ItemState("open_gorelka") == "solved"; }));
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_item", "wrong_item", "take_item", "right_item", "take_item",
                                                     "right_item", "won_gorelka"}));
}

TEST_F(Mg3aSampleTest, TheChainIsCarriedAlongTwoHooksAndLetGo)
{
    auto* chain = Field<QstFieldChain>("chain");
    ASSERT_NE(chain, nullptr);
    ASSERT_TRUE(chain->mPlayable);
    ASSERT_EQ(chain->mTargets.size(), 3u);
    ASSERT_EQ(Open<QstFieldChain>("chain"), chain);
    EXPECT_EQ(Tutorial(), nullptr);
    NewSounds();
    // The middle of each layer (its size as the workshop's layer set gives it), as the demo
    // compiler clicks it.
    struct Clicked
    {
        const char* mLayer;
        int32_t mWidth, mHeight;
    };
    for (const Clicked& c : {Clicked{"chain/coil", 160, 110}, Clicked{"chain/hook_1", 56, 84}, Clicked{"chain/hook_2", 56, 84}}) {
        const PsdLayerRecord* record = mScene->mLayerSet.FindLayer(c.mLayer);
        ASSERT_NE(record, nullptr) << c.mLayer;
        Click(static_cast<int32_t>(record->mX) + c.mWidth / 2, static_cast<int32_t>(record->mY) + c.mHeight / 2);
    }
    EXPECT_TRUE(chain->mActive);
    EXPECT_EQ(chain->mCurrentTarget, 2);
    Steps(5);
    Click(700, 440);
    EXPECT_EQ(ItemState("open_chain"), "solved");
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_item", "chain_hook", "chain_hook", "won_chain"}));
}
