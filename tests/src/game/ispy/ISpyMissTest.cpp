// The board's answer to misses: the red cursor for a second after the last miss, and the penalty's
// shake of the system cursor: where it may go from a corner and from the middle, its relative path
// through the platform cursor (the trace sees every move), the player's own movement on top, and no
// shake where the screen has no room.
#include "ISpyFixture.h"

#include "platform/win32/WinCursor.h"

#include <cmath>
#include <set>

using namespace HogTest;
using Pavo::ISpy;

namespace {

class ISpyMissTest : public ISpyFixture
{
protected:
    // A point of the picture where nothing is to be found.
    Pavo::Point EmptySpot()
    {
        for (int y = 100; y < 560; y += 7)
            for (int x = 100; x < 900; x += 7) {
                Pavo::TPaintElement* hit = Picture()->HitTest(x, y);
                if (!hit || hit->mInactive)
                    return Pavo::Point(x, y);
            }
        ADD_FAILURE() << "no empty spot";
        return Pavo::Point(0, 0);
    }
    void MouseAt(int x, int y)
    {
        mManager->OnMouseMove(x, y);
        SetCursorPos(x, y);
    }
    Pavo::Point Cursor()
    {
        POINT p = {0, 0};
        GetCursorPos(&p);
        return Pavo::Point(p.x, p.y);
    }
};

} // namespace

TEST_F(ISpyMissTest, TheCursorStaysRedUntilASecondAfterTheLastMiss)
{
    ASSERT_NE(Enter(), nullptr);
    const Pavo::Point spot = EmptySpot();
    Click(spot.mX, spot.mY);
    EXPECT_EQ(mGame->GetCursorType(), 2);
    EXPECT_TRUE(Board()->mMissCursorShown);
    const float start = Board()->mStatistics.mPlayTime;
    ASSERT_GE(StepUntil([&] { return Board()->mStatistics.mPlayTime - start >= 0.5f; }), 0);
    Click(spot.mX, spot.mY);
    const float second = Board()->mStatistics.mPlayTime;
    ASSERT_GE(StepUntil([&] { return mGame->GetCursorType() != 2; }), 0);
    EXPECT_EQ(mGame->GetCursorType(), 1);
    EXPECT_FALSE(Board()->mMissCursorShown);
    // Ended by the second miss's tween, not the first's.
    EXPECT_GT(Board()->mStatistics.mPlayTime - second, 0.9f);
    EXPECT_EQ(Board()->mMissTween, nullptr);
    // Moving over the picture keeps the arrow; the exit zone shows the door.
    mManager->OnMouseMove(spot.mX, spot.mY);
    EXPECT_EQ(mGame->GetCursorType(), 1);
    mManager->OnMouseMove(500, 760);
    EXPECT_EQ(mGame->GetCursorType(), 3);
    mManager->OnMouseExit();
    EXPECT_EQ(mGame->GetCursorType(), 1);
}

TEST_F(ISpyMissTest, FourQuickMissesShakeTheCursorAlongItsPathForThreeSeconds)
{
    ASSERT_NE(Enter(), nullptr);
    const Pavo::Point spot = EmptySpot();
    for (int i = 0; i < 4; ++i) {
        Click(spot.mX, spot.mY);
        Step(10);
    }
    ISpy* board = Board();
    ASSERT_TRUE(board->mShakeActive);
    EXPECT_GT(TraceCount("setcursorpos "), 0);
    const Pavo::Point end = board->mShakeEnd;
    const float dx = static_cast<float>(end.mX - board->mShakeStart.mX);
    const float dy = static_cast<float>(end.mY - board->mShakeStart.mY);
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 300.0f, 1.5f);
    // A penalty while it runs changes nothing.
    board->StartShake();
    EXPECT_EQ(board->mShakeEnd.mX, end.mX);
    EXPECT_EQ(board->mShakeEnd.mY, end.mY);
    const float start = board->mStatistics.mPlayTime;
    ASSERT_GE(StepUntil([&] { return !board->mShakeActive; }), 0);
    EXPECT_NEAR(board->mStatistics.mPlayTime - start, 3.0f, 0.2f);
}

TEST_F(ISpyMissTest, FromTheCornerOnlyDownRightFromTheMiddleEveryWay)
{
    ISpy board;
    const struct
    {
        int x, y;
        size_t quadrants;
    } cases[] = {{100, 100, 1}, {512, 384, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        std::set<int> seen;
        for (uint32_t seed = 1; seed <= 40; ++seed) {
            Pavo::gMersenneRandom.Seed(seed);
            board.mShakeActive = false;
            MouseAt(c.x, c.y);
            board.StartShake();
            ASSERT_TRUE(board.mShakeActive);
            const int dx = board.mShakeEnd.mX - c.x;
            const int dy = board.mShakeEnd.mY - c.y;
            ASSERT_NEAR(std::sqrt(static_cast<double>(dx * dx + dy * dy)), 300.0, 1.5);
            seen.insert((dx >= 0 ? 0 : 1) + (dy >= 0 ? 0 : 2));
        }
        EXPECT_EQ(seen.size(), c.quadrants);
        if (c.quadrants == 1)
            EXPECT_EQ(*seen.begin(), 0) << "right and down";
    }
}

TEST_F(ISpyMissTest, TheShakeMovesTheCursorRelativelySoThePlayersMoveAdds)
{
    auto run = [&](bool playerMoves) {
        ISpy board;
        Pavo::gMersenneRandom.Seed(3);
        MouseAt(300, 300);
        board.StartShake();
        EXPECT_TRUE(board.mShakeActive);
        int ticks = 0;
        while (board.mShakeActive && ticks < 1000) {
            board.ShakeStep(0.01f);
            if (++ticks == 150 && playerMoves) {
                const Pavo::Point at = Cursor();
                SetCursorPos(at.mX + 20, at.mY);
            }
        }
        // Three seconds of 0.01 s ticks.
        EXPECT_NEAR(ticks, 300, 1);
        // Where the shake set the cursor last, from the start point.
        EXPECT_EQ(Cursor().mX, board.mShakeLast.mX + (playerMoves ? 20 : 0));
        EXPECT_EQ(Cursor().mY, board.mShakeLast.mY);
        return Cursor();
    };
    const Pavo::Point still = run(false);
    const Pavo::Point moved = run(true);
    EXPECT_EQ(moved.mX - still.mX, 20);
    EXPECT_EQ(moved.mY, still.mY);
    EXPECT_GT(TraceCount("setcursorpos "), 100);
}

TEST_F(ISpyMissTest, TheShakeEndsAtItsEndPointAndStaysOnTheScreen)
{
    // From the corners, the middles of the edges, near them and the centre, in every direction
    // the draws give: every point of the path on the 1024 x 768 screen, the last one the end point
    // 300 px from the start.
    const Pavo::Point starts[] = {{2, 2},       {1021, 2},   {2, 765},   {1021, 765}, {512, 1},
                                  {512, 766},   {1, 384},    {1022, 384}, {60, 40},   {360, 700},
                                  {100, 100},   {512, 384}};
    for (const Pavo::Point& start : starts) {
        for (uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE(testing::Message() << start.mX << "," << start.mY << " seed " << seed);
            ISpy board;
            Pavo::gMersenneRandom.Seed(seed);
            MouseAt(start.mX, start.mY);
            board.StartShake();
            ASSERT_TRUE(board.mShakeActive);
            int ticks = 0;
            while (board.mShakeActive && ticks < 1000) {
                board.ShakeStep(0.01f);
                ++ticks;
                const Pavo::Point at = board.mShakeLast;
                ASSERT_TRUE(at.mX >= 0 && at.mX < 1024 && at.mY >= 0 && at.mY < 768)
                    << "tick " << ticks << " at " << at.mX << "," << at.mY;
                ASSERT_EQ(Cursor().mX, at.mX);
                ASSERT_EQ(Cursor().mY, at.mY);
            }
            EXPECT_EQ(board.mShakeLast.mX, board.mShakeEnd.mX);
            EXPECT_EQ(board.mShakeLast.mY, board.mShakeEnd.mY);
            const double dx = board.mShakeLast.mX - start.mX;
            const double dy = board.mShakeLast.mY - start.mY;
            EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 300.0, 1.5);
        }
    }
}

TEST_F(ISpyMissTest, AScreenWithoutRoomForTheMoveGetsNoShake)
{
    ISpy board;
    mGame->mWidth = 600;
    mGame->mHeight = 600;
    MouseAt(300, 300);
    const int before = TraceCount("setcursorpos ");
    board.StartShake();
    EXPECT_FALSE(board.mShakeActive);
    EXPECT_EQ(TraceCount("setcursorpos "), before);
    mGame->mWidth = 1024;
    mGame->mHeight = 768;
}
