/*
 * Tests TMessenger's message ids, its data record and its delivery rules. A Send or Post reaches
 * every object subscribed to the id, in subscription order, and a handler may send again, destroy
 * a later subscriber or subscribe new ones during the walk. Actor logs name:id on each message and
 * runs an optional action, which lets a test change the subscriber list from inside a delivery.
 * SubscriberCount reads the static subscriber table, whose entries outlive the tests that made
 * them.
 */
#include "HogTestSupport.h"

#include "src/game/ispy/TMessenger.h"

#include <functional>

using namespace Pavo;
using HogTest::Recorder;

namespace {

// Ids no other test or class uses, so entries left by other tests do not interfere.
constexpr int kA = 1001;
constexpr int kB = 1002;
constexpr int kC = 1003;

// Runs a chosen action when it receives its id, and logs its own name.
class Actor : public TMessenger
{
public:
    // The log is held by reference and must outlive the actor.
    Actor(std::string name, std::vector<std::string>& log) : mName(std::move(name)), mLog(log) {}
    void OnMessage(int id, TMessenger*, TMessageData*) override
    {
        mLog.push_back(mName + ":" + std::to_string(id));
        // mAction is optional; an empty function only logs.
        if (mAction)
            mAction(id);
    }
    std::string mName;
    std::vector<std::string>& mLog;
    std::function<void(int)> mAction;
};

size_t SubscriberCount(int id)
{
    // A null list means the id was never sent or subscribed; both count as no subscribers.
    const std::vector<TMessenger*>* list = TMessenger::FindSubscribers(id);
    return list ? list->size() : 0;
}

} // namespace

TEST(TMessenger, IdsHoldTheirCharacterValues)
{
    // Each id paired with the character value it must equal; the tick is 0.
    const std::vector<std::pair<int, int>> table = {
        {kMsgTick, 0},
        {kMsgRowFaded, '#'},
        {kMsgHintRequested, '%'},
        {kMsgHintComing, '&'},
        {kMsgShowHint, '\''},
        {kMsgPictureStarted, ')'},
        {kMsgScoreChanged, '*'},
        {kMsgObjectFound, '+'},
        {kMsgLevelComplete, '/'},
        {kMsgPictureComplete, '0'},
        {kMsgStartPicture, '1'},
        {kMsgMiss, '4'},
        {kMsgPenalty, '5'},
        {kMsgLevelRestarted, '9'},
        {kMsgFirstPenalty, '@'},
        {kMsgHintUsed, 'L'},
        {kMsgUnsentComma, ','},
        {kMsgUnsentDash, '-'},
        {kMsgUnsentDot, '.'},
        {kMsgUnsentTwo, '2'},
        {kMsgUnsentH, 'H'},
    };
    for (const auto& [id, expected] : table)
        EXPECT_EQ(id, expected);
}

TEST(TMessenger, DataConstructorsSetOneFieldEach)
{
    // Made-up addresses, only compared and never dereferenced.
    auto* picture = reinterpret_cast<TPicture*>(0x10);
    auto* element = reinterpret_cast<TPaintElement*>(0x20);
    auto* level = reinterpret_cast<TLevel*>(0x30);
    struct Case
    {
        TMessageData data;
        int value;
        void* picture;
        void* element;
        void* level;
    };
    // Each constructor sets only its own field; the rest, including the time step, flag, text and
    // reserved words, stay zero or empty.
    const std::vector<Case> cases = {
        {TMessageData(), 0, nullptr, nullptr, nullptr},
        {TMessageData(20), 20, nullptr, nullptr, nullptr},
        {TMessageData(picture), 0, picture, nullptr, nullptr},
        {TMessageData(element), 0, nullptr, element, nullptr},
        {TMessageData(level), 0, nullptr, nullptr, level},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.data.mValue, c.value);
        EXPECT_EQ(c.data.mPicture, c.picture);
        EXPECT_EQ(c.data.mElement, c.element);
        EXPECT_EQ(c.data.mLevel, c.level);
        EXPECT_EQ(c.data.mDt, 0.0f);
        EXPECT_FALSE(c.data.mFlag);
        EXPECT_TRUE(c.data.mText.empty());
        for (int reserved : c.data.mReserved)
            EXPECT_EQ(reserved, 0);
    }
}

TEST(TMessenger, DeliveryCases)
{
    std::vector<std::string> log;
    // An id nobody subscribed to reaches nobody and leaves an empty entry.
    {
        Actor sender("s", log);
        // No entry exists for 2001 until the Send below creates an empty one.
        EXPECT_EQ(TMessenger::FindSubscribers(2001), nullptr);
        sender.Send(2001, nullptr);
        ASSERT_NE(TMessenger::FindSubscribers(2001), nullptr);
        EXPECT_EQ(SubscriberCount(2001), 0u);
        EXPECT_TRUE(log.empty());
    }
    // Subscribing twice delivers once; the messenger's own list holds the id once.
    {
        // Subscribes to kA twice at construction and once more below; the id is still held once.
        Recorder twice({kA, kA});
        twice.Subscribe(kA);
        EXPECT_EQ(twice.mIds, std::vector<int>{kA});
        twice.Post(kA);
        EXPECT_EQ(twice.Count(kA), 1);
        // A sender subscribed to its own id receives it, with itself as sender.
        EXPECT_EQ(twice.mEntries[0].sender, &twice);
    }
    // Destroyed subscribers are gone; the others still receive, in subscription order.
    {
        log.clear();
        Actor first("first", log), sender("sender", log);
        auto middle = std::make_unique<Actor>("middle", log);
        Actor last("last", log);
        first.Subscribe(kB);
        middle->Subscribe(kB);
        last.Subscribe(kB);
        // Destroying middle removes it from the list before the send.
        middle.reset();
        sender.Send(kB, nullptr);
        EXPECT_EQ(log, (std::vector<std::string>{"first:1002", "last:1002"}));
    }
    // Once every subscriber in the blocks above is destroyed, both lists are empty again.
    EXPECT_EQ(SubscriberCount(kA), 0u);
    EXPECT_EQ(SubscriberCount(kB), 0u);
}

TEST(TMessenger, CopyReceivesNothingAndLeavesTheOriginalSubscribed)
{
    Recorder original({kA, kB});
    {
        // The copy takes the original's id list but is not subscribed, so it receives nothing.
        Recorder copy(original);
        EXPECT_EQ(copy.mIds, (std::vector<int>{kA, kB}));
        original.Post(kA);
        EXPECT_TRUE(copy.mEntries.empty());
        EXPECT_EQ(original.Count(kA), 1);
    }
    original.Post(kB);
    EXPECT_EQ(original.Count(kB), 1);
    // Destroying the copy left the original's single subscription to kA in place.
    EXPECT_EQ(SubscriberCount(kA), 1u);
}

TEST(TMessenger, PostPassesTheOneAllZeroRecord)
{
    class Keeper : public TMessenger
    {
    public:
        // Keeps the address of each record it is given, so the test can compare them.
        void OnMessage(int, TMessenger*, TMessageData* data) override { mSeen.push_back(data); }
        std::vector<TMessageData*> mSeen;
    } keeper;
    keeper.Subscribe(kA);
    keeper.Post(kA);
    keeper.Post(kA);
    ASSERT_EQ(keeper.mSeen.size(), 2u);
    // Two posts pass the same record, the shared EmptyMessageData, with every field zero or null.
    EXPECT_EQ(keeper.mSeen[0], keeper.mSeen[1]);
    EXPECT_EQ(keeper.mSeen[0], &TMessenger::EmptyMessageData());
    const TMessageData& empty = *keeper.mSeen[0];
    EXPECT_EQ(empty.mValue, 0);
    EXPECT_EQ(empty.mPicture, nullptr);
    EXPECT_EQ(empty.mElement, nullptr);
    EXPECT_EQ(empty.mLevel, nullptr);
}

TEST(TMessenger, NestedSendsAreDeliveredDepthFirst)
{
    std::vector<std::string> log;
    Actor outer1("o1", log), outer2("o2", log), inner("in", log), deepest("deep", log);
    outer1.Subscribe(kA);
    outer2.Subscribe(kA);
    inner.Subscribe(kB);
    deepest.Subscribe(kC);
    // o1 sends kB from inside its handler, and inner sends kC from inside its own.
    outer1.mAction = [&](int) { outer1.Send(kB, nullptr); };
    inner.mAction = [&](int) { inner.Send(kC, nullptr); };
    outer1.Send(kA, nullptr);
    // Each nested send finishes before the outer one goes on: o1, then in, then deep, and only
    // then o2.
    EXPECT_EQ(log, (std::vector<std::string>{"o1:1001", "in:1002", "deep:1003", "o2:1001"}));
}

TEST(TMessenger, HandlerThatChangesTheListTouchesNoFreedMemory)
{
    std::vector<std::string> log;
    Actor first("first", log);
    auto later = std::make_unique<Actor>("later", log);
    Actor last("last", log);
    first.Subscribe(kA);
    later->Subscribe(kA);
    last.Subscribe(kA);
    // Destroying a later subscriber: it is not called, and the walk goes on without it.
    first.mAction = [&](int) { later.reset(); };
    first.Post(kA);
    EXPECT_EQ(log, (std::vector<std::string>{"first:1001", "last:1001"}));

    // Subscribing many during a send moves the list's storage; the walk reads it afresh.
    log.clear();
    first.mAction = nullptr;
    std::vector<std::unique_ptr<Actor>> added;
    // The guard makes last subscribe 64 new actors once, on its first call only.
    last.mAction = [&](int) {
        if (!added.empty())
            return;
        for (int i = 0; i < 64; ++i) {
            added.push_back(std::make_unique<Actor>("new", log));
            added.back()->Subscribe(kA);
        }
    };
    first.Post(kA);
    // first and last, then each of the 64 added during the send, are reached in the same walk.
    EXPECT_EQ(log.size(), 2u + 64u);
    EXPECT_EQ(log.back(), "new:1001");
}
