// A field under the mouse: the cursor kind over each kind of thing, the 9-point hover, clicks and
// the faces they ask of the avatar, an exit leading out wherever its door cursor shows, the
// item in hand used on a target or on nothing or kept, and the two buttons with their lock.
#include "QfFieldFixture.h"

#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolItemDrag.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

class FieldInputTest : public QfFieldFixture
{
protected:
    // The coin picked from the pool and held.
    void HoldCoin()
    {
        mScene->mPool = &mPool;
        QstItem* coin = mScene->FindItem("coin");
        mPool.PutItem(coin, "pool", "", nullptr, true, nullptr, nullptr);
        ASSERT_TRUE(mPool.ContainsItem(coin));
        mDrag = std::make_unique<QstPoolItemDrag>(coin);
        mPool.mHeldDrag = mDrag.get();
    }
    void TearDown() override
    {
        if (mScene)
            mScene->mPool = nullptr;
        mPool.mHeldDrag = nullptr;
        QfFieldFixture::TearDown();
    }

    QstPoolData mPool;
    std::unique_ptr<QstPoolItemDrag> mDrag;
};

} // namespace

TEST_F(FieldInputTest, AppCursorForEachKind)
{
    const int32_t expected[][2] = {{0, 1}, {1, 3}, {2, 1}, {3, 5}, {4, 4}, {5, 4}, {6, 5}, {7, 1}, {-1, 1}};
    for (const auto& c : expected)
        EXPECT_EQ(QstField::AppCursorFor(c[0]), c[1]) << c[0];
}

TEST_F(FieldInputTest, CursorKindUnderATableOfPoints)
{
    QstField* field = LoadRoom();
    GiveClick("key", CursorAction);
    GiveClick("door", CursorLeave, "scene_garden");
    GiveClick("box", CursorPopupField);
    State("note")->mHintId = "note_text";
    State("note")->mHintIdDone = true;
    const Point key = Centre("key");
    const Point back(Centre("lock").mX + 30, Centre("lock").mY + 25);
    struct Case
    {
        const char* what;
        Point at;
        int32_t kind;
        const char* hovered; // item name; "" a plain layer, null no layer
    };
    const Case cases[] = {
        {"plain layer", back, CursorNone, ""},
        {"item with an action", key, CursorAction, "key"},
        {"2 px off the item's edge still hits it", Point(key.mX + 5 + 1, key.mY), CursorAction, "key"},
        {"3 px off it does not", Point(key.mX + 5 + 3, key.mY), CursorNone, ""},
        {"item without action, hint id made", Centre("note"), CursorHint, "note"},
        {"exit", Centre("door"), CursorLeave, "door"},
        {"field opener", Centre("box"), CursorPopupField, "box"},
        {"item without action or hint id", Centre("lock"), CursorNone, "lock"},
        {"close button", ButtonPoint(field->mButtons[0]), CursorNone, nullptr},
    };
    for (const Case& c : cases) {
        MoveTo(field, c.at);
        EXPECT_EQ(field->mCursorType, c.kind) << c.what;
        if (c.hovered == nullptr)
            continue;
        ASSERT_NE(field->mHoveredLayer, nullptr) << c.what;
        auto* itemLayer = dynamic_cast<QstFieldItemLayer*>(field->mHoveredLayer);
        EXPECT_EQ(itemLayer ? itemLayer->mState->mItem->mName : std::string(), c.hovered) << c.what;
        EXPECT_TRUE(field->mHoveredLayer->mHovered) << c.what;
        EXPECT_EQ(field->mExitLabelsEnabled, c.kind == CursorLeave) << c.what;
    }
    // Leaving forgets the layer and the kind.
    QstFieldLayer* last = nullptr;
    MoveTo(field, key);
    last = field->mHoveredLayer;
    mApp->mWidgetManager->OnMouseExit();
    EXPECT_EQ(field->mHoveredLayer, nullptr);
    EXPECT_FALSE(last->mHovered);
    EXPECT_EQ(field->mCursorType, CursorNone);

    // A state whose hint id is not made yet gives no hand; nor does one marked no_hint.
    State("note")->mHintId.clear();
    MoveTo(field, Centre("note"));
    EXPECT_EQ(field->mCursorType, CursorNone);
    State("note")->mHintId = "note_text";
    State("note")->mNoHint = true;
    MoveTo(field, key);
    MoveTo(field, Centre("note"));
    EXPECT_EQ(field->mCursorType, CursorNone);
}

TEST_F(FieldInputTest, ClicksReachLayersAndAskTheAvatarForAFace)
{
    QstField* field = LoadRoom();
    KeyedProbe* key = GiveClick("key", CursorAction);
    KeyedProbe* box = GiveClick("box", CursorPopupField);
    State("note")->mHintId = "note_text";
    State("note")->mHintIdDone = true;
    struct Case
    {
        const char* what;
        Point at;
        std::vector<int32_t> faces;
    };
    const Case cases[] = {
        {"an action", Centre("key"), {AvatarFaceRequest::kClickedAction}},
        {"a plain layer", Point(Centre("lock").mX + 30, Centre("lock").mY + 25), {AvatarFaceRequest::kClickedNothing}},
        {"a hint text", Centre("note"), {}},
        {"a field opener", Centre("box"), {}},
    };
    for (const Case& c : cases) {
        mFaces.mFaces.clear();
        Click(field, c.at);
        EXPECT_EQ(mFaces.mFaces, c.faces) << c.what;
    }
    EXPECT_EQ(key->mCreated.size(), 1u);
    EXPECT_EQ(box->mCreated.size(), 1u);
    // After a field opener the kind is dropped until the mouse moves again.
    EXPECT_EQ(field->mCursorType, CursorNone);

    // A disabled description or a layer still fading takes no click.
    QstFieldItemLayer* keyLayer = State("key")->mLayers[0];
    keyLayer->mLayer->mData->mDisabled = true;
    Click(field, Centre("key"));
    keyLayer->mLayer->mData->mDisabled = false;
    keyLayer->mLayer->mAlpha = 0.5f;
    Click(field, Centre("key"));
    EXPECT_EQ(key->mCreated.size(), 1u);
    keyLayer->mLayer->mAlpha = 1.0f;
    Click(field, Centre("key"));
    EXPECT_EQ(key->mCreated.size(), 2u);
}

TEST_F(FieldInputTest, AnEffectOverlayLetsHoverAndClicksThroughToTheItemUnderIt)
{
    WriteScene("qf_overlay",
               "<Scene ambient_sounds=\"hall\"><Field name=\"main\" mask=\"room/\">"
               "<Item name=\"key\"><State name=\"normal\" image=\"room/key\"/></Item></Field></Scene>",
               "qf_overlay");
    mScene = MakeScene("qf_overlay");
    mScene->mAvatar = &mFaces;
    mScene->SetBounds(0, 0, mApp->mWidth, mApp->mHeight);
    mApp->mWidgetManager->AddChild(mScene);
    mScene->Prepare();
    QstField* field = mScene->FindField("main");
    ASSERT_NE(field, nullptr);
    KeyedProbe* key = GiveClick("key", CursorAction);
    QstFieldLayer* glow = nullptr;
    for (QstFieldLayer* layer : field->mLayers)
        if (layer->GetOrder() == 600) // painted at depth 6, above the key's 2
            glow = layer;
    ASSERT_NE(glow, nullptr);
    ASSERT_FALSE(glow->mLayer->mData->mMouseVisible) << "the \"_fx\" name";

    MoveTo(field, Centre("key"));
    EXPECT_EQ(field->mCursorType, CursorAction);
    auto* hovered = dynamic_cast<QstFieldItemLayer*>(field->mHoveredLayer);
    EXPECT_EQ(hovered ? hovered->mState->mItem->mName : std::string(), "key");
    Click(field, Centre("key"));
    EXPECT_EQ(key->mCreated.size(), 1u);

    // The glow covers the key: were it mouse-visible, it would take the mouse.
    glow->mLayer->mData->mMouseVisible = true;
    MoveTo(field, Point(0, 0));
    MoveTo(field, Centre("key"));
    EXPECT_EQ(field->mHoveredLayer, glow);
    EXPECT_EQ(field->mCursorType, CursorNone);
    glow->mLayer->mData->mMouseVisible = false;
}

TEST_F(FieldInputTest, AnExitLeadsOutWhereverTheDoorCursorShowsAndNowhereElse)
{
    WriteLang(L"[Scenes]\r\nscene_garden=To the garden\r\n");
    QstField* field = LoadRoom();
    KeyedProbe* door = GiveClick("door", CursorLeave, "scene_garden");
    const Point centre = Centre("door");
    // The door's own picture leads out, label or not (before an update there is none); leaving
    // asks the avatar for no face.
    Click(field, centre);
    EXPECT_EQ(field->mCursorType, CursorLeave);
    EXPECT_EQ(door->mCreated.size(), 1u);
    EXPECT_TRUE(mFaces.mFaces.empty());

    field->Update(0.01f);
    ASSERT_EQ(field->mExitLabels.size(), 1u);
    const ExitLabel& label = field->mExitLabels.begin()->second;
    EXPECT_EQ(label.mText, L"To the garden");
    EXPECT_EQ(label.mState, State("door"));
    // Its circle (where its sign shows) encloses the exit's bounds: beside the exit (3 px off its
    // edge) is inside, beyond is not. However the pointer comes there, the door shows and a click
    // leads out; beyond it the arrow shows and a click there does nothing.
    const Point beside(centre.mX + 13, centre.mY);
    const Point beyond(centre.mX + 16, centre.mY + 10);
    for (const Point& from : {centre, Centre("key"), beyond}) {
        const size_t before = door->mCreated.size();
        MoveTo(field, from);
        MoveTo(field, beside);
        EXPECT_TRUE(label.mHovered);
        EXPECT_EQ(field->mCursorType, CursorLeave);
        Click(field, beside);
        EXPECT_EQ(door->mCreated.size(), before + 1);
    }
    MoveTo(field, beyond);
    EXPECT_FALSE(label.mHovered);
    EXPECT_EQ(field->mCursorType, CursorNone);
    const size_t before = door->mCreated.size();
    Click(field, beyond);
    EXPECT_EQ(door->mCreated.size(), before);
    EXPECT_EQ(mFaces.mFaces, std::vector<int32_t>{AvatarFaceRequest::kClickedNothing});

    // Shown while the mouse is on the exit; it fades out and goes once the exit is left.
    MoveTo(field, centre);
    for (int i = 0; i < 40; ++i)
        field->Update(0.01f);
    EXPECT_EQ(label.mVisibility, 1.0f);
    EXPECT_EQ(label.mPulse, 1.0f);
    MoveTo(field, Centre("key"));
    door->mKind = CursorNone;
    for (int i = 0; i < 40 && !field->mExitLabels.empty(); ++i)
        field->Update(0.01f);
    EXPECT_TRUE(field->mExitLabels.empty());
}

TEST_F(FieldInputTest, HeldItemUsedOnATargetOnNothingOrKept)
{
    QstField* field = LoadRoom();
    KeyedProbe* use = GiveUse("coin", "lock", "shut");
    HoldCoin();
    // The hovered layer gives no kind while an item is in hand.
    GiveClick("key", CursorAction);
    MoveTo(field, Centre("key"));
    EXPECT_EQ(field->mCursorType, CursorNone);

    // On nothing that uses it: back to the pool, face 2.
    Click(field, Centre("key"));
    EXPECT_EQ(mPool.mHeldDrag, nullptr);
    EXPECT_TRUE(use->mCreated.empty());
    EXPECT_EQ(mFaces.mFaces, std::vector<int32_t>{AvatarFaceRequest::kClickedNothing});

    // On its target, still shown here: the use runs and the item stays in hand.
    mDrag = std::make_unique<QstPoolItemDrag>(mScene->FindItem("coin"));
    mPool.mHeldDrag = mDrag.get();
    mFaces.mFaces.clear();
    Click(field, Centre("lock"));
    EXPECT_EQ(use->mCreated.size(), 1u);
    EXPECT_EQ(mPool.mHeldDrag, mDrag.get());
    EXPECT_EQ(mFaces.mFaces, std::vector<int32_t>{AvatarFaceRequest::kUsedItem});

    // A use that changes the target's state: nothing more to use it on, back to the pool.
    use->mOnCreate = [this] { mScene->FindItem("lock")->SetState("open", true); };
    mFaces.mFaces.clear();
    Click(field, Centre("lock"));
    EXPECT_EQ(use->mCreated.size(), 2u);
    EXPECT_EQ(mPool.mHeldDrag, nullptr);
    EXPECT_EQ(mFaces.mFaces, std::vector<int32_t>{AvatarFaceRequest::kUsedItem});
}

TEST_F(FieldInputTest, KeepHeldItemLooksOnlyAtThisScenesShownTargets)
{
    QstField* field = LoadRoom();
    QstItem* coin = mScene->FindItem("coin");
    EXPECT_FALSE(field->KeepHeldItem(coin));
    GiveUse("coin", "lock", "shut");
    EXPECT_TRUE(field->KeepHeldItem(coin));
    // Another scene's item is skipped; a target state other than the current one is no reason.
    coin->mCurrentState->mOnUse.back().mTargetItem = "garden:lock";
    EXPECT_FALSE(field->KeepHeldItem(coin));
    coin->mCurrentState->mOnUse.back().mTargetItem = "lock";
    EXPECT_TRUE(field->KeepHeldItem(coin));
    coin->mCurrentState->mOnUse.back().mTargetState = "open";
    EXPECT_FALSE(field->KeepHeldItem(coin));
    coin->mCurrentState->mOnUse.back().mTargetState = "";
    EXPECT_TRUE(field->KeepHeldItem(coin));
    // Not shown in this field: the drawer does not keep it.
    EXPECT_FALSE(mScene->FindField("drawer")->KeepHeldItem(coin));
    // A hidden target does not either.
    State("lock")->mLayers[0]->mLayer->mData->mVisible = false;
    EXPECT_FALSE(field->KeepHeldItem(coin));
}

TEST_F(FieldInputTest, CloseButtonEscapeAndTheCloseLock)
{
    LoadRoom();
    // The base view has no close button; a popup has.
    EXPECT_FALSE(mMain->mClosable);
    EXPECT_EQ(mMain->mButtons[0]->mShowFraction, 0.0f);
    QstField* field = OpenPopup("drawer");
    FieldButton* close = field->mButtons[0];
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->mShowFraction, 1.0f);
    // Placed centred at the bottom; the skip button centred at the top.
    EXPECT_EQ(close->mX, static_cast<int32_t>(field->mWidth * 0.5f - 0.5f * close->mWidth));
    EXPECT_EQ(close->mY, field->mHeight - close->mHeight);
    EXPECT_EQ(field->mButtons[1]->mY, 0);

    // A press and release on the button closes the field; a release elsewhere does not.
    const Point on = ButtonPoint(close);
    MoveTo(field, on);
    EXPECT_EQ(field->mHoveredButton, 0);
    EXPECT_TRUE(close->mHovered);
    const Point s = Screen(field, on);
    mApp->mWidgetManager->OnMouseDown(s.mX, s.mY, 1);
    EXPECT_TRUE(close->mPressed);
    mApp->mWidgetManager->OnMouseDrag(s.mX, s.mY - 100);
    mApp->mWidgetManager->OnMouseUp(s.mX, s.mY - 100, 1);
    EXPECT_FALSE(close->mPressed);
    EXPECT_EQ(field->mOpenTarget, 1.0f);
    Click(field, on);
    EXPECT_EQ(field->mOpenTarget, 0.0f);

    // Escape closes an open field.
    field->OnOpen();
    field->OnKeyDown(27);
    EXPECT_EQ(field->mOpenTarget, 0.0f);

    // With the close lock, Escape does nothing and the button fades away.
    field->OnOpen();
    field->DisableClose();
    EXPECT_TRUE(close->mShowFraction > 0);
    field->OnKeyDown(27);
    EXPECT_EQ(field->mOpenTarget, 1.0f);
    for (int i = 0; i < 200 && close->mShowFraction != 0; ++i)
        field->Update(0.01f);
    EXPECT_EQ(close->mShowFraction, 0.0f);
    Click(field, on);
    EXPECT_EQ(field->mOpenTarget, 1.0f);
}

TEST_F(FieldInputTest, ALockedButtonCannotBePressedUntilReady)
{
    QstField* field = LoadRoom();
    field->mSkipShown = true;
    field->OnOpen();
    FieldButton* skip = field->mButtons[1];
    skip->mLockDuration = 1.0f;
    skip->mReady = 0;
    skip->SetElapsed(0.25f);
    EXPECT_FLOAT_EQ(skip->mReady, 0.25f);
    MoveTo(field, ButtonPoint(skip));
    EXPECT_TRUE(skip->mHovered);
    skip->Press(1);
    EXPECT_FALSE(skip->mPressed);
    // Ready only once the lock has run out, and then the hover shows.
    for (int i = 0; i < 200 && skip->mReady != 1.0f; ++i)
        field->Update(0.01f);
    EXPECT_EQ(skip->mReady, 1.0f);
    for (int i = 0; i < 100; ++i)
        field->Update(0.01f);
    EXPECT_EQ(skip->mHoverFraction, 1.0f);
    EXPECT_EQ(skip->mReadyFraction, 1.0f);
    skip->Press(1);
    EXPECT_TRUE(skip->mPressed);
    // A hidden button does not press.
    skip->mPressed = false;
    skip->SetVisible(false, true);
    skip->Press(1);
    EXPECT_FALSE(skip->mPressed);
}
