// The scene at run time: its per-update step, the stack of fields on screen, preparing and
// releasing its images, and the small operations that actions and the pool call on it.
#include "src/game/quest/QstScene.h"

#include "src/AmbientSound.h"
#include "src/game/quest/Layer/QstSeaLayer.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldLayer.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/SBackFromHOGData.h"
#include "src/game/quest/SceneDistortion.h"
#include "src/game/quest/actions/QstAction.h"
#include "src/game/quest/actions/QstActor.h"

#include "framework/app/PavoAppBase.h"
#include "framework/base/Random.h"
#include "framework/images/ImageHost.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"

#include <algorithm>
#include <cmath>

namespace Pavo {

namespace {

QstScene::HintHook gHintHook = nullptr;
// Updates of all scenes; paces the developer hint view.
int32_t gUpdateCounter = 0;
// Cleared only while a scene hands a key to its parent, so the parent may take the focus.
bool gRefocus = true;
// Set while the actions walk runs: an action that makes a scene update walks nothing twice.
bool gWalkingActions = false;

constexpr float kGlintMin = 4.0f;
constexpr float kGlintMax = 8.0f;
constexpr int32_t kHintViewPeriod = 50;

void RunHintHook(QstScene* scene, QstScene::HintEvent event)
{
    if (gHintHook)
        gHintHook(scene, event);
}

} // namespace

void QstScene::SetHintHook(HintHook hook)
{
    gHintHook = hook;
}

QstScene::HintHook QstScene::GetHintHook()
{
    return gHintHook;
}

int32_t QstScene::GetUpdateCounter()
{
    return gUpdateCounter;
}

void QstScene::Update(float dt)
{
    // 1. Fields, bottom first, by index: an update may open fields (a close hook) or close them.
    for (size_t i = 0; i < mFieldStack.size();) {
        QstField* field = mFieldStack[i];
        field->Update(dt);
        if (!field->mClosed) {
            ++i;
            continue;
        }
        // The entry may have moved if the update changed the stack below it.
        size_t at = i < mFieldStack.size() && mFieldStack[i] == field ? i : mFieldStack.size();
        if (at == mFieldStack.size()) {
            auto found = std::find(mFieldStack.begin(), mFieldStack.end(), field);
            at = static_cast<size_t>(found - mFieldStack.begin());
        }
        if (at < mFieldStack.size()) {
            mFieldStack.erase(mFieldStack.begin() + static_cast<ptrdiff_t>(at));
            if (at < i)
                --i;
        } else {
            ++i;
        }
        UpdateDisabledFields();
    }

    // 2. The running actions of every loaded scene, once per update step of the widget manager:
    // during a cross-fade two scenes update in one step and the actions must not run twice.
    if (!gWalkingActions) {
        gWalkingActions = true;
        // A scene fading out under the next one is off the widget tree: the application's
        // manager keys its steps.
        const WidgetManager* manager = mManager ? mManager : (gAppBase ? gAppBase->mWidgetManager : nullptr);
        const int32_t step = manager ? manager->mUpdateCount : -1;
        // Copied: an action may make the store load another scene.
        std::vector<QstScene*> scenes;
        for (auto& [name, scene] : QstGameControllerScene::Instance()->mStore)
            scenes.push_back(scene);
        for (QstScene* scene : scenes) {
            if (manager && scene->mActionsWalkManager == manager && scene->mActionsWalkStep == step)
                continue;
            scene->mActionsWalkManager = manager;
            scene->mActionsWalkStep = step;
            scene->RunActions(dt);
        }
        gWalkingActions = false;
    }

    // The pool's panel keeps clear of the buttons of the close-up on top (its Close lies low).
    if (mPool)
        mPool->mKeptClear = TopFieldButtonsArea();

    // 3.
    if (mDistortion)
        mDistortion->mTime += dt;

    // 4. Directly, as when attached: keys keep coming to the scene.
    if (mManager && gRefocus && MayTakeKeys())
        mManager->mFocusWidget = this;

    // 5. The idle glint.
    bool glint = mGlintTimer == 0;
    if (!glint) {
        if (dt > std::fabs(mGlintTimer)) {
            mGlintTimer = 0;
            glint = true;
        } else {
            mGlintTimer = mGlintTimer > 0 ? mGlintTimer - dt : mGlintTimer + dt;
        }
    }
    if (glint) {
        mGlintTimer = RandomInRange({kGlintMin, kGlintMax});
        RunHintHook(this, HintEvent::IdleGlint);
    }

    // 6. A fixed step per update, whatever the frame time.
    if (mManager)
        SeaWaveClock += 0.01f;

    // 7. The keypad "+" held down (the key state's high bit).
    ++gUpdateCounter;
    if (gUpdateCounter % kHintViewPeriod == 0 && (GetKeyState(VK_ADD) & 0x8000))
        RunHintHook(this, HintEvent::ShowAllCues);

    // 8.
    Invalidate();
}

Rect QstScene::TopFieldButtonsArea() const
{
    Rect area;
    if (mFieldStack.size() < 2)
        return area;
    const QstField* top = mFieldStack.back();
    for (const FieldButton* button : top->mButtons) {
        if (!button || !button->mVisible)
            continue;
        const Rect face(mX + top->mX + button->mX, mY + top->mY + button->mY, button->mWidth, button->mHeight);
        area = area.mWidth > 0 ? Rect::UnionWith(area, face) : face;
    }
    return area;
}

void QstScene::RunActions(float dt)
{
    // A list: actions appended while one updates (a group starting its children, a won
    // hidden-object group) leave the walk's position valid.
    for (auto it = mRunningActions.begin(); it != mRunningActions.end();) {
        QstAction* action = *it;
        if (action->IsDone()) {
            it = mRunningActions.erase(it);
            delete action;
            continue;
        }
        action->Update(dt);
        ++it;
    }
}

QstField* QstScene::OpenField(const std::string& name, bool asPopup)
{
    QstField* field = FindField(name);
    if (!field) {
        PLOG_ERROR("Scene \"%s\": no field \"%s\" to open", mName.c_str(), name.c_str());
        return nullptr;
    }
    auto onStack = std::find(mFieldStack.begin(), mFieldStack.end(), field);
    if (onStack != mFieldStack.end()) {
        const std::string text = "Try to add field \"" + name + "\", thats already on screen";
        MessageBoxA(nullptr, text.c_str(), "Error", MB_OK);
        // The base view stays under everything, as it was.
        if (onStack == mFieldStack.begin())
            return field;
        // Raised, not stacked twice: a second entry would need a second backdrop, and the first
        // one would stay dark over the base with nothing left to close.
        mFieldStack.erase(onStack);
    }
    field->mClosable = asPopup;
    if (!asPopup) {
        field->mOpenProgress = 1.0f;
        field->mOpenTarget = 1.0f;
    }
    mFieldStack.push_back(field);
    if (asPopup) {
        // A field still open keeps its backdrop; one that was closing has sent its own away.
        if (!field->mBackdrop)
            field->mBackdrop = new DarkBack(Delegate<void()>(field, &QstField::Close));
        AddChild(field->mBackdrop);
        RaiseChild(field->mBackdrop);
    }
    AddChild(field);
    RaiseChild(field);
    OnFieldOpened(field);
    UpdateDisabledFields();
    return field;
}

void QstScene::UpdateDisabledFields()
{
    // Written directly: no disabled notifications for a change of the stack. Only the top field
    // takes input, and not while it closes: what is clicked then reaches neither the fading
    // close-up nor the field beneath, which waits until the close-up has gone.
    for (QstField* field : mFieldStack)
        field->mDisabled = true;
    if (!mFieldStack.empty() && mFieldStack.back()->mOpenTarget != 0)
        mFieldStack.back()->mDisabled = false;
}

void QstScene::CloseTopField()
{
    // The base view stays: a script closing "the top popup" with none open closes nothing.
    if (mFieldStack.size() > 1)
        mFieldStack.back()->Close();
}

void QstScene::CloseFieldsAboveBase()
{
    if (mFieldStack.size() <= 1)
        return;
    // Taken off first: a close hook that opens a field puts it on the base, and it stays.
    std::vector<QstField*> above(mFieldStack.begin() + 1, mFieldStack.end());
    mFieldStack.resize(1);
    for (auto it = above.rbegin(); it != above.rend(); ++it) {
        QstField* field = *it;
        // A fade that has already run: the field's own update finishes the close (backdrop
        // sent away, closed flag, OnFieldClosed, off the scene widget).
        field->Close();
        field->mOpenProgress = field->mOpenTarget;
        field->Update(0);
    }
    UpdateDisabledFields();
}

void QstScene::Prepare()
{
    // The loading thread prepares while the main thread draws the loading screen. The flag is
    // taken under the display lock; the images lock it themselves as each is made, so the
    // loading screen is not held up for the whole scene.
    {
        DisplayLock lock(GetImageHost());
        if (mPrepared)
            return;
        mPrepared = true;
    }
    for (auto& [name, field] : mFields)
        field->OnShow();
    for (QstFieldLayer* layer : mLayers)
        layer->Load();
    if (mAmbientSounds)
        LoadAmbientSetSounds(mAmbientSounds);
}

void QstScene::Unprepare()
{
    {
        DisplayLock lock(GetImageHost());
        if (!mPrepared)
            return;
        mPrepared = false;
    }
    for (auto& [name, field] : mFields)
        field->OnHide();
    for (QstFieldLayer* layer : mLayers)
        layer->Unload();
}

void QstScene::SetVisibleGroup(const std::string& groupName, bool visible, bool immediately)
{
    for (auto& [name, field] : mFields)
        field->SetGroupVisible(groupName, visible, immediately);
}

void QstScene::DisableFieldClose(const std::string& fieldName)
{
    QstField* field = FindField(fieldName);
    if (!field) {
        PLOG_ERROR("Scene \"%s\": no field \"%s\" to lock open", mName.c_str(), fieldName.c_str());
        return;
    }
    field->DisableClose();
}

bool QstScene::AllowPoolPick(QstItem* item, QstItemState* poolState)
{
    return mFieldStack.empty() || mFieldStack.back()->AllowPoolPick(item, poolState);
}

void QstScene::OnKeyDown(int32_t key)
{
    if (Widget* parent = dynamic_cast<Widget*>(mParent)) {
        gRefocus = false;
        parent->OnKeyDown(key);
        gRefocus = true;
    }
    if (!mFieldStack.empty())
        mFieldStack.back()->OnKeyDown(key);
}

void QstScene::BackFromHOG(const SBackFromHOGData& record, QstPoolData* pool)
{
    if (!record.mWinAction.empty())
        CreateAction(record.mActionItem, record.mWinAction, true, true);
    if (record.mNoToPool)
        return;
    // The pool is set only by a quest board; actions also run in scenes no board shows.
    if (!pool)
        pool = mActor->GetPool();
    for (const std::string& name : record.mPoolItems) {
        QstItem* item = FindItem(name);
        if (!item) {
            PLOG_ERROR("Failed to get item \"%s\" (%s)", name.c_str(), record.mWinAction.c_str());
            continue;
        }
        item->SetState("pool", true);
        if (pool)
            pool->PutItem(item, "pool", "", nullptr, true, nullptr, nullptr);
    }
}

} // namespace Pavo
