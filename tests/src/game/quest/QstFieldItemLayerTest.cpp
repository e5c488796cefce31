// Field layers as the hint engine and the field see them: the filter over kinds of layer, the
// interactive test, plain layers that never change the cursor nor report exits or candidates, item
// layers' click and use candidates, exits with their text keys, and using a held item.
#include "QfFieldFixture.h"

#include "src/game/quest/HintCandidate.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

using FieldItemLayerTest = QfFieldFixture;

QstFieldLayer* PlainLayer(QstField* field)
{
    for (QstFieldLayer* layer : field->mLayers)
        if (!dynamic_cast<QstFieldItemLayer*>(layer))
            return layer;
    return nullptr;
}

} // namespace

TEST_F(FieldItemLayerTest, FilterTakesKindAndLooseness)
{
    QstField* field = LoadRoom();
    QstFieldLayer* plain = PlainLayer(field);
    QstFieldItemLayer* key = State("key")->mLayers[0];
    ASSERT_NE(plain, nullptr);
    struct Case
    {
        const char* what;
        bool visible, groupVisible, active;
        bool items, plainSet, anyActive, anyGroup, anyVisible;
        bool plainAnswer, itemAnswer;
    };
    const Case cases[] = {
        {"items only", true, true, true, true, false, false, false, false, false, true},
        {"plain only", true, true, true, false, true, false, false, false, true, false},
        {"hidden, strict", false, true, true, true, true, false, false, false, false, false},
        {"hidden, any visible", false, true, true, true, true, false, false, true, true, true},
        {"group hidden, strict", true, false, true, true, true, false, false, false, false, false},
        {"group hidden, any group", true, false, true, true, true, false, true, false, true, true},
        {"inactive, strict", true, true, false, true, true, false, false, false, true, false},
        {"inactive, any active", true, true, false, true, true, true, false, false, true, true},
    };
    for (const Case& c : cases) {
        for (QstFieldLayer* layer : {plain, static_cast<QstFieldLayer*>(key)}) {
            layer->mLayer->mData->mVisible = c.visible;
            layer->mLayer->mData->mGroupVisible = c.groupVisible;
            layer->mLayer->mActive = c.active;
        }
        EXPECT_EQ(plain->MatchesFilter(c.items, c.plainSet, c.anyActive, c.anyGroup, c.anyVisible), c.plainAnswer)
            << c.what;
        EXPECT_EQ(key->MatchesFilter(c.items, c.plainSet, c.anyActive, c.anyGroup, c.anyVisible), c.itemAnswer)
            << c.what;
        EXPECT_EQ(key->IsInteractive(), c.visible && c.groupVisible && c.active) << c.what;
    }
}

TEST_F(FieldItemLayerTest, PlainLayersOnlyPassClicksToTheField)
{
    QstField* field = LoadRoom();
    QstFieldLayer* plain = PlainLayer(field);
    std::string text = "untouched";
    EXPECT_EQ(plain->GetCursorType(text), CursorNone);
    EXPECT_EQ(plain->GetExitState(text), nullptr);
    std::string item, state;
    EXPECT_FALSE(plain->GetUseTarget(item, state));
    EXPECT_FALSE(plain->TryUseHeldItem(mScene->FindItem("coin")));
    int32_t kind = 3;
    EXPECT_FALSE(plain->FilterHover(0, 0, kind));
    EXPECT_EQ(kind, 3);
    HintPoolList pool{{nullptr, State("coin"), mScene->FindItem("coin")}};
    HintCandidateList clicks, uses;
    plain->CollectHintCandidates(pool, clicks, uses);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(uses.empty());
    EXPECT_EQ(text, "untouched");
    // Its click reaches the field's OnFieldClick with no layer: for a plain field, the face for a
    // click on nothing.
    Click(field, Point(Centre("lock").mX + 30, Centre("lock").mY + 25));
    EXPECT_EQ(mFaces.mFaces, std::vector<int32_t>{AvatarFaceRequest::kClickedNothing});
}

TEST_F(FieldItemLayerTest, ClickAndUseCandidatesAndExits)
{
    QstField* field = LoadRoom();
    GiveClick("key", CursorAction);
    GiveClick("box", CursorPopupField);
    GiveClick("door", CursorLeave, "scene_garden");
    State("note")->mHintId = "note_text";
    GiveUse("coin", "lock", "shut");
    GiveUse("coin", "key", "normal");
    // A use whose action answers the hand kind is no use target.
    GiveUse("coin", "note", "", CursorHint);
    HintPoolList pool{{nullptr, State("coin"), mScene->FindItem("coin")}};
    HintCandidateList clicks, uses;
    for (QstFieldLayer* layer : field->mLayers)
        layer->CollectHintCandidates(pool, clicks, uses);
    // Clicks: the key (kind 4) and the box with the text of its query as the field it opens; not
    // the exit, the hand-only note or the plain lock.
    ASSERT_EQ(clicks.size(), 2u);
    std::map<std::string, std::string> clicked;
    for (const HintCandidate& c : clicks) {
        clicked[c.mItem->mName] = c.mTargetFieldName;
        EXPECT_EQ(c.mField, field);
        EXPECT_EQ(c.mState, c.mItem->mCurrentState);
        EXPECT_EQ(c.mLayer->mState->mItem, c.mItem);
    }
    EXPECT_EQ(clicked, (std::map<std::string, std::string>{{"key", ""}, {"box", "probe:qf.box.click"}}));
    // Uses: on the lock and on the key, each with the use's text and the pool record.
    ASSERT_EQ(uses.size(), 2u);
    std::map<std::string, std::string> used;
    for (const HintCandidate& c : uses) {
        used[c.mItem->mName] = c.mTargetFieldName;
        EXPECT_EQ(c.mPoolEntry.mState, State("coin"));
    }
    EXPECT_EQ(used, (std::map<std::string, std::string>{{"lock", "probe:qf.coin.use.lock"},
                                                          {"key", "probe:qf.coin.use.key"}}));

    // A use marked no-hint, a state marked no-hint, or a hidden layer give nothing.
    mScene->FindItem("coin")->mCurrentState->mOnUse[0].mNoHint = true;
    State("key")->mNoHint = true;
    State("box")->mLayers[0]->mLayer->mData->mGroupVisible = false;
    clicks.clear();
    uses.clear();
    for (QstFieldLayer* layer : field->mLayers)
        layer->CollectHintCandidates(pool, clicks, uses);
    EXPECT_TRUE(clicks.empty());
    ASSERT_EQ(uses.size(), 1u);
    EXPECT_EQ(uses[0].mItem->mName, "key");
    State("box")->mLayers[0]->mLayer->mData->mGroupVisible = true;

    // The exit state with its key, only while interactive.
    std::string key;
    QstFieldItemLayer* door = State("door")->mLayers[0];
    EXPECT_EQ(door->GetExitState(key), State("door"));
    EXPECT_EQ(key, "scene_garden");
    door->mLayer->mActive = false;
    key.clear();
    EXPECT_EQ(door->GetExitState(key), nullptr);
    EXPECT_EQ(key, "");
    EXPECT_EQ(State("key")->mLayers[0]->GetExitState(key), nullptr);

    // Using the held coin on the lock through the layer runs the use; on the note it runs none.
    std::string item, state;
    QstFieldItemLayer* lock = State("lock")->mLayers[0];
    EXPECT_TRUE(lock->GetUseTarget(item, state));
    EXPECT_EQ(item, "qf_popup:lock");
    EXPECT_EQ(state, "shut");
    EXPECT_TRUE(lock->TryUseHeldItem(mScene->FindItem("coin")));
    EXPECT_FALSE(State("knob")->mLayers[0]->TryUseHeldItem(mScene->FindItem("coin")));
}
