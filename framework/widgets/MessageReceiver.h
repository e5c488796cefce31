// The receiving side of the two-sided registration (see MessageSender): a receiver keeps the senders
// it is registered with and unregisters from all of them when it is destroyed.
#pragma once

#include <list>

namespace Pavo {

class MessageSender;

class MessageReceiver
{
public:
    std::list<MessageSender*> mSenders;

    MessageReceiver() = default;
    MessageReceiver(const MessageReceiver&) = delete;
    MessageReceiver& operator=(const MessageReceiver&) = delete;
    // Every sender forgets this receiver at once (code 0).
    virtual ~MessageReceiver();

    virtual void OnSenderDetached(MessageSender* sender);

    // Appends the sender (MessageSender::AddReceiver calls it).
    void AddSender(MessageSender* sender);
    // With a sender: it releases this receiver, then its entry here goes. Without: every sender in
    // order releases this receiver, then the list is emptied. Use a code other than 0 from inside a
    // sender's notification, so that the sender only marks the entry.
    void DetachSenders(int code = 1, MessageSender* sender = nullptr);
    // OnSenderDetached, then the sender's first entry here goes.
    void RemoveSender(MessageSender* sender);
};

} // namespace Pavo
