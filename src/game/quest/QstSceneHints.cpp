// The hint search of a quest scene and what it drives: the hint the player asks for, the idle
// glint, the developer view, and the cue a candidate shows.
#include "src/game/quest/QstScene.h"

#include "src/Lang.h"
#include "src/game/quest/HintCandidate.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstItemStateDraw.h"
#include "src/game/quest/QstPoolData.h"

#include "framework/app/RectCenter.h"
#include "framework/base/Random.h"
#include "framework/particles/ParticlesCommon.h"
#include "framework/particles/ParticlesWidget.h"

#include <algorithm>

namespace Pavo {

bool HintCandidate::ShowCue(bool useHint) const
{
    // A field off screen gets no cue; the hint still counts as given.
    if (!mField || !mField->mParent || !mState)
        return false;
    const std::string name = useHint ? std::string("Hint") : "flash_" + mField->mScene->GetCluster();
    const Vector2F at = mState->mHasHintPos
                            ? Vector2F(static_cast<float>(mState->mHintX), static_cast<float>(mState->mHintY))
                            : GetRectCenter(mState->GetBounds());
    ParticlesCommon* effect = CreateParticleEffect(name);
    effect->SetLooping(false);
    effect->StartAt(at);
    ParticlesWidget* widget = new ParticlesWidget(effect, mField);
    mField->AddChild(widget);
    mField->AddParticlesWidget(widget);
    return true;
}

namespace {

// One reachability question over one search's lists. The path holds the fields the question has
// gone through: a field already on it holds nothing, which ends cycles of fields that open one
// another, and no path is longer than the scene's field count.
class ReachabilityWalk
{
public:
    ReachabilityWalk(QstScene* scene, const HintCandidateList& clicks, const HintCandidateList& uses,
                     const std::string& startField)
        : mScene(scene), mClicks(clicks), mUses(uses), mPath{startField}
    {
    }

    bool IsReachable(const HintCandidate& candidate, const std::string& fieldName)
    {
        if (!candidate.mItem || candidate.mItem->mListener->GetScene() != mScene)
            return false;
        if (!candidate.mField || candidate.mField->mName != fieldName)
            return false;
        const std::string& target = candidate.mTargetFieldName;
        if (target.empty())
            return true;
        // Opening such a field (a puzzle) is itself the hint.
        QstField* targetField = mScene->FindField(target);
        if (targetField && targetField->IsHintExcluded())
            return true;
        if (std::find(mPath.begin(), mPath.end(), target) != mPath.end() ||
            mPath.size() > mScene->mFields.size())
            return false;
        mPath.push_back(target);
        bool found = AnyReachable(mClicks, target) || AnyReachable(mUses, target);
        mPath.pop_back();
        return found;
    }

private:
    bool AnyReachable(const HintCandidateList& list, const std::string& fieldName)
    {
        for (const HintCandidate& candidate : list)
            if (IsReachable(candidate, fieldName))
                return true;
        return false;
    }

    QstScene* mScene;
    const HintCandidateList& mClicks;
    const HintCandidateList& mUses;
    std::vector<std::string> mPath;
};

// The runtime's timers run the search: the idle glint and the developer view.
void RunHintEvent(QstScene* scene, QstScene::HintEvent event)
{
    if (event == QstScene::HintEvent::IdleGlint)
        scene->ShowIdleGlint();
    else
        scene->ShowAllHintCues();
}

// Set once at start-up, before any scene updates.
const bool gHintHookSet = (QstScene::SetHintHook(&RunHintEvent), true);

// Those that open a field first: each goes before the ones placed so far.
void Place(HintCandidateList& list, const HintCandidate& candidate)
{
    if (candidate.mTargetFieldName.empty())
        list.push_back(candidate);
    else
        list.insert(list.begin(), candidate);
}

} // namespace

bool QstScene::IsReachable(const HintCandidate& candidate, const std::string& fieldName,
                           const HintCandidateList& clicks, const HintCandidateList& uses)
{
    return ReachabilityWalk(this, clicks, uses, fieldName).IsReachable(candidate, fieldName);
}

void QstScene::CollectPoolEntries(HintPoolList& entries)
{
    if (!mPool)
        return;
    for (QstPoolPlace& place : mPool->mPlaces) {
        QstPoolItem* entry = place.mItem;
        // A saved entry whose item or state is gone is never offered.
        if (!entry || !entry->IsComplete() || !entry->mStateDraw->mState)
            continue;
        entries.push_back({entry, entry->mStateDraw->mState, entry->mItem});
    }
}

void QstScene::CollectHintCandidates(HintCandidateList& clicks, HintCandidateList& uses)
{
    clicks.clear();
    uses.clear();
    HintPoolList pool;
    CollectPoolEntries(pool);
    HintCandidateList foundClicks;
    HintCandidateList foundUses;
    // Every declared field, open or not: a closed close-up may hold what a door leads to.
    for (auto& [name, field] : mFields) {
        for (QstFieldLayer* layer : field->mLayers) {
            const size_t clicksBefore = foundClicks.size();
            const size_t usesBefore = foundUses.size();
            layer->CollectHintCandidates(pool, foundClicks, foundUses);
            // A field never shown has not told its layers yet which field they are in.
            for (size_t i = clicksBefore; i < foundClicks.size(); ++i)
                foundClicks[i].mField = field;
            for (size_t i = usesBefore; i < foundUses.size(); ++i)
                foundUses[i].mField = field;
        }
    }
    if (mFieldStack.empty())
        return;
    const std::string top = mFieldStack.back()->mName;
    for (const HintCandidate& candidate : foundClicks)
        if (IsReachable(candidate, top, foundClicks, foundUses))
            Place(clicks, candidate);
    for (const HintCandidate& candidate : foundUses)
        if (IsReachable(candidate, top, foundClicks, foundUses))
            Place(uses, candidate);
}

bool QstScene::ShowHint()
{
    HintCandidateList clicks;
    HintCandidateList uses;
    CollectHintCandidates(clicks, uses);
    if (!clicks.empty()) {
        clicks.front().ShowCue(true);
        return true;
    }
    if (uses.empty()) {
        ShowMessage((*Lang::Instance())("Interface", "NoMoreHints"), -1);
        return false;
    }
    // The cue sits on the scene item; the pool item glints and keeps the panel up.
    const HintCandidate& use = uses.front();
    use.ShowCue(true);
    if (mPool)
        mPool->HighlightItem(use.mPoolEntry.mItem);
    return true;
}

void QstScene::ShowIdleGlint()
{
    HintCandidateList clicks;
    HintCandidateList uses;
    CollectHintCandidates(clicks, uses);
    // Large things are seen anyway: the glint is for what is easily missed.
    std::erase_if(clicks, [](const HintCandidate& candidate) {
        const RectF bounds = candidate.mState->GetBounds();
        return bounds.mWidth * bounds.mHeight > kIdleGlintMaxArea;
    });
    const size_t count = clicks.size() + uses.size();
    if (count == 0)
        return;
    const size_t index = gMersenneRandom.Next() % count;
    const HintCandidate& chosen = index < clicks.size() ? clicks[index] : uses[index - clicks.size()];
    chosen.ShowCue(false);
}

void QstScene::ShowAllHintCues()
{
    HintCandidateList clicks;
    HintCandidateList uses;
    CollectHintCandidates(clicks, uses);
    for (const HintCandidate& candidate : clicks)
        candidate.ShowCue(true);
    for (const HintCandidate& candidate : uses) {
        candidate.ShowCue(true);
        // The glint alone: no 3 s hold of the panel.
        if (candidate.mPoolEntry.mPoolItem)
            candidate.mPoolEntry.mPoolItem->StartGlint();
    }
}

} // namespace Pavo
