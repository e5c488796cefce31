#include "HogTestSupport.h"

#include "src/game/ispy/TStatistic.h"

using namespace Pavo;
using HogTest::Recorder;

namespace {

// A board stand-in: advances the clock through ticks and sends misses and finds on the bus.
class Board : public TMessenger
{
public:
    void TickTo(float time, const TStatistic& statistic)
    {
        TMessageData tick;
        // The tick carries the gap from the current play time, so the play time lands on the given
        // time: at 1.0 s, TickTo(1.5) sends mDt 0.5.
        tick.mDt = time - statistic.mPlayTime;
        Send(kMsgTick, &tick);
    }
};

} // namespace

TEST(TStatistic, SubscribesInOrder)
{
    TStatistic statistic;
    EXPECT_EQ(statistic.mIds, (std::vector<int>{'4', '+', '.', '-', 0}));
    EXPECT_EQ(statistic.mPenaltyWindow, 3.0f);
}

TEST(TStatistic, MissTimings)
{
    // Events: a number is a miss at that play time, 'f' a find; the expected penalties name the
    // events (0-based) that send '5'.
    struct Case
    {
        const char* name;
        std::vector<float> misses;
        std::vector<int> penalties;
        // Index of the miss before which a find is sent; -1 sends no find.
        int findBefore = -1;
    };
    const std::vector<Case> cases = {
        {"four 0.5 s apart, a fifth right after", {0.0f, 0.5f, 1.0f, 1.5f, 1.6f}, {3}},
        {"three within a second", {0.0f, 0.5f, 0.9f}, {}},
        {"0, 10, 11, 12", {0.0f, 10.0f, 11.0f, 12.0f}, {3}},
        {"0, 1, 2, 5, 5.5, 6", {0.0f, 1.0f, 2.0f, 5.0f, 5.5f, 6.0f}, {5}},
        {"exactly 3.0 s", {0.0f, 1.0f, 2.0f, 4.0f}, {}},
        {"just under 3.0 s", {0.0f, 1.0f, 2.0f, 3.75f}, {3}},
        {"a find empties the list", {0.0f, 0.5f, 0.8f, 1.0f}, {}, 3},
        {"after a find four are needed again", {0.0f, 0.5f, 0.8f, 1.0f, 1.1f, 1.2f, 1.3f}, {6}, 3},
    };
    for (const Case& c : cases) {
        TStatistic statistic;
        Board board;
        Recorder penalties({kMsgPenalty});
        std::vector<int> sent;
        for (size_t i = 0; i < c.misses.size(); ++i) {
            if (static_cast<int>(i) == c.findBefore) {
                // A find with a null element is enough here; the cases only check that it clears
                // the misses counted so far.
                TMessageData found(static_cast<TPaintElement*>(nullptr));
                board.Send(kMsgObjectFound, &found);
            }
            board.TickTo(c.misses[i], statistic);
            // Counting before and after the post ties a penalty to this miss alone.
            const int before = penalties.Count(kMsgPenalty);
            board.Post(kMsgMiss);
            if (penalties.Count(kMsgPenalty) != before) {
                sent.push_back(static_cast<int>(i));
                EXPECT_TRUE(statistic.mMissTimes.empty()) << c.name;
            }
        }
        EXPECT_EQ(sent, c.penalties) << c.name;
        for (int value : penalties.Values(kMsgPenalty))
            EXPECT_EQ(value, 20) << c.name;
    }
}

TEST(TStatistic, TicksAddUpThePlayTime)
{
    TStatistic statistic;
    Board board;
    TMessageData tick;
    tick.mDt = 0.25f;
    for (int i = 0; i < 4; ++i)
        board.Send(kMsgTick, &tick);
    // Four ticks of 0.25 s add up to 1.0 s.
    EXPECT_FLOAT_EQ(statistic.mPlayTime, 1.0f);
}
