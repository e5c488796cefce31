// What the hint search finds: a scene item that can usefully be clicked, or one that a pool item
// can be used on. Candidates live only for one search.
#pragma once

#include <string>
#include <vector>

namespace Pavo {

class QstField;
class QstFieldItemLayer;
class QstItem;
class QstItemState;
class QstPoolItem;

// An item lying in the pool as the search sees it: the pool's entry, the state it lies in and the
// item. Entries without an item or a state are never listed.
struct HintPoolEntry
{
    QstPoolItem* mPoolItem = nullptr;
    QstItemState* mState = nullptr;
    QstItem* mItem = nullptr;
};

class HintCandidate
{
public:
    // The field showing the scene item.
    QstField* mField = nullptr;
    QstFieldItemLayer* mLayer = nullptr;
    // The scene item's current state.
    QstItemState* mState = nullptr;
    QstItem* mItem = nullptr;
    // The field the candidate's action opens; empty when it opens none.
    std::string mTargetFieldName;
    // Use candidates only: the pool item to be used on the scene item.
    HintPoolEntry mPoolEntry;

    // A particle cue on the scene item: "Hint" when asked, else the scene cluster's "flash_" effect.
    // Only a field on screen (with a parent) shows one; true when a cue was added.
    bool ShowCue(bool useHint) const;
};

using HintCandidateList = std::vector<HintCandidate>;
using HintPoolList = std::vector<HintPoolEntry>;

} // namespace Pavo
