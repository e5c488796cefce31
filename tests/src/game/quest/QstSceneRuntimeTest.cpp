// The scene at run time, on scenes loaded from files over a generated layer set and a real widget
// manager: the field stack (opening, covering, closing during an update, the base view that never
// closes, keys), the actions walk over every stored scene once per update step, the idle glint's
// timer on a seeded generator, the per-update clocks, preparing images (also on a loading
// thread), and the return from a hidden-object level.
#include "SceneTestSupport.h"

#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/Layer/QstLayerData.h"
#include "src/game/quest/Layer/QstPaintedLayerData.h"
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/game/quest/SceneDistortion.h"
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActor.h"

#include "framework/base/Random.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

using namespace Pavo;
using namespace QuestTest;

namespace {

// An action that runs a set number of updates, then is done; it can do a chosen thing on an update.
class StepAction : public QstAction
{
public:
    StepAction(QstScene* scene, int32_t updatesToRun, int32_t* alive)
        : QstAction(scene->mActor, nullptr), mUpdatesToRun(updatesToRun), mAlive(alive)
    {
        if (mAlive)
            ++*mAlive;
    }
    ~StepAction() override
    {
        if (mAlive)
            --*mAlive;
    }
    void Start() override {}
    void Update(float dt) override
    {
        ++mUpdates;
        mTime += dt;
        if (mOnUpdate)
            mOnUpdate(this);
        if (mUpdates >= mUpdatesToRun)
            mDone = true;
    }

    int32_t mUpdatesToRun;
    int32_t* mAlive;
    int32_t mUpdates = 0;
    float mTime = 0;
    std::function<void(StepAction*)> mOnUpdate;
};

// A scene whose close hook can open another field, as a script's closing hook would.
class HookScene : public QstScene
{
public:
    using QstScene::QstScene;
    void OnFieldClosed(QstField* field) override
    {
        QstScene::OnFieldClosed(field);
        mClosed.push_back(field->mName);
        if (!mOpenOnClose.empty())
            OpenField(std::exchange(mOpenOnClose, std::string()), true);
    }
    std::vector<std::string> mClosed;
    std::string mOpenOnClose;
};

// A parent that records keys; while it handles one it takes the focus and lets the scene update.
class KeyParent : public Widget
{
public:
    void OnKeyDown(int32_t key) override
    {
        mKeys.push_back(key);
        if (mScene && mManager) {
            mTopTargetAtKey = mScene->mFieldStack.back()->mOpenTarget;
            mManager->mFocusWidget = this;
            mScene->Update(0);
            mFocusKept = mManager->mFocusWidget == this;
        }
    }
    QstScene* mScene = nullptr;
    std::vector<int32_t> mKeys;
    float mTopTargetAtKey = -1;
    bool mFocusKept = false;
};

std::vector<std::string> StackNames(const QstScene* scene)
{
    std::vector<std::string> names;
    for (QstField* field : scene->mFieldStack)
        names.push_back(field->mName);
    return names;
}

std::vector<bool> DisabledFlags(const QstScene* scene)
{
    std::vector<bool> flags;
    for (QstField* field : scene->mFieldStack)
        flags.push_back(field->mDisabled);
    return flags;
}

bool IsChild(QstScene* scene, Widget* widget)
{
    return std::find(scene->mChildren.begin(), scene->mChildren.end(), widget) != scene->mChildren.end();
}

std::vector<std::pair<QstScene*, QstScene::HintEvent>> gHintEvents;
void RecordHint(QstScene* scene, QstScene::HintEvent event)
{
    gHintEvents.emplace_back(scene, event);
}

class SceneRuntimeTest : public SceneFixture
{
protected:
    void SetUp() override
    {
        SceneFixture::SetUp();
        mManager = mApp->mWidgetManager;
        gHintEvents.clear();
        // The hint engine installs its own; the tests see the bare scene and give it back.
        mInstalledHook = QstScene::GetHintHook();
        QstScene::SetHintHook(nullptr);
    }
    void TearDown() override
    {
        QstScene::SetHintHook(mInstalledHook);
        BYTE keys[256] = {};
        SetKeyboardState(keys);
        QstGameControllerScene* store = QstGameControllerScene::Instance();
        // Pools hold items of the test's scenes: they go first.
        for (auto& [name, pool] : store->mPools)
            delete pool;
        store->mPools.clear();
        for (auto& owned : mScenes)
            store->mStore.erase(owned->mName);
        for (auto& owned : mScenes)
            if (owned->mParent)
                owned->mParent->RemoveChild(owned.get());
        SceneFixture::TearDown();
    }
    // The room loaded from its fixture as `name`, kept in the scene store as the store would.
    template <class Scene = QstScene> Scene* Room(const std::string& name = "qs1_room")
    {
        WriteScene(name, ReadFixture("qs1_room.xml"), "qs1_room");
        auto scene = std::make_unique<Scene>(name);
        Scene* raw = scene.get();
        mScenes.push_back(std::move(scene));
        raw->Init();
        QstGameControllerScene::Instance()->mStore[name] = raw;
        return raw;
    }
    // One update step: the widget tree, then the scenes the board would update in it.
    void Step(std::initializer_list<QstScene*> scenes, float dt = 0.01f)
    {
        mManager->UpdateFrame();
        for (QstScene* scene : scenes)
            scene->Update(dt);
    }

    WidgetManager* mManager = nullptr;
    int32_t mAlive = 0;
    QstScene::HintHook mInstalledHook = nullptr;
};

} // namespace

TEST_F(SceneRuntimeTest, InitOpensTheBaseViewAtOnce)
{
    QstScene* scene = Room();
    ASSERT_EQ(StackNames(scene), (std::vector<std::string>{"main"}));
    QstField* main = scene->FindField("main");
    EXPECT_FALSE(main->mClosable);
    EXPECT_FALSE(main->mFrameDrawn);
    EXPECT_EQ(main->mOpenProgress, 1.0f);
    EXPECT_EQ(main->mOpenTarget, 1.0f);
    EXPECT_FALSE(main->mDisabled);
    EXPECT_EQ(main->mBackdrop, nullptr);
    EXPECT_TRUE(IsChild(scene, main));
    EXPECT_TRUE(Boxes().empty()) << Trace();

    // A scene without "main" opens nothing; the pool pick is then allowed and keys reach only
    // the parent.
    WriteScene("qs1_bare", "<Scene ambient_sounds=\"hall\"><Field name=\"box\" mask=\"box/\"/></Scene>",
               "qs1_room");
    QstScene* bare = MakeScene("qs1_bare");
    EXPECT_TRUE(bare->mFieldStack.empty());
    EXPECT_TRUE(bare->AllowPoolPick(nullptr, nullptr));
    KeyParent parent;
    parent.AddChild(bare);
    bare->OnKeyDown(VK_ESCAPE);
    EXPECT_EQ(parent.mKeys, (std::vector<int32_t>{VK_ESCAPE}));
    parent.RemoveChild(bare);
}

TEST_F(SceneRuntimeTest, OpenFieldStacksPopupsOverTheBase)
{
    QstScene* scene = Room();
    mManager->AddChild(scene);

    QstField* drawer = scene->OpenField("drawer", true);
    ASSERT_EQ(drawer, scene->FindField("drawer"));
    EXPECT_TRUE(drawer->mClosable);
    EXPECT_EQ(drawer->mOpenProgress, 0.0f);
    EXPECT_EQ(drawer->mOpenTarget, 1.0f);
    ASSERT_NE(drawer->mBackdrop, nullptr);
    // The backdrop lies under its field; a click on it closes the field.
    DarkBack* backdrop = drawer->mBackdrop;
    auto at = [&](Widget* w) {
        return std::distance(scene->mChildren.begin(), std::find(scene->mChildren.begin(), scene->mChildren.end(), w));
    };
    ASSERT_TRUE(IsChild(scene, backdrop));
    EXPECT_LT(at(backdrop), at(drawer));
    backdrop->mCloseCallback();
    EXPECT_EQ(drawer->mOpenTarget, 0.0f);
    drawer->mOpenTarget = 1.0f;

    EXPECT_NE(scene->OpenField("box", true), nullptr);
    EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main", "drawer", "box"}));
    EXPECT_EQ(DisabledFlags(scene), (std::vector<bool>{true, true, false}));
    EXPECT_TRUE(Boxes().empty());

    // A name the scene lacks: one line, nothing opened.
    EXPECT_EQ(scene->OpenField("cupboard", true), nullptr);
    EXPECT_EQ(LogCount("Scene \"qs1_room\": no field \"cupboard\" to open"), 1);
    EXPECT_EQ(scene->mFieldStack.size(), 3u);
    mManager->RemoveChild(scene);
}

TEST_F(SceneRuntimeTest, ReopeningAFieldOnScreenRaisesItWithOneBackdrop)
{
    QstScene* scene = Room();
    mManager->AddChild(scene);
    auto backdrops = [&] {
        std::vector<DarkBack*> found;
        for (Widget* child : scene->mChildren)
            if (auto* backdrop = dynamic_cast<DarkBack*>(child))
                found.push_back(backdrop);
        return found;
    };
    auto at = [&](Widget* w) {
        return std::distance(scene->mChildren.begin(), std::find(scene->mChildren.begin(), scene->mChildren.end(), w));
    };
    // Until the stack holds only the base view and every backdrop has faded out and left.
    auto closeAll = [&] {
        for (int i = 0; i < 400 && (scene->mFieldStack.size() > 1 || !backdrops().empty()); ++i) {
            if (scene->mFieldStack.size() > 1 && scene->mFieldStack.back()->mOpenTarget != 0)
                scene->CloseTopField();
            Step({scene});
        }
        EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main"}));
        EXPECT_TRUE(backdrops().empty());
        EXPECT_FALSE(scene->FindField("main")->mDisabled);
    };

    // Covered by another popup: the box says so, and the field comes to the top with its backdrop.
    QstField* drawer = scene->OpenField("drawer", true);
    DarkBack* drawerBack = drawer->mBackdrop;
    QstField* box = scene->OpenField("box", true);
    for (int i = 0; i < 50; ++i)
        Step({scene});
    EXPECT_EQ(scene->OpenField("drawer", true), drawer);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Try to add field \"drawer\", thats already on screen"}));
    EXPECT_NE(Trace().find("caption=\"Error\""), std::string::npos) << Trace();
    EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main", "box", "drawer"}));
    EXPECT_EQ(DisabledFlags(scene), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(drawer->mBackdrop, drawerBack);
    EXPECT_EQ(backdrops(), (std::vector<DarkBack*>{box->mBackdrop, drawerBack}));
    EXPECT_LT(at(box), at(drawerBack));
    EXPECT_LT(at(drawerBack), at(drawer));
    EXPECT_EQ(drawer->mOpenProgress, 1.0f);
    // Its backdrop's click closes it, once.
    drawerBack->mCloseCallback();
    EXPECT_EQ(drawer->mOpenTarget, 0.0f);
    closeAll();
    EXPECT_FALSE(IsChild(scene, drawer));
    EXPECT_FALSE(IsChild(scene, box));

    // On top already, or still fading out after a close: one entry, one live backdrop.
    drawer = scene->OpenField("drawer", true);
    for (int i = 0; i < 50; ++i)
        Step({scene});
    EXPECT_EQ(scene->OpenField("drawer", true), drawer);
    EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main", "drawer"}));
    EXPECT_EQ(backdrops().size(), 1u);
    drawer->Close();
    Step({scene});
    EXPECT_EQ(scene->OpenField("drawer", true), drawer);
    EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main", "drawer"}));
    EXPECT_EQ(drawer->mOpenTarget, 1.0f);
    ASSERT_NE(drawer->mBackdrop, nullptr);
    EXPECT_EQ(drawer->mBackdrop->mTargetFraction, 1.0f);
    EXPECT_EQ(at(drawer->mBackdrop) + 1, at(drawer));
    for (int i = 0; i < 100; ++i)
        Step({scene});
    EXPECT_EQ(backdrops(), (std::vector<DarkBack*>{drawer->mBackdrop}));
    EXPECT_FALSE(drawer->mClosed);

    // The base view asked for again (a script's popup naming "main") stays the base, as it was.
    QstField* main = scene->FindField("main");
    for (bool asPopup : {true, false}) {
        EXPECT_EQ(scene->OpenField("main", asPopup), main);
        EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main", "drawer"}));
        EXPECT_EQ(DisabledFlags(scene), (std::vector<bool>{true, false}));
        EXPECT_FALSE(main->mClosable);
        EXPECT_EQ(main->mBackdrop, nullptr);
        EXPECT_EQ(backdrops().size(), 1u);
    }
    EXPECT_EQ(Boxes().size(), 5u);
    closeAll();
    mManager->RemoveChild(scene);
}

TEST_F(SceneRuntimeTest, ClosingFieldLeavesTheStackInTheUpdateItEnds)
{
    HookScene* scene = Room<HookScene>();
    mManager->AddChild(scene);
    QstField* drawer = scene->OpenField("drawer", true);
    for (int i = 0; i < 5; ++i)
        Step({scene});
    QstField* box = scene->OpenField("box", true);
    // The middle field closes while the one above it still fades in.
    drawer->Close();
    bool seenClosed = false;
    for (int i = 0; i < 200 && !seenClosed; ++i) {
        const float boxBefore = box->mOpenProgress;
        Step({scene});
        if (drawer->mClosed) {
            seenClosed = true;
            EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main", "box"}));
            // The field above was updated in the same walk.
            EXPECT_GT(box->mOpenProgress, boxBefore);
            EXPECT_FALSE(IsChild(scene, drawer));
            EXPECT_EQ(DisabledFlags(scene), (std::vector<bool>{true, false}));
        } else {
            EXPECT_EQ(scene->mFieldStack.size(), 3u);
        }
    }
    ASSERT_TRUE(seenClosed);
    EXPECT_EQ(scene->mClosed, (std::vector<std::string>{"drawer"}));

    // A close hook that opens a field during the walk: the walk goes on and the new field is on top.
    scene->mOpenOnClose = "chest";
    box->Close();
    for (int i = 0; i < 200 && box->mClosed == false; ++i)
        Step({scene});
    EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main", "chest"}));
    EXPECT_EQ(DisabledFlags(scene), (std::vector<bool>{true, false}));
    mManager->RemoveChild(scene);
}

TEST_F(SceneRuntimeTest, TopFieldClosingNeverTakesTheBaseView)
{
    QstScene* scene = Room();
    mManager->AddChild(scene);
    QstField* main = scene->FindField("main");

    // Only "main" on screen: closing the top popup closes nothing, Escape does nothing.
    scene->CloseTopField();
    scene->OnKeyDown(VK_ESCAPE);
    for (int i = 0; i < 50; ++i)
        Step({scene});
    EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main"}));
    EXPECT_EQ(main->mOpenTarget, 1.0f);
    EXPECT_TRUE(scene->AllowPoolPick(nullptr, nullptr));

    // The script that closes the top popup, run with only "main" on screen: the base stays.
    QstItem* key = scene->FindItem("key");
    ASSERT_NE(scene->CreateAction(key, "key.normal_OnClick", true, true), nullptr);
    for (int i = 0; i < 50; ++i)
        Step({scene});
    EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main"}));
    EXPECT_EQ(main->mOpenTarget, 1.0f);
    EXPECT_TRUE(scene->mRunningActions.empty());

    // With a popup: the top one closes.
    QstField* drawer = scene->OpenField("drawer", true);
    scene->CreateAction(key, "key.normal_OnClick", true, true);
    EXPECT_EQ(drawer->mOpenTarget, 0.0f);
    for (int i = 0; i < 200 && scene->mFieldStack.size() > 1; ++i)
        Step({scene});
    EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main"}));
    EXPECT_TRUE(drawer->mClosed);
    mManager->RemoveChild(scene);
}

TEST_F(SceneRuntimeTest, KeysGoToTheParentFirstThenTheTopField)
{
    QstScene* scene = Room();
    KeyParent parent;
    parent.mScene = scene;
    mManager->AddChild(&parent);
    parent.AddChild(scene);
    QstField* drawer = scene->OpenField("drawer", true);

    scene->OnKeyDown(VK_ESCAPE);
    EXPECT_EQ(parent.mKeys, (std::vector<int32_t>{VK_ESCAPE}));
    // The parent had the key before the field: the popup was still opening.
    EXPECT_EQ(parent.mTopTargetAtKey, 1.0f);
    // While the parent handled it the scene did not take the focus back.
    EXPECT_TRUE(parent.mFocusKept);
    EXPECT_EQ(drawer->mOpenTarget, 0.0f);
    // Afterwards an update takes it back.
    scene->Update(0.01f);
    EXPECT_EQ(mManager->mFocusWidget, scene);

    // Only the top field gets the key: a closable field underneath stays.
    drawer->mOpenTarget = 1.0f;
    QstField* box = scene->OpenField("box", true);
    scene->OnKeyDown(VK_ESCAPE);
    EXPECT_EQ(box->mOpenTarget, 0.0f);
    EXPECT_EQ(drawer->mOpenTarget, 1.0f);
    parent.RemoveChild(scene);
    mManager->RemoveChild(&parent);
}

TEST_F(SceneRuntimeTest, CloseFieldsAboveBaseReturnsWithOnlyTheBase)
{
    HookScene* scene = Room<HookScene>();
    mManager->AddChild(scene);
    QstField* drawer = scene->OpenField("drawer", true);
    QstField* box = scene->OpenField("box", true);
    DarkBack* drawerBack = drawer->mBackdrop;
    DarkBack* boxBack = box->mBackdrop;
    for (int i = 0; i < 10; ++i)
        Step({scene});

    scene->CloseFieldsAboveBase();
    EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main"}));
    EXPECT_EQ(DisabledFlags(scene), (std::vector<bool>{false}));
    for (QstField* field : {drawer, box}) {
        EXPECT_TRUE(field->mClosed) << field->mName;
        EXPECT_FALSE(IsChild(scene, field)) << field->mName;
        EXPECT_EQ(field->mBackdrop, nullptr) << field->mName;
    }
    // Top first, each told once.
    EXPECT_EQ(scene->mClosed, (std::vector<std::string>{"box", "drawer"}));
    // The backdrops fade out and go by themselves.
    EXPECT_EQ(drawerBack->mTargetFraction, 0.0f);
    EXPECT_EQ(boxBack->mTargetFraction, 0.0f);
    for (int i = 0; i < 200 && (IsChild(scene, drawerBack) || IsChild(scene, boxBack)); ++i)
        Step({scene});
    EXPECT_FALSE(IsChild(scene, drawerBack));
    EXPECT_FALSE(IsChild(scene, boxBack));

    // Fields reopen on that stack (as the saved state does) and nothing is closed twice.
    scene->OpenField("box", true);
    for (int i = 0; i < 50; ++i)
        Step({scene});
    EXPECT_EQ(StackNames(scene), (std::vector<std::string>{"main", "box"}));
    EXPECT_EQ(scene->mClosed.size(), 2u);
    mManager->RemoveChild(scene);
}

TEST_F(SceneRuntimeTest, ActionsOfEveryStoredSceneRunOncePerUpdateStep)
{
    QstScene* shown = Room();
    QstScene* other = Room("qs1_cellar");
    mManager->AddChild(shown);
    // The fixture's: actions left running go with their scenes after the test body.
    int32_t& alive = mAlive;
    // Counted outside the actions: a wrong walk may delete them early.
    int32_t elsewhereUpdates = 0;
    int32_t hereUpdates = 0;
    auto* elsewhere = new StepAction(other, 3, &alive);
    elsewhere->mOnUpdate = [&](StepAction*) { ++elsewhereUpdates; };
    other->mRunningActions.push_back(elsewhere);
    auto* here = new StepAction(shown, 1000, &alive);
    here->mOnUpdate = [&](StepAction*) { ++hereUpdates; };
    shown->mRunningActions.push_back(here);

    // An action of a scene not shown advances with every update of the shown scene.
    Step({shown});
    EXPECT_EQ(elsewhereUpdates, 1);
    EXPECT_FLOAT_EQ(elsewhere->mTime, 0.01f);

    // A cross-fade: both scenes update in one step, and the other one first. Still once.
    Step({other, shown});
    EXPECT_EQ(elsewhereUpdates, 2);
    EXPECT_EQ(hereUpdates, 2);
    Step({shown, other});
    EXPECT_EQ(hereUpdates, 3);
    EXPECT_EQ(elsewhereUpdates, 3);
    // Done during its third update: deleted by the next walk, not before.
    EXPECT_EQ(alive, 2);
    Step({shown});
    EXPECT_EQ(alive, 1);
    EXPECT_TRUE(other->mRunningActions.empty());
    EXPECT_EQ(hereUpdates, 4);
    mManager->RemoveChild(shown);
}

TEST_F(SceneRuntimeTest, ActionsAddedDuringTheWalkKeepItValid)
{
    QstScene* shown = Room();
    QstScene* other = Room("qs1_cellar");
    mManager->AddChild(shown);
    // The fixture's: actions left running go with their scenes after the test body.
    int32_t& alive = mAlive;
    // Each update of the first action adds actions to both lists (as a group starting children or
    // a won hidden-object group would); a done one is deleted between them.
    auto* spawner = new StepAction(shown, 3, &alive);
    std::vector<StepAction*> spawned;
    int32_t spawnerUpdates = 0;
    spawner->mOnUpdate = [&](StepAction*) {
        ++spawnerUpdates;
        for (int i = 0; i < 40; ++i) {
            QstScene* to = i % 2 ? other : shown;
            spawned.push_back(new StepAction(to, 1, &alive));
            to->mRunningActions.push_back(spawned.back());
        }
    };
    shown->mRunningActions.push_back(new StepAction(shown, 1, &alive));
    shown->mRunningActions.push_back(spawner);
    shown->mRunningActions.push_back(new StepAction(shown, 1, &alive));
    for (int i = 0; i < 10; ++i)
        Step({shown});
    EXPECT_EQ(spawnerUpdates, 3);
    EXPECT_EQ(spawned.size(), 120u);
    // Every action ran and went; the lists are empty again.
    for (int i = 0; i < 5; ++i)
        Step({shown});
    EXPECT_EQ(alive, 0);
    EXPECT_TRUE(shown->mRunningActions.empty());
    EXPECT_TRUE(other->mRunningActions.empty());
    mManager->RemoveChild(shown);
}

TEST_F(SceneRuntimeTest, GlintTimerRunsOutIntoTheHintHook)
{
    QstScene* scene = Room();
    // Unset, the glint does nothing (and the timer still restarts).
    scene->mGlintTimer = 0.005f;
    scene->Update(0.01f);
    EXPECT_GE(scene->mGlintTimer, 4.0f);

    QstScene::SetHintHook(&RecordHint);
    struct Case
    {
        float timer, dt;
        bool glints;
        float after; // when it does not glint
    };
    const Case cases[] = {
        {0.005f, 0.01f, true, 0},   // runs out inside the update: glint in the same update
        {0.02f, 0.01f, false, 0.01f},
        {0.01f, 0.01f, false, 0},   // reaches 0 exactly: the glint comes next update
        {0.0f, 0.01f, true, 0},
        {-0.02f, 0.01f, false, -0.01f},
    };
    for (const Case& c : cases) {
        gHintEvents.clear();
        scene->mGlintTimer = c.timer;
        srand(77);
        const float expected = RandomInRange({4.0f, 8.0f});
        srand(77);
        scene->Update(c.dt);
        if (c.glints) {
            ASSERT_EQ(gHintEvents.size(), 1u) << c.timer;
            EXPECT_EQ(gHintEvents[0].first, scene);
            EXPECT_EQ(gHintEvents[0].second, QstScene::HintEvent::IdleGlint);
            EXPECT_EQ(scene->mGlintTimer, expected) << c.timer;
        } else {
            EXPECT_TRUE(gHintEvents.empty()) << c.timer;
            EXPECT_FLOAT_EQ(scene->mGlintTimer, c.after) << c.timer;
        }
    }
}

TEST_F(SceneRuntimeTest, DeveloperHintViewEveryFiftiethUpdateWhileKeypadPlusIsHeld)
{
    QstScene* scene = Room();
    QstScene::SetHintHook(&RecordHint);
    scene->mGlintTimer = 1000;
    auto cues = [] {
        return std::count_if(gHintEvents.begin(), gHintEvents.end(),
                             [](auto& e) { return e.second == QstScene::HintEvent::ShowAllCues; });
    };
    for (int i = 0; i < 100; ++i)
        scene->Update(0.01f);
    EXPECT_EQ(cues(), 0);

    BYTE keys[256] = {};
    keys[VK_ADD] = 0x80;
    SetKeyboardState(keys);
    int32_t expectedAt = -1;
    for (int i = 0; i < 100; ++i) {
        scene->Update(0.01f);
        if (QstScene::GetUpdateCounter() % 50 == 0) {
            EXPECT_EQ(cues(), 1) << QstScene::GetUpdateCounter();
            expectedAt = QstScene::GetUpdateCounter();
            gHintEvents.clear();
        } else {
            EXPECT_EQ(cues(), 0) << QstScene::GetUpdateCounter();
        }
    }
    EXPECT_NE(expectedAt, -1);
}

TEST_F(SceneRuntimeTest, PerUpdateClocksDistortionAndFocus)
{
    WriteScene("qs1_wavy",
               "<Scene ambient_sounds=\"hall\" distortion=\"1\"><Field name=\"main\" mask=\"main/\"/></Scene>",
               "qs1_room");
    QstScene* scene = MakeScene("qs1_wavy");
    ASSERT_NE(scene->mDistortion, nullptr);

    // Detached: the waves stand still, the distortion runs on the frame time.
    const float wave = SeaWaveClock;
    scene->Update(0.25f);
    EXPECT_EQ(SeaWaveClock, wave);
    EXPECT_FLOAT_EQ(scene->mDistortion->mTime, 0.25f);

    // Attached: +0.01 a step whatever the frame time, and the focus comes back to the scene.
    mManager->AddChild(scene);
    Widget other;
    mManager->AddChild(&other);
    mManager->mFocusWidget = &other;
    scene->Update(0.5f);
    scene->Update(0.0f);
    EXPECT_FLOAT_EQ(SeaWaveClock, wave + 0.02f);
    EXPECT_FLOAT_EQ(scene->mDistortion->mTime, 0.75f);
    EXPECT_EQ(mManager->mFocusWidget, scene);
    mManager->RemoveChild(&other);
    mManager->RemoveChild(scene);
}

TEST_F(SceneRuntimeTest, PrepareAndUnprepareWorkOnlyOnAChange)
{
    QstScene* scene = Room();
    QstLayerData* back = scene->FindField("main")->mLayers.front()->mLayer->mData;
    QstLayerData* ring = scene->mLayers.front()->mLayer->mData;
    EXPECT_FALSE(back->mLoaded);

    scene->Prepare();
    EXPECT_TRUE(scene->mPrepared);
    EXPECT_TRUE(back->mLoaded);
    EXPECT_NE(static_cast<QstPaintedLayerData*>(back)->mImage, nullptr);
    // A second prepare does nothing: an image released meanwhile stays released.
    back->EnsureUnloaded();
    scene->Prepare();
    EXPECT_FALSE(back->mLoaded);

    scene->Unprepare();
    EXPECT_FALSE(scene->mPrepared);
    EXPECT_FALSE(ring->mLoaded);
    scene->Unprepare();
    scene->Prepare();
    EXPECT_TRUE(back->mLoaded);
    (void)ring;
}

TEST_F(SceneRuntimeTest, PrepareOnALoadingThread)
{
    QstScene* scene = Room();
    QstLayerData* back = scene->FindField("main")->mLayers.front()->mLayer->mData;
    // As the application's loading thread: the board's images, then a done flag the main thread
    // polls while it goes on drawing under the display lock.
    std::atomic<bool> done{false};
    std::thread loader([scene, &done] {
        scene->Prepare();
        done.store(true);
    });
    MemoryImage frame;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int32_t frames = 0;
    while (!done.load() && std::chrono::steady_clock::now() < deadline) {
        DisplayLock lock(GetImageHost());
        Fill(frame, 8, 8, 0xFF000000u | static_cast<uint32_t>(frames++));
    }
    loader.join();
    ASSERT_TRUE(done.load());
    EXPECT_TRUE(scene->mPrepared);
    EXPECT_TRUE(back->mLoaded);
    EXPECT_NE(static_cast<QstPaintedLayerData*>(back)->mImage, nullptr);
    // Back on the main thread a second prepare changes nothing.
    scene->Prepare();
    EXPECT_TRUE(back->mLoaded);
}

TEST_F(SceneRuntimeTest, VisibleGroupsAndCloseLocksReachTheFields)
{
    QstScene* scene = Room();
    scene->SetVisibleGroup("shine", false, true);
    EXPECT_FALSE(scene->FindField("main")->mVisibleGroups.at("shine").mVisible);
    EXPECT_FALSE(scene->FindField("drawer")->mVisibleGroups.at("shine").mVisible);
    scene->SetVisibleGroup("shine", true, true);
    EXPECT_TRUE(scene->FindField("drawer")->mVisibleGroups.at("shine").mVisible);

    QstField* drawer = scene->OpenField("drawer", true);
    scene->DisableFieldClose("drawer");
    EXPECT_TRUE(drawer->mCloseDisabled);
    EXPECT_FALSE(drawer->mClosable);
    scene->OnKeyDown(VK_ESCAPE);
    EXPECT_EQ(drawer->mOpenTarget, 1.0f);
    scene->DisableFieldClose("cupboard");
    EXPECT_EQ(LogCount("no field \"cupboard\""), 1);
}

TEST_F(SceneRuntimeTest, BackFromHOGRunsTheWonGroupAndFillsThePool)
{
    QstScene* scene = Room();
    auto* won = new ProbeAction("won_WinHOG", CursorNone);
    scene->AddActionData(won);
    QstPoolData* pool = QstGameControllerScene::Instance()->GetPool("qs1_test");

    SBackFromHOGData record;
    record.mScene = "qs1_room";
    record.mActionItem = scene->FindItem("key");
    record.mWinAction = "won_WinHOG";
    record.mPoolItems = {"ring", "nope", "coin"};
    scene->BackFromHOG(record, pool);
    EXPECT_EQ(won->mCreated, (std::vector<QstItem*>{scene->FindItem("key")}));
    for (const char* name : {"ring", "coin"}) {
        QstItem* item = scene->FindItem(name);
        EXPECT_EQ(item->mCurrentState->mName, "pool") << name;
        EXPECT_TRUE(pool->ContainsItem(item)) << name;
    }
    EXPECT_EQ(LogCount("Failed to get item \"nope\" (won_WinHOG)"), 1);

    // No-to-pool: the group runs, nothing moves.
    QstScene* other = Room("qs1_cellar");
    auto* won2 = new ProbeAction("won_WinHOG", CursorNone);
    other->AddActionData(won2);
    record.mActionItem = nullptr;
    record.mNoToPool = true;
    other->BackFromHOG(record, pool);
    EXPECT_EQ(won2->mCreated.size(), 1u);
    EXPECT_EQ(other->FindItem("ring")->mCurrentState->mName, "normal");
    EXPECT_FALSE(pool->ContainsItem(other->FindItem("ring")));

    // Without a pool (no board has set one): the pool of the scene's cluster.
    record.mNoToPool = false;
    record.mWinAction.clear();
    record.mPoolItems = {"ring"};
    other->BackFromHOG(record, nullptr);
    QstPoolData* clusterPool = other->mActor->GetPool();
    ASSERT_NE(clusterPool, nullptr);
    EXPECT_TRUE(clusterPool->ContainsItem(other->FindItem("ring")));
    EXPECT_EQ(won2->mCreated.size(), 1u);
}
