// The sample workshop's sliding tiles as a player meets them: the four knobs the tutorial speaks of
// show before any key is in, the key, used from the hand on each knob in turn, is used up with the
// fourth, a turned knob keeps its round, and the solved picture shows whole at rest.
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolItemDrag.h"

#include "framework/widgets/StepTowards.h"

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

// The last turn that puts the picture together ends at rest: the lock opens over the solved picture,
// every tile drawn at its place with nothing between them (shuffled at once, it was only ever seen
// mid-turn, its tiles apart over the dark well).
TEST_F(SampleLock15Test, TheSolvedPictureShowsWholeAtRest)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    auto* lock = Open<QstFieldLock15>("lock15");
    ASSERT_NE(lock, nullptr);
    CloseTutorial();
    for (QstFieldLock15::Knob& knob : lock->mKnobs)
        knob.mKeyIn = true;
    ASSERT_TRUE(StepUntil([&] { return !lock->mAnimating && lock->mReadyAlpha == 0.0f; }));
    // One turn from solved: the first block turned back.
    for (int32_t p = 0; p < QstFieldLock15::kPlaces; ++p) {
        lock->mTiles[p].mHome = p;
        lock->mTiles[p].mPart = lock->mPlaces[p];
        lock->MoveTile(p, true);
    }
    lock->Turn(0, false);
    ASSERT_TRUE(StepUntil([&] { return !lock->mAnimating; }));
    ASSERT_FALSE(lock->IsSolved());
    ClickLayer(lock->mKnobs[0].mRound);
    ASSERT_TRUE(StepUntil([&] { return lock->mWon; }));
    ASSERT_EQ(lock->mOpenProgress, 1.0f) << "the close-up is already closing";

    MemoryImage screen;
    DrawField(lock, screen);
    auto onKnob = [&](int32_t x, int32_t y) {
        for (const QstFieldLock15::Knob& knob : lock->mKnobs) {
            const int32_t kx = static_cast<int32_t>(knob.mRound->mX),
                          ky = static_cast<int32_t>(knob.mRound->mY);
            if (x >= kx - 2 && y >= ky - 2 && x < kx + knob.mRound->Width() + 2 &&
                y < ky + knob.mRound->Height() + 2)
                return true;
        }
        return false;
    };
    int32_t compared = 0;
    int32_t differ = 0;
    for (int32_t p = 0; p < QstFieldLock15::kPlaces; ++p) {
        const MinigameLayer* place = lock->mPlaces[p];
        auto* tile = dynamic_cast<MemoryImage*>(place->mImage);
        ASSERT_NE(tile, nullptr);
        const int32_t x0 = static_cast<int32_t>(place->mX), y0 = static_cast<int32_t>(place->mY);
        for (int32_t y = 0; y < tile->mHeight; ++y)
            for (int32_t x = 0; x < tile->mWidth; ++x) {
                if (onKnob(x0 + x, y0 + y))
                    continue;
                ++compared;
                differ += ChannelDistance(screen.GetPixelAt(x0 + x, y0 + y), tile->GetPixelAt(x, y)) > 6;
            }
    }
    EXPECT_GT(compared, 9 * 120 * 120 / 2);
    EXPECT_EQ(differ, 0) << "pixels of the solved picture not showing its tiles at their places";
}

// The knob turns by half a turn with each click; the game's rotating blit leaves out a picture's last
// row and column at such angles. Turned, the knob still covers what it covers at rest, its round
// whole (a knob painted to its picture's edge came out flat on one side).
TEST_F(SampleLock15Test, ATurnedKnobKeepsItsRound)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    auto* lock = Open<QstFieldLock15>("lock15");
    ASSERT_NE(lock, nullptr);
    for (const QstFieldLock15::Knob& knob : lock->mKnobs) {
        SCOPED_TRACE(knob.mRound->mLayerName);
        Image* image = knob.mRound->mImage;
        ASSERT_NE(image, nullptr);
        const int32_t w = image->mWidth, h = image->mHeight;
        auto covered = [&](double angle) {
            MemoryImage drawn;
            QuestTest::Fill(drawn, w + 20, h + 20, 0xff000000u);
            Graphics g(&drawn);
            g.mColor = Color::White;
            g.DrawImageRotatedAbout(image, 10, 10, static_cast<float>(w / 2), static_cast<float>(h / 2),
                                    nullptr, angle);
            std::vector<bool> on(static_cast<size_t>(w) * h);
            for (int32_t y = 0; y < h; ++y)
                for (int32_t x = 0; x < w; ++x)
                    on[static_cast<size_t>(y) * w + x] = drawn.GetPixelAt(10 + x, 10 + y) != 0xff000000u;
            return on;
        };
        const std::vector<bool> rest = covered(0.0);
        const std::vector<bool> turned = covered(PI_F);
        int32_t atRest = 0;
        for (bool here : rest)
            atRest += here;
        // Where the turned picture lands may differ by a pixel with the rounding of its centre: the
        // best of those places.
        int32_t lost = w * h;
        for (int32_t dy = -1; dy <= 1; ++dy)
            for (int32_t dx = -1; dx <= 1; ++dx) {
                int32_t missing = 0;
                for (int32_t y = 0; y < h; ++y)
                    for (int32_t x = 0; x < w; ++x) {
                        const int32_t tx = w - 1 - x + dx, ty = h - 1 - y + dy;
                        const bool there = tx >= 0 && ty >= 0 && tx < w && ty < h &&
                                           turned[static_cast<size_t>(ty) * w + tx];
                        missing += rest[static_cast<size_t>(y) * w + x] && !there;
                    }
                lost = std::min(lost, missing);
            }
        EXPECT_GT(atRest, w * h / 2);
        EXPECT_EQ(lost, 0) << "pixels of the knob lost when it is turned";
    }
}
