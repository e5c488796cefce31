/*
 * Keeps this receiver's list of senders in step with each sender's list of receivers. AddSender
 * appends an entry, DetachSenders asks senders to release this receiver, and destruction detaches
 * it from all of them with code 0.
 */
#include "framework/widgets/MessageReceiver.h"

#include "framework/widgets/MessageSender.h"

#include <algorithm>

namespace Pavo {

MessageReceiver::~MessageReceiver()
{
    // Code 0, so each sender erases its entry at once instead of marking it.
    DetachSenders(0, nullptr);
}

void MessageReceiver::OnSenderDetached(MessageSender*) {}

void MessageReceiver::AddSender(MessageSender* sender)
{
    mSenders.push_back(sender);
}

void MessageReceiver::DetachSenders(int code, MessageSender* sender)
{
    if (sender) {
        sender->ReleaseReceiver(code, this);
        auto it = std::find(mSenders.begin(), mSenders.end(), sender);
        if (it != mSenders.end())
            mSenders.erase(it);
        return;
    }
    // Taken out before the sender hears of it, so its handler may touch this list.
    while (!mSenders.empty()) {
        MessageSender* entry = mSenders.front();
        mSenders.pop_front();
        entry->ReleaseReceiver(code, this);
    }
}

void MessageReceiver::RemoveSender(MessageSender* sender)
{
    // The handler runs before the entry is erased, so it still finds the sender in mSenders.
    OnSenderDetached(sender);
    auto it = std::find(mSenders.begin(), mSenders.end(), sender);
    if (it != mSenders.end())
        mSenders.erase(it);
}

} // namespace Pavo
