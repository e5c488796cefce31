// The sample workshop's sliding tiles as a player meets them: the four knobs the tutorial speaks of
// show before any key is in, and the key, used from the hand on each knob in turn, is used up
// with the fourth.
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolItemDrag.h"

#include <cstdlib>

using namespace Pavo;
using namespace MinigameTest;

namespace {

using SampleLock15Test = MinigameHarness;

uint32_t ScreenPixel(MemoryImage& screen, const Point& at)
{
    return screen.GetPixelAt(at.mX, at.mY);
}

int32_t ChannelDistance(uint32_t a, uint32_t b)
{
    int32_t sum = 0;
    for (int shift : {0, 8, 16})
        sum += std::abs(static_cast<int32_t>((a >> shift) & 0xff) - static_cast<int32_t>((b >> shift) & 0xff));
    return sum;
}

} // namespace

// Before a key is in, the cover lies over the tiles; each knob shows on it where it is.
TEST_F(SampleLock15Test, TheFourKnobsShowBeforeAnyKeyIsIn)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    auto* lock = Open<QstFieldLock15>("lock15");
    ASSERT_NE(lock, nullptr);
    CloseTutorial();
    ASSERT_FALSE(lock->mKnobs[0].mKeyIn);
    ASSERT_EQ(lock->mReadyAlpha, 1.0f);
    auto* cover = dynamic_cast<MemoryImage*>(lock->mBackReady->mImage);
    ASSERT_NE(cover, nullptr);
    MemoryImage screen;
    DrawField(lock, screen);
    for (const QstFieldLock15::Knob& knob : lock->mKnobs) {
        SCOPED_TRACE(knob.mRound->mLayerName);
        const Point centre = Centre(knob.mRound);
        const uint32_t coverPixel = cover->GetPixelAt(centre.mX - static_cast<int32_t>(lock->mBackReady->mX),
                                                      centre.mY - static_cast<int32_t>(lock->mBackReady->mY));
        EXPECT_GT(ChannelDistance(ScreenPixel(screen, centre), coverPixel), 60) << "only the cover shows there";
    }
}

// The key taken from the pool goes into each knob in turn; it is kept in hand while an empty knob is
// left, and the fourth uses it up: the pool no longer holds it.
TEST_F(SampleLock15Test, TheKeyIsUsedUpWithTheFourthKnob)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    QstPoolData* pool = QstGameControllerScene::Instance()->GetPool(mScene->GetCluster());
    mScene->mPool = pool;
    QstItem* key = mScene->FindItem("lock15_key");
    ASSERT_NE(key, nullptr);
    key->mCurrentState->OnClick();
    ASSERT_TRUE(StepUntil([&] { return pool->ContainsItem(key); }));
    auto* lock = Open<QstFieldLock15>("lock15");
    ASSERT_NE(lock, nullptr);
    CloseTutorial();

    // Taken out of the pool once: the player's hand.
    auto drag = std::make_unique<QstPoolItemDrag>(key);
    pool->mHeldDrag = drag.get();
    for (int32_t n = 0; n < 4; ++n) {
        SCOPED_TRACE(n + 1);
        ASSERT_EQ(pool->GetHeldItem(), key) << "the key is in hand";
        const Point at = Centre(lock->mKnobs[n].mRound);
        Move(at.mX, at.mY);
        Press(at.mX, at.mY);
        Release(at.mX, at.mY);
        Steps(5);
        EXPECT_TRUE(lock->mKnobs[n].mKeyIn);
        EXPECT_EQ(ItemState("lock15_knob_" + std::to_string(n + 1)), "keyed");
        EXPECT_EQ(pool->ContainsItem(key), n < 3);
    }
    EXPECT_TRUE(lock->AllKeysIn());
    EXPECT_EQ(pool->GetHeldItem(), nullptr) << "nothing is left in hand";
    pool->mHeldDrag = nullptr;
}
