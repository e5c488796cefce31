// Something the player could usefully do next in a scene: click a scene item, or use a pool item
// on it. Lists of candidates live for one hint search.
#pragma once

#include <string>

namespace Pavo {

class QstField;
class QstFieldItemLayer;
class QstItem;
class QstItemState;
class QstPoolItem;

// An item of the inventory pool as the search sees it.
struct HintPoolEntry
{
    QstPoolItem* mPoolItem = nullptr;
    QstItemState* mState = nullptr;
    QstItem* mItem = nullptr;
};

struct HintCandidate
{
    QstField* mField = nullptr;
    QstFieldItemLayer* mLayer = nullptr;
    // The scene item's current state.
    QstItemState* mState = nullptr;
    QstItem* mItem = nullptr;
    // The field the candidate's action would open; empty when it opens none.
    std::string mTargetFieldName;
    // Use candidates only.
    HintPoolEntry mPoolEntry;
};

} // namespace Pavo
