// The sending side of the two-sided registration: a sender keeps its receivers, each receiver keeps
// its senders, so either side may be destroyed first without leaving a dangling pointer behind.
#pragma once

#include <list>

namespace Pavo {

class MessageReceiver;

class MessageSender
{
public:
    // In registration order; a receiver registered twice stands here twice.
    std::list<MessageReceiver*> mReceivers;

    MessageSender() = default;
    MessageSender(const MessageSender&) = delete;
    MessageSender& operator=(const MessageSender&) = delete;

    // Both sides append an entry; nothing checks for one that already exists.
    void AddReceiver(MessageReceiver* receiver);
    // With a receiver: its first entry goes, then OnReceiverDetached (even when it had none).
    // Without: OnReceiverDetached for every entry in order, then the list is emptied; the receivers
    // forget this sender too.
    void ReleaseReceiver(int code, MessageReceiver* receiver);
    // Erases the receiver's first entry; false when it has none.
    bool RemoveReceiver(MessageReceiver* receiver);
    // Every receiver, in order, forgets this sender (and is told through OnSenderDetached).
    void DetachAllReceivers();

    // A receiver left. Code 0: forget it now; any other code: it left during a notification the
    // sender may be running, so the sender must not change its lists under that loop.
    virtual void OnReceiverDetached(MessageReceiver* receiver, int code) = 0;

protected:
    // Never deleted through this side: the owning class is.
    ~MessageSender();
};

} // namespace Pavo
