#include "src/game/ispy/TMessenger.h"

#include <algorithm>
#include <map>

namespace Pavo {

TMessageData::TMessageData(int value) : mValue(value) {}

TMessageData::TMessageData(TPicture* picture) : mPicture(picture) {}

TMessageData::TMessageData(TPaintElement* element) : mElement(element) {}

TMessageData::TMessageData(TLevel* level) : mLevel(level) {}

namespace {

// Never destroyed: messengers that outlive static destruction (a store cleared late at exit)
// still find their lists.
std::map<int, std::vector<TMessenger*>>& Table()
{
    static auto* table = new std::map<int, std::vector<TMessenger*>>();
    return *table;
}

} // namespace

std::vector<TMessenger*>& TMessenger::Subscribers(int id)
{
    return Table()[id];
}

const std::vector<TMessenger*>* TMessenger::FindSubscribers(int id)
{
    auto& table = Table();
    auto found = table.find(id);
    return found != table.end() ? &found->second : nullptr;
}

TMessageData& TMessenger::EmptyMessageData()
{
    static TMessageData empty;
    return empty;
}

TMessenger::TMessenger(const TMessenger& other) : mIds(other.mIds) {}

TMessenger& TMessenger::operator=(const TMessenger& other)
{
    // Only the list is copied; this messenger keeps its own subscriptions, which its destructor
    // must find, so none may be dropped from the list here.
    for (int id : other.mIds)
        if (std::find(mIds.begin(), mIds.end(), id) == mIds.end())
            mIds.push_back(id);
    return *this;
}

TMessenger::~TMessenger()
{
    for (int id : mIds) {
        auto* list = const_cast<std::vector<TMessenger*>*>(FindSubscribers(id));
        if (!list)
            continue;
        auto found = std::find(list->begin(), list->end(), this);
        if (found != list->end())
            list->erase(found);
    }
}

void TMessenger::OnMessage(int, TMessenger*, TMessageData*) {}

void TMessenger::Subscribe(int id)
{
    if (std::find(mIds.begin(), mIds.end(), id) == mIds.end())
        mIds.push_back(id);
    std::vector<TMessenger*>& list = Subscribers(id);
    if (std::find(list.begin(), list.end(), this) == list.end())
        list.push_back(this);
}

void TMessenger::Send(int id, TMessageData* data)
{
    // By index with the size read afresh: a handler may subscribe or destroy messengers of this
    // id, which can move the list's storage; no iterator may live across the call.
    std::vector<TMessenger*>& list = Subscribers(id);
    for (size_t i = 0; i < list.size(); ++i)
        list[i]->OnMessage(id, this, data);
}

void TMessenger::Post(int id)
{
    Send(id, &EmptyMessageData());
}

} // namespace Pavo
