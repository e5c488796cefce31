// Tweens: value sequences, the end report, listeners leaving in and outside notifications,
// deletion through either side, the base initial value and the speed source.
#include "framework/widgets/FloatTransformer.h"
#include "framework/widgets/FloatTrLine.h"
#include "framework/widgets/FloatTransformerListener.h"
#include "framework/widgets/Process.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

using Log = std::vector<std::string>;

// Runs f on the first call only (a handler cannot reset itself while it runs).
std::function<void()> Once(std::function<void()> f)
{
    return [f, done = false]() mutable {
        if (!done) {
            done = true;
            f();
        }
    };
}

std::string Num(float v)
{
    std::ostringstream out;
    out << v;
    return out.str();
}

class Listener : public FloatTransformerListener
{
public:
    Listener(std::string name, Log* log) : mName(std::move(name)), mLog(log) {}
    void OnTransformValue(FloatTransformer*, float value, int id) override
    {
        mValues.push_back(value);
        mLog->push_back(mName + " value " + Num(value) + " id " + std::to_string(id));
        if (mOnValue)
            mOnValue();
    }
    void OnTransformFinished(FloatTransformer*, int id) override
    {
        mLog->push_back(mName + " finished id " + std::to_string(id));
    }
    void OnSenderDetached(MessageSender*) override { mLog->push_back(mName + " lost tween"); }

    std::string mName;
    Log* mLog;
    std::vector<float> mValues;
    std::function<void()> mOnValue;
};

class Tweens : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(0u, Process::CountRegistered()); }
    void TearDown() override { Process::DestroyAll(); }

    // A registered line with one listener, created as its users create it.
    FloatTrLine* Start(Listener* listener, float from, float to, float duration, int id)
    {
        auto* line = new FloatTrLine(from, to, duration, id);
        line->AddListener(listener);
        RegisterProcess(line);
        return line;
    }

    Log mLog;
};

} // namespace

TEST_F(Tweens, ARisingLineReportsEachValueThenTheEndAndIsDeletedInThatPass)
{
    Listener owner("o", &mLog);
    Start(&owner, 0.0f, 1.0f, 2.0f, 9);
    for (int i = 0; i < 3; ++i)
        Process::UpdateAll(0.5f);
    EXPECT_EQ((Log{"o value 0.25 id 9", "o value 0.5 id 9", "o value 0.75 id 9"}), mLog);
    EXPECT_EQ(1u, Process::CountRegistered());
    mLog.clear();
    Process::UpdateAll(0.5f);
    // Value first, end report after it, and the registry's deletion tells the listener.
    EXPECT_EQ((Log{"o value 1 id 9", "o finished id 9", "o lost tween"}), mLog);
    EXPECT_EQ(0u, Process::CountRegistered());
    EXPECT_TRUE(owner.mSenders.empty());
}

TEST_F(Tweens, LineValueSequences)
{
    struct Case
    {
        float from, to, duration, frame;
        bool clamp;
        std::vector<float> values;
        int finishesAfter; // 0: never within the values
    };
    const Case cases[] = {
        {0.0f, 1.0f, 2.0f, 0.5f, true, {0.25f, 0.5f, 0.75f, 1.0f}, 4},
        // Falling: finishes when current <= to and reports exactly the end.
        {1.0f, 0.0f, 1.0f, 0.375f, true, {0.625f, 0.25f, 0.0f}, 3},
        {10.0f, -6.0f, 4.0f, 1.0f, true, {6.0f, 2.0f, -2.0f, -6.0f}, 4},
        // Equal ends: the first step is the end.
        {2.0f, 2.0f, 1.0f, 0.5f, true, {2.0f}, 1},
        // No duration: the first step is the end value.
        {0.0f, 5.0f, 0.0f, 0.01f, true, {5.0f}, 1},
        {3.0f, 1.0f, -1.0f, 0.01f, true, {1.0f}, 1},
        // Without the clamp the line runs on past its end.
        {0.0f, 1.0f, 1.0f, 0.75f, false, {0.75f, 1.5f, 2.25f}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Num(c.from) + " -> " + Num(c.to) + " over " + Num(c.duration));
        Listener owner("o", &mLog);
        FloatTrLine line(c.from, c.to, c.duration, 0);
        line.mClamp = c.clamp;
        line.AddListener(&owner);
        int finishedAt = 0;
        for (size_t i = 0; i < c.values.size(); ++i) {
            if (!line.Update(c.frame, 0.0f) && finishedAt == 0)
                finishedAt = int(i) + 1;
        }
        EXPECT_EQ(c.values, owner.mValues);
        EXPECT_EQ(c.finishesAfter, finishedAt);
        mLog.clear();
    }
}

TEST_F(Tweens, TheLineKeepsItsOvershootWhileReportingTheEnd)
{
    Listener owner("o", &mLog);
    FloatTrLine line(1.0f, 0.0f, 1.0f, 0);
    line.AddListener(&owner);
    EXPECT_TRUE(line.Update(0.75f, 0.0f));
    EXPECT_FALSE(line.Update(0.75f, 0.0f));
    EXPECT_EQ(0.0f, owner.mValues.back());
    EXPECT_EQ(-0.5f, line.mCurrent);
}

TEST_F(Tweens, AListenerDetachingDuringTheValueReportGetsNoEndReportAndTheTweenEnds)
{
    Listener owner("o", &mLog);
    owner.mOnValue = [&] { owner.DetachSenders(1, nullptr); };
    Start(&owner, 0.0f, 1.0f, 0.5f, 0);
    Process::UpdateAll(0.25f);
    EXPECT_EQ((Log{"o value 0.5 id 0"}), mLog);
    EXPECT_EQ(0u, Process::CountRegistered());
}

TEST_F(Tweens, DetachingWithCodeZeroInsideTheLoopIsAlsoSafe)
{
    Listener first("a", &mLog), second("b", &mLog);
    auto* line = Start(&first, 0.0f, 1.0f, 1.0f, 0);
    line->AddListener(&second);
    first.mOnValue = Once([&] { second.DetachSenders(0, line); });
    Process::UpdateAll(0.25f);
    EXPECT_EQ((Log{"a value 0.25 id 0"}), mLog);
    EXPECT_EQ(1u, line->mListeners.size());
    EXPECT_FALSE(line->mListenerPurgePending);
}

TEST_F(Tweens, AListenerDestroyedOutsideANotificationLeavesAtOnceAndTheTweenThenEnds)
{
    auto* owner = new Listener("o", &mLog);
    auto* line = Start(owner, 0.0f, 1.0f, 10.0f, 0);
    Process::UpdateAll(0.5f);
    delete owner;
    EXPECT_TRUE(line->mListeners.empty());
    EXPECT_TRUE(line->mReceivers.empty());
    EXPECT_EQ(1u, Process::CountRegistered());
    Process::UpdateAll(0.5f);
    EXPECT_EQ(0u, Process::CountRegistered());
}

TEST_F(Tweens, AListenerDestroyedByAnotherListenerDuringTheReportIsSkipped)
{
    Listener first("a", &mLog);
    auto* second = new Listener("b", &mLog);
    Listener third("c", &mLog);
    auto* line = Start(&first, 0.0f, 1.0f, 1.0f, 0);
    line->AddListener(second);
    line->AddListener(&third);
    first.mOnValue = Once([&] { delete second; });
    Process::UpdateAll(0.25f);
    EXPECT_EQ((Log{"a value 0.25 id 0", "c value 0.25 id 0"}), mLog);
    EXPECT_EQ(2u, line->mListeners.size());
}

TEST_F(Tweens, AnOwnerLeavingAllItsTweensEndsThemWithoutEndReports)
{
    Listener board("board", &mLog);
    Start(&board, 0.0f, 1.0f, 4.0f, 1);
    Start(&board, 5.0f, 0.0f, 4.0f, 2);
    Process::UpdateAll(1.0f);
    mLog.clear();
    board.DetachSenders(1, nullptr);
    EXPECT_TRUE(board.mSenders.empty());
    Process::UpdateAll(1.0f);
    EXPECT_TRUE(mLog.empty());
    EXPECT_EQ(0u, Process::CountRegistered());
}

TEST_F(Tweens, StoppingEarlyThroughEitherSideTellsListenersAndLeavesTheRegistry)
{
    Listener owner("o", &mLog);
    auto* a = Start(&owner, 0.0f, 1.0f, 4.0f, 1);
    auto* b = Start(&owner, 0.0f, 1.0f, 4.0f, 2);
    Process::UpdateAll(1.0f);
    mLog.clear();

    // The owner's way: stop listening, delete through the process side.
    a->DetachSenders(1, nullptr);
    delete static_cast<Process*>(a);
    EXPECT_EQ((Log{"o lost tween"}), mLog);
    EXPECT_EQ(1u, Process::CountRegistered());

    // Deleted through its listener side.
    mLog.clear();
    delete static_cast<FloatTransformerListener*>(b);
    EXPECT_EQ((Log{"o lost tween"}), mLog);
    EXPECT_EQ(0u, Process::CountRegistered());
    EXPECT_TRUE(owner.mSenders.empty());
}

TEST_F(Tweens, TheBaseInitialValueReallyStepsTheTween)
{
    FloatTrLine line(0.0f, 100.0f, 1.0f, 0);
    EXPECT_EQ(0.0f, line.GetInitialValue());
    EXPECT_EQ(0.0f, line.mCurrent);
    const float value = line.FloatTransformer::GetInitialValue();
    EXPECT_EQ(0.00001f * 100.0f, value);
    EXPECT_EQ(value, line.mCurrent);
}

TEST_F(Tweens, ASpeedSourceDrivesTheSpeedOfItsFollower)
{
    Listener owner("o", &mLog);
    // The source ramps 0 -> 4 over 2 s; its values become the follower's speed.
    auto* source = Start(&owner, 0.0f, 4.0f, 2.0f, 1);
    auto* follower = new FloatTrLine(0.0f, 100.0f, 100.0f, 2);
    follower->mClamp = false;
    follower->AddListener(&owner);
    follower->mSpeedSource = source;
    source->AddListener(follower);
    RegisterProcess(follower);
    EXPECT_EQ(1.0f, follower->GetSpeed());

    Process::UpdateAll(0.5f);
    // The source stepped first (1), so the follower moved at speed 1 for 0.5 s.
    EXPECT_EQ(1.0f, follower->GetSpeed());
    EXPECT_EQ(0.5f, follower->mCurrent);
    Process::UpdateAll(0.5f);
    EXPECT_EQ(2.0f, follower->GetSpeed());
    EXPECT_EQ(1.5f, follower->mCurrent);

    // Releasing another tween leaves the source; releasing the source forgets it.
    EXPECT_EQ(source, follower->ReleaseSpeedSource(follower, 0));
    EXPECT_EQ(source, follower->mSpeedSource);
    EXPECT_EQ(source, follower->ReleaseSpeedSource(source, 0));
    EXPECT_EQ(nullptr, follower->mSpeedSource);
    Process::UpdateAll(0.5f);
    EXPECT_EQ(2.0f, follower->GetSpeed());

    // The source finishing and going away leaves the follower with no dangling sender.
    Process::UpdateAll(0.5f);
    EXPECT_TRUE(follower->mSenders.empty());
    EXPECT_EQ(1u, Process::CountRegistered());
}
