// Both sides of the message bus: registration, the detach codes, and destruction from either side.
#include "framework/widgets/MessageReceiver.h"
#include "framework/widgets/MessageSender.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace Pavo;

namespace {

using Log = std::vector<std::string>;

// Names by address: a receiver reports while it is being destroyed, when it is no longer the test's
// derived type.
std::map<const void*, std::string> gNames;

class Receiver;

// Keys itself in gNames at construction, so the receivers' log lines can still name this sender.
class Sender final : public MessageSender
{
public:
    Sender(std::string name, Log* log) : mName(std::move(name)), mLog(log) { gNames[this] = mName; }
    void OnReceiverDetached(MessageReceiver* receiver, int code) override;

    std::string mName;
    Log* mLog;
};

class Receiver : public MessageReceiver
{
public:
    Receiver(std::string name, Log* log) : mName(std::move(name)), mLog(log)
    {
        // The key is the MessageReceiver base address, because the senders' callbacks receive that
        // pointer and a lookup by the derived address could miss.
        gNames[static_cast<MessageReceiver*>(this)] = mName;
    }
    void OnSenderDetached(MessageSender* sender) override
    {
        // Looks the sender up by address rather than reading its fields, so this stays valid while
        // the sender is being destroyed.
        mLog->push_back(mName + " lost " + gNames[sender]);
    }

    std::string mName;
    Log* mLog;
};

void Sender::OnReceiverDetached(MessageReceiver* receiver, int code)
{
    mLog->push_back(mName + " released " + gNames[receiver] + " code " + std::to_string(code));
}

// Copies a side's list into a vector so a test can compare its order and duplicates in one
// expectation.
template <class T> std::vector<T*> Entries(const std::list<T*>& list)
{
    return std::vector<T*>(list.begin(), list.end());
}

} // namespace

TEST(MessageBus, AddingTwiceGivesTwoEntriesOnBothSidesAndRemovalTakesOneAtATime)
{
    Log log;
    Sender s("s", &log);
    Receiver a("a", &log), b("b", &log);
    s.AddReceiver(&a);
    s.AddReceiver(&b);
    // Adding a again appends a second entry on both sides; nothing removes the duplicate.
    s.AddReceiver(&a);
    EXPECT_EQ((std::vector<MessageReceiver*>{&a, &b, &a}), Entries(s.mReceivers));
    EXPECT_EQ((std::vector<MessageSender*>{&s, &s}), Entries(a.mSenders));

    EXPECT_TRUE(s.RemoveReceiver(&a));
    EXPECT_EQ((std::vector<MessageReceiver*>{&b, &a}), Entries(s.mReceivers));
    // Each call removes one entry, so the second duplicate needs a second call, and a third call
    // finds none and returns false.
    EXPECT_TRUE(s.RemoveReceiver(&a));
    EXPECT_FALSE(s.RemoveReceiver(&a));
    // RemoveReceiver is one-sided: the receiver still lists the sender twice.
    EXPECT_EQ(2u, a.mSenders.size());
    // Clears a's back references by hand, because the removals above left them in place.
    a.mSenders.clear();
    EXPECT_TRUE(log.empty());
}

TEST(MessageBus, ReleaseOfOneReceiverTellsTheSenderEvenWhenItWasNotListed)
{
    Log log;
    Sender s("s", &log);
    Receiver a("a", &log), stranger("x", &log);
    s.AddReceiver(&a);
    // The stranger is not in the list, but the sender is still notified with its code 7.
    s.ReleaseReceiver(7, &stranger);
    s.ReleaseReceiver(3, &a);
    EXPECT_EQ((Log{"s released x code 7", "s released a code 3"}), log);
    EXPECT_TRUE(s.mReceivers.empty());
    // Clears a's back reference to s by hand before the locals are destroyed.
    a.mSenders.clear();
}

TEST(MessageBus, ReleaseOfAllReceiversTellsEachInOrderAndLeavesNoBackReference)
{
    Log log;
    Receiver a("a", &log), b("b", &log);
    {
        Sender s("s", &log);
        s.AddReceiver(&a);
        s.AddReceiver(&b);
        s.AddReceiver(&a);
        // A null receiver releases every entry in list order, duplicates included, each with the
        // same code, and empties the receivers' lists too.
        s.ReleaseReceiver(2, nullptr);
        EXPECT_EQ((Log{"s released a code 2", "s released b code 2", "s released a code 2"}), log);
        EXPECT_TRUE(s.mReceivers.empty());
        EXPECT_TRUE(a.mSenders.empty());
        EXPECT_TRUE(b.mSenders.empty());
        log.clear();
    }
    // The sender is gone; the receivers' destructors must not reach it.
    EXPECT_TRUE(log.empty());
}

TEST(MessageBus, DetachSendersPassesItsCodeToOneSenderOrToAllInOrder)
{
    Log log;
    Sender s1("s1", &log), s2("s2", &log), s3("s3", &log);
    Receiver r("r", &log);
    s1.AddReceiver(&r);
    s2.AddReceiver(&r);
    s3.AddReceiver(&r);

    // Naming one sender detaches only that sender, which is notified with the code and drops r
    // from its own list.
    r.DetachSenders(5, &s2);
    EXPECT_EQ((Log{"s2 released r code 5"}), log);
    EXPECT_EQ((std::vector<MessageSender*>{&s1, &s3}), Entries(r.mSenders));
    EXPECT_TRUE(s2.mReceivers.empty());

    log.clear();
    // A null sender detaches every remaining sender in list order; s2 is no longer listed, so it
    // is not notified again.
    r.DetachSenders(0, nullptr);
    EXPECT_EQ((Log{"s1 released r code 0", "s3 released r code 0"}), log);
    EXPECT_TRUE(r.mSenders.empty());
    EXPECT_TRUE(s1.mReceivers.empty());
    EXPECT_TRUE(s3.mReceivers.empty());
}

TEST(MessageBus, RemoveSenderTellsTheReceiverFirst)
{
    Log log;
    Sender s("s", &log);
    Receiver r("r", &log);
    s.AddReceiver(&r);
    // The receiver is notified through OnSenderDetached before its entry goes; the sender's list
    // is not touched, hence the clear below.
    r.RemoveSender(&s);
    EXPECT_EQ((Log{"r lost s"}), log);
    EXPECT_TRUE(r.mSenders.empty());
    s.mReceivers.clear();
}

TEST(MessageBus, EitherSideMayBeDestroyedFirst)
{
    Log log;
    auto* s = new Sender("s", &log);
    auto* a = new Receiver("a", &log);
    auto* b = new Receiver("b", &log);
    s->AddReceiver(a);
    s->AddReceiver(b);

    // A receiver leaving tells the sender with code 0.
    delete a;
    EXPECT_EQ((Log{"s released a code 0"}), log);
    EXPECT_EQ((std::vector<MessageReceiver*>{b}), Entries(s->mReceivers));

    // A sender leaving makes every receiver forget it.
    log.clear();
    auto* t = new Sender("t", &log);
    t->AddReceiver(b);
    // Destroying s notifies b, and only the entry for s leaves b's list, so t stays.
    delete s;
    EXPECT_EQ((Log{"b lost s"}), log);
    EXPECT_EQ((std::vector<MessageSender*>{t}), Entries(b->mSenders));

    log.clear();
    delete b;
    EXPECT_EQ((Log{"t released b code 0"}), log);
    delete t;
}

TEST(MessageBus, AReceiverThatDetachesWhileLosingASenderLeavesBothListsConsistent)
{
    Log log;
    class Leaver : public Receiver
    {
    public:
        using Receiver::Receiver;
        void OnSenderDetached(MessageSender* sender) override
        {
            Receiver::OnSenderDetached(sender);
            // Leaves every other sender from inside the dying sender's notification.
            DetachSenders(1, mOther);
        }
        MessageSender* mOther = nullptr;
    };
    Leaver r("r", &log);
    Sender other("o", &log);
    r.mOther = &other;
    {
        Sender dying("d", &log);
        dying.AddReceiver(&r);
        other.AddReceiver(&r);
    }
    EXPECT_EQ((Log{"r lost d", "o released r code 1"}), log);
    EXPECT_TRUE(r.mSenders.empty());
    EXPECT_TRUE(other.mReceivers.empty());
}
