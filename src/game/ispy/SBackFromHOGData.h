// What a hidden-object level carries from the quest scene that started it and hands back when it
// is won: where to return, the won group to run and the items that go to the pool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Pavo {

class QstItem;

struct SBackFromHOGData
{
    // The scene to return to.
    std::string mSceneName;
    // The item of that scene whose script started the level; may be null.
    QstItem* mItem = nullptr;
    // May be empty.
    std::string mWonGroupName;
    // Plain item names of that scene, put into the pool on the return.
    std::vector<std::string> mItems;
    uint8_t mNoToPool = 0;
    std::string mHogItem;
};

} // namespace Pavo
