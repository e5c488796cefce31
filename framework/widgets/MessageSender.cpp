#include "framework/widgets/MessageSender.h"

#include "framework/widgets/MessageReceiver.h"

#include <algorithm>

namespace Pavo {

namespace {

template <class T> bool EraseFirst(std::list<T*>& list, T* item)
{
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end())
        return false;
    list.erase(it);
    return true;
}

} // namespace

MessageSender::~MessageSender()
{
    DetachAllReceivers();
}

void MessageSender::AddReceiver(MessageReceiver* receiver)
{
    receiver->AddSender(this);
    mReceivers.push_back(receiver);
}

void MessageSender::ReleaseReceiver(int code, MessageReceiver* receiver)
{
    if (receiver) {
        RemoveReceiver(receiver);
        OnReceiverDetached(receiver, code);
        return;
    }
    // Taken out one at a time, so a handler that touches this list finds it consistent.
    while (!mReceivers.empty()) {
        MessageReceiver* entry = mReceivers.front();
        mReceivers.pop_front();
        // The receiver's entry for this sender would otherwise outlive the sender.
        EraseFirst(entry->mSenders, static_cast<MessageSender*>(this));
        OnReceiverDetached(entry, code);
    }
}

bool MessageSender::RemoveReceiver(MessageReceiver* receiver)
{
    return EraseFirst(mReceivers, receiver);
}

void MessageSender::DetachAllReceivers()
{
    while (!mReceivers.empty()) {
        MessageReceiver* entry = mReceivers.front();
        mReceivers.pop_front();
        entry->RemoveSender(this);
    }
}

} // namespace Pavo
