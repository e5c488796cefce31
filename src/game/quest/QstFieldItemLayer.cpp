#include "src/game/quest/QstFieldItemLayer.h"

#include "src/game/quest/HintCandidate.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

namespace Pavo {

namespace {

// The kind a click on the state would have: its action's, else the hand for a state with a text.
int32_t StateCursorKind(QstItemState* state, std::string& text)
{
    if (!state->mOnClickAction.empty()) {
        const int32_t kind = state->mItem->ItemActionHitTest(state->mItem, state->mOnClickAction, text, nullptr);
        if (kind != CursorNone)
            return kind;
    }
    if (state->mNoHint)
        return CursorNone;
    return state->mHintId.empty() ? CursorNone : CursorHint;
}

} // namespace

QstFieldItemLayer::QstFieldItemLayer(QstLayer* layer, QstItemState* state) : QstFieldLayer(layer), mState(state)
{
    mLayer->SetActive(true, true);
}

bool QstFieldItemLayer::MatchesFilter(bool items, bool, bool anyActive, bool anyGroup, bool anyVisible)
{
    const QstLayerData* data = mLayer->mData;
    return items && (data->mGroupVisible || anyGroup) && (data->mVisible || anyVisible) &&
           (mLayer->mActive || anyActive);
}

void QstFieldItemLayer::OnClick(int32_t x, int32_t y)
{
    if (mLayer->mData->mDisabled || mLayer->IsFading())
        return;
    if (mField && mField->OnFieldClick(x, y, this))
        return;
    mState->OnClick();
}

bool QstFieldItemLayer::GetUseTarget(std::string& itemName, std::string& stateName)
{
    QstItem* item = mState->mItem;
    itemName = item->mFullName;
    stateName = item->mCurrentState ? item->mCurrentState->mName : std::string();
    return true;
}

bool QstFieldItemLayer::TryUseHeldItem(QstItem* heldItem)
{
    if (!heldItem || !heldItem->mCurrentState)
        return false;
    QstItem* item = mState->mItem;
    const std::string stateName = item->mCurrentState ? item->mCurrentState->mName : std::string();
    return heldItem->mCurrentState->UseItem(item->mFullName, stateName);
}

bool QstFieldItemLayer::FilterHover(int32_t x, int32_t y, int32_t& cursorKind)
{
    return mField && mField->FilterItemHover(x, y, this, cursorKind);
}

int32_t QstFieldItemLayer::GetCursorType(std::string& text)
{
    return StateCursorKind(mState, text);
}

QstItemState* QstFieldItemLayer::GetExitState(std::string& textKey)
{
    if (!IsInteractive() || mState->mOnClickAction.empty())
        return nullptr;
    std::string text;
    std::string key;
    if (mState->mItem->ItemActionHitTest(mState->mItem, mState->mOnClickAction, text, &key) != CursorLeave)
        return nullptr;
    textKey = key;
    return mState;
}

void QstFieldItemLayer::CollectHintCandidates(const std::vector<HintPoolEntry>& poolItems,
                                              std::vector<HintCandidate>& clicks, std::vector<HintCandidate>& uses)
{
    if (!IsInteractive())
        return;
    QstItem* item = mState->mItem;
    QstItemState* current = item->mCurrentState;
    if (!current)
        return;
    if (!current->mNoHint) {
        std::string text;
        const int32_t kind = StateCursorKind(current, text);
        if (kind != CursorNone && kind != CursorLeave && kind != CursorHint) {
            HintCandidate candidate;
            candidate.mField = mField;
            candidate.mLayer = this;
            candidate.mState = current;
            candidate.mItem = item;
            if (kind == CursorPopupField)
                candidate.mTargetFieldName = text;
            clicks.push_back(candidate);
        }
    }
    for (const HintPoolEntry& entry : poolItems) {
        if (!entry.mState)
            continue;
        std::vector<QstItemState::UseTarget> targets;
        entry.mState->CollectUseTargets(targets);
        for (const QstItemState::UseTarget& target : targets) {
            if (target.mNoHint || target.mTargetItem != item->mFullName || target.mTargetState != current->mName)
                continue;
            HintCandidate candidate;
            candidate.mField = mField;
            candidate.mLayer = this;
            candidate.mState = current;
            candidate.mItem = item;
            candidate.mTargetFieldName = target.mText;
            candidate.mPoolEntry = entry;
            uses.push_back(candidate);
        }
    }
}

bool QstFieldItemLayer::IgnoredForBounds()
{
    return mState->mIgnoreBounds;
}

} // namespace Pavo
