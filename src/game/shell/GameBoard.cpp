/*
 * A quest board that takes the current scene from the scene store, adds it as a child and wires
 * the cluster's item pool, tooltip, message bubble, avatar and diary button to it, then builds the
 * HUD from the layout. Tick drives the scene, pool, hint widget and avatar each frame. During a
 * cross-fade, Tick raises the new scene's alpha from 0 to 1 while the previous scene keeps
 * updating and Draw paints it underneath. Scenes and pools outlive the board, so the destructor
 * undoes only the bindings that still point at this board's objects. SetFadeFromScene may come
 * before Init, which then applies it.
 */
#include "src/game/shell/GameBoard.h"

#include "framework/graphics/Graphics.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/FaderBoard.h"
#include "framework/widgets/MessageBubble.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/TGameButton.h"
#include "framework/widgets/TImageWidget.h"
#include "framework/widgets/ToolTip.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetWalkFlags.h"
#include "src/AmbientSound.h"
#include "src/GameApp.h"
#include "src/Lang.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/HintCharge.h"
#include "src/game/ground/HintWidget.h"
#include "src/game/ground/HudLayers.h"
#include "src/game/quest/QstBook.h"
#include "src/game/quest/QstBookButton.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstPoolData.h"
#include "src/game/quest/QstPoolExtBoard.h"
#include "src/game/quest/QstPoolWidget.h"
#include "src/game/quest/QstScene.h"
#include "src/game/shell/Avatar.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/GameProgress.h"
#include "src/game/shell/InGameMenu.h"
#include "src/game/shell/Options.h"
#include "src/game/shell/SavePoints.h"
#include "src/game/shell/SaveStates.h"

namespace Pavo {

namespace {

constexpr int32_t kBoardUiSoundLevelWon = 5;
constexpr int32_t kArrowCursor = 1;
constexpr int32_t kKeyF5 = 0x74;

} // namespace

GameBoard::GameBoard(const std::string& sceneName)
    : GameBase(true, sceneName), mToolTip(new ToolTip()), mBubble(new MessageBubble()), mAvatar(new Avatar())
{
}

GameBoard::~GameBoard()
{
    if (mScene) {
        // Scenes outlive boards and their actions run on: nothing they keep may point here any more.
        // A newer board may have bound them meanwhile; those bindings stay.
        if (mScene->mParent == this)
            RemoveChild(mScene);
        if (mScene->mAvatar == mAvatar)
            mScene->mAvatar = nullptr;
        using MessageSetter = Delegate<void(const std::wstring&, float)>;
        if (mScene->mMessageCallback == MessageSetter(mBubble, &MessageBubble::SetText))
            mScene->mMessageCallback.Clear();
        if (mScene->mDiaryCallback == Delegate<void()>(this, &GameBoard::OnDiaryRecordAdded))
            mScene->mDiaryCallback.Clear();
    }
    // The same holds for the cluster's pool from the store: its layout pointer and hover binding
    // are cleared only while they are still this board's.
    if (mPool) {
        if (mPool->mLayout == mLayout)
            mPool->mLayout = nullptr;
        using HoverSetter = Delegate<void(const std::wstring&, float)>;
        if (mPool->mHoverDelegate == HoverSetter(mToolTip, &ToolTip::SetText))
            mPool->mHoverDelegate.Clear();
    }
    // Children not added yet (the board was never initialised) are deleted here.
    for (Widget* widget : {static_cast<Widget*>(mToolTip), static_cast<Widget*>(mBubble),
                           static_cast<Widget*>(mAvatar)}) {
        if (widget && widget->mParent != this)
            delete widget;
    }
    // The fader is the base's to delete, wherever it lives.
    if (mFader && mFader->mParent == this)
        RemoveChild(mFader);
    RemoveAllChildren(true, false);
    mToolTip = nullptr;
    mBubble = nullptr;
    mAvatar = nullptr;
    mHudWidgets.clear();
    // The layout belongs to this board; the pool's pointer to it was cleared above.
    delete mLayout;
    mLayout = nullptr;
}

void GameBoard::Init()
{
    // The layout comes first, because the pool and the HUD built later take their layers from it.
    mLayout = new GuiLayout(kLayoutFolder, false);

    QstGameControllerScene* store = QstGameControllerScene::Instance();
    // The previous scene's pool is found under the old current name, so it has to be looked up
    // before SetCurrentName; its item images are loaded again after the switch.
    QstPoolData* previousPool = nullptr;
    if (!store->mCurrentName.empty()) {
        if (QstScene* previous = store->GetScene(store->mCurrentName))
            previousPool = store->GetPool(previous->GetCluster());
    }
    store->SetCurrentName(mName);
    if (previousPool)
        previousPool->LoadItemImages();

    // mScene is null when the store has no scene of this name; the board then runs with no pool or
    // pool widget, and later steps check for that.
    mScene = store->GetCurrentScene();
    if (mScene) {
        mScene->SetBounds(0, 0, mWidth, mHeight);
        // A board made without a cross-fade shows its scene at once, even one a cut-short fade left
        // translucent.
        mScene->mColor = Color::White;
        AddChild(mScene);

        mPool = store->GetPool(mScene->GetCluster());
        // The pool gets this board's layout and slide distance, asks the scene whether a pick is
        // allowed, and sends hover texts to the tooltip.
        mPool->mLayout = mLayout;
        mPool->mSlideDistance = kPoolSlideDistance;
        mPool->mDragPermission.Bind(mScene, &QstScene::AllowPoolPick);
        mPool->mHoverDelegate.Bind(mToolTip, &ToolTip::SetText);

        mScene->mAvatar = mAvatar;
        mScene->mPool = mPool;
        mScene->mMessageCallback.Bind(mBubble, &MessageBubble::SetText);
        mScene->mDiaryCallback.Bind(this, &GameBoard::OnDiaryRecordAdded);

        mPoolWidget = new QstPoolWidget(mPool);
        AddChild(mPoolWidget);
    } else {
        PLOG_ERROR("Quest board \"%s\": no scene", mName.c_str());
    }

    GameBase::Init();

    if (mFadeFromScene) {
        // Asked for while the switch was queued.
        QstScene* from = mFadeFromScene;
        mFadeFromScene = nullptr;
        ApplyFadeFrom(from);
    }
    // Written once the step that brought the player here is whole: a movie's end actions run after
    // its return board is made.
    RequestSavePoint();
}

int32_t GameBoard::GetImagesToLoad()
{
    // Always shown without the loading screen.
    return 0;
}

void GameBoard::LoadImages()
{
    if (mLayout)
        mLayout->LoadImages();
    if (mScene)
        mScene->Prepare();
}

void GameBoard::CreateHud()
{
    PlaceMessageBubble(mBubble, mLayout);

    // The menu button reports kMenuButtonId to OnButtonReleased, which opens the in-game menu.
    TGameButton* menu = mLayout->CreateButton(kMenuButtonId, "menu/menu_in", "menu/menu_gl", this, L"");
    AddHudWidget(menu);

    mProgress = new GameProgress(mLayout->FindLayer("progress/progress_empty"),
                                 mLayout->FindLayer("progress/progress_full"));
    AddHudWidget(mProgress);
    // The compass sits right above the bar: its tip goes above the pointer rather than over the bar.
    mToolTip->mKeepClear = {Rect(mProgress->mX, mProgress->mY, mProgress->mWidth, mProgress->mHeight)};

    // The interface frame becomes a HUD widget and its layer is hidden; the widget shows the image
    // instead.
    if (GuiLayer* frame = mLayout->FindLayer("interface")) {
        auto* frameWidget = new TImageWidget(frame->mImage);
        frameWidget->SetBounds(frame->mX, frame->mY, 0, 0);
        frame->mVisible = false;
        AddHudWidget(frameWidget);
    } else {
        PLOG_ERROR("Layout \"%s\": no layer \"interface\"", mLayout->mFolder.c_str());
    }

    // Only with a scene: the pool lays itself out, its widget is placed over the panel and the
    // item images are loaded.
    if (mPoolWidget) {
        mPool->InitLayout();
        mPoolWidget->PlaceOverPanel();
        mPool->LoadItemImages();
    }

    AddHudWidget(mBubble);

    // With no scene the hint delegate stays unbound, and the hint widget is still made.
    Delegate<bool()> hint;
    if (mScene)
        hint.Bind(this, &GameBoard::RequestHint);
    mHintWidget = new HintWidget(GameControllerCommon::Instance()->GetPlayerInfo()->GetHintCharge(), hint,
                                 Delegate<void(const std::wstring&, float)>(this, &GameBoard::ShowTooltip), mLayout,
                                 kReadyEffectName);
    AddChild(mHintWidget);

    // With no scene the cluster is empty, so the avatar looks for its faces under
    // "animated_faces//".
    mAvatar->Init(mLayout, mScene ? mScene->GetCluster() : std::string());
    AddChild(mAvatar);

    mBookButton = new QstBookButton(this);
    mBookButton->TakeLayerImages(mLayout->FindLayer("book/book_in"), mLayout->FindLayer("book/book_gl"));
    // The book button starts with the new-record flag of this cluster's diary entry; the flag is
    // false with no scene or no entry.
    const DiaryEntry* diary = mScene ? GameControllerCommon::Instance()->GetPlayerInfo()->FindDiaryEntry(
                                           mScene->GetCluster())
                                     : nullptr;
    mBookButton->SetNewRecordFlag(diary && diary->mNewRecord, true);
    AddHudWidget(mBookButton);

    AddHudWidget(mToolTip);
}

void GameBoard::Tick(float frameTime)
{
    // A paused board counts no play time and updates nothing.
    if (mPaused)
        return;
    CountPlayTime(frameTime);
    // Cross-fade: mFadeValue rises to 1 at one unit per second, for example 60 frames of 1/60 s;
    // at the end the old scene is dropped. The new scene's alpha follows it each frame.
    if (mFadeValue != 1.0f) {
        if (StepTowards(mFadeValue, frameTime, 1.0f))
            mFadeFromScene = nullptr;
        if (mScene)
            mScene->mColor = Color::WithAlpha(Color::White, mFadeValue);
    }
    // The old scene's actions and layers run on while it fades out.
    if (mFadeFromScene)
        mFadeFromScene->Update(frameTime);

    mToolTip->Update(frameTime);
    mBubble->Update(frameTime);
    if (mScene)
        mScene->Update(frameTime);
    if (mPool)
        mPool->Update(frameTime);
    // The pool widget's extension board is updated here, next to the pool.
    if (mPoolWidget)
        mPoolWidget->mExtBoard->Update(frameTime);
    if (mHintWidget)
        mHintWidget->Tick(frameTime);
    mAvatar->Tick(frameTime);
}

void GameBoard::Draw(Graphics& graphics)
{
    // Without a fade-from scene the board itself draws nothing.
    if (!mFadeFromScene)
        return;
    // The old scene is no child of this board: it draws beneath the children, under this board's
    // manager for the call.
    WidgetManager* savedManager = mFadeFromScene->mManager;
    mFadeFromScene->mManager = mManager;
    WidgetWalkFlags drawOnly;
    // Only drawing is enabled, including below a modal widget, so the walk paints the old scene's
    // tree and does nothing else.
    drawOnly.mFlags = WIDGETFLAG_DRAW;
    drawOnly.mBelowModalFlags = WIDGETFLAG_DRAW;
    // A copy of the graphics is moved by the scene's position, so the offset never reaches the
    // caller's drawing.
    Graphics sceneGraphics(graphics);
    sceneGraphics.mTransX += static_cast<float>(mFadeFromScene->mX);
    sceneGraphics.mTransY += static_cast<float>(mFadeFromScene->mY);
    mFadeFromScene->DrawTree(drawOnly, sceneGraphics);
    mFadeFromScene->mManager = savedManager;
}

void GameBoard::DrawAfterChildren(Graphics& graphics)
{
    GameBase::DrawAfterChildren(graphics);
    // The save-state list is drawn after the base's own after-children drawing.
    Pavo::DrawSaveStateList(graphics);
}

void GameBoard::OnKeyDown(int32_t key)
{
    // F5 reloads the language and the scenes' texts instead of going to the save-state keys.
    if (key == kKeyF5) {
        ReloadLanguage();
        return;
    }
    // The name goes by value: a save's question runs the main loop, where a scene action may
    // switch boards and free this one.
    Pavo::HandleSaveStateKey(key, mName);
}

void GameBoard::OnAttachedToManager(WidgetManager* manager)
{
    GameBase::OnAttachedToManager(manager);
    // Ambient sounds follow the board's attachment: they start when it is attached to a manager
    // and stop when it is detached.
    if (mScene && mScene->mAmbientSounds)
        StartAmbientSoundSet(mScene->mAmbientSounds);
}

void GameBoard::OnDetachedFromManager(WidgetManager* manager)
{
    GameBase::OnDetachedFromManager(manager);
    if (mScene && mScene->mAmbientSounds)
        StopAmbientSoundSet(mScene->mAmbientSounds);
}

std::string GameBoard::GetBoardId()
{
    return "Game";
}

std::string GameBoard::GetMusicId()
{
    // The scene's cluster names the music; the name is empty when there is no scene.
    return mScene ? mScene->GetCluster() : std::string();
}

void GameBoard::OnLeave()
{
    // The arrow cursor is restored when the board is left.
    if (gGameApp)
        gGameApp->SetCursorType(kArrowCursor);
}

void GameBoard::FinishLevel()
{
    GetWidgetHost()->PlayUiSound(kBoardUiSoundLevelWon);
}

void GameBoard::OnLeaveLevel() {}

void GameBoard::OnButtonReleased(int32_t id)
{
    switch (id) {
    // The book and its backdrop share the diary priority, and a click on the backdrop closes the
    // book.
    case kDiaryButtonId: {
        // The flag only: the glow fades out without restarting the effect.
        mBookButton->mNewRecord = false;
        auto* backdrop = new DarkBack();
        auto* book = new QstBook(mScene ? mScene->GetCluster() : std::string(), backdrop);
        backdrop->mCloseCallback.Bind(book, &QstBook::Close);
        backdrop->mPriority = kDiaryPriority;
        book->mPriority = kDiaryPriority;
        AddChild(backdrop);
        AddChild(book);
        break;
    }
    case kMenuButtonId:
        OpenInGameMenu();
        break;
    default:
        // Ids this board does not handle go to the base.
        GameBase::OnButtonReleased(id);
        break;
    }
}

void GameBoard::ShowTooltip(const std::wstring& text, float displayTime)
{
    mToolTip->SetText(text, displayTime);
}

void GameBoard::SetFadeFromScene(QstScene* scene)
{
    if (!mScene) {
        // The switch is still queued: Init applies it.
        mFadeFromScene = scene;
        return;
    }
    ApplyFadeFrom(scene);
}

void GameBoard::ApplyFadeFrom(QstScene* scene)
{
    // Fading a scene into itself would update and draw it twice under two parents.
    if (!scene || scene == mScene)
        return;
    // The old scene is made full-size and opaque, the fade restarts at 0 and the new scene starts
    // fully transparent; Tick then raises its alpha.
    mFadeFromScene = scene;
    scene->SetBounds(0, 0, mWidth, mHeight);
    scene->mColor = Color(255, 255, 255, 255);
    mFadeValue = 0.0f;
    if (mScene)
        mScene->mColor = Color::WithAlpha(Color::White, 0.0f);
}

void GameBoard::OnDiaryRecordAdded()
{
    // The scene's diary callback lands here; before CreateHud there is no book button to flag.
    if (mBookButton)
        mBookButton->SetNewRecordFlag(true, false);
}

bool GameBoard::RequestHint()
{
    // There is no hint without a scene; otherwise the result is whatever the scene's ShowHint
    // returns.
    return mScene && mScene->ShowHint();
}

void GameBoard::OpenInGameMenu()
{
    // The main menu and options choices of the menu call back into this board.
    Pavo::OpenInGameMenu(this, GameControllerCommon::Instance()->mInGameMenuLayout, kMenuPriority,
                         Delegate<void()>(this, &GameBoard::OnMainMenuChosen),
                         Delegate<void()>(this, &GameBoard::OpenOptions));
}

void GameBoard::OnMainMenuChosen()
{
    ShowMainMenu();
}

void GameBoard::OpenOptions()
{
    OpenOptionsScreen(this, GameControllerCommon::Instance()->mOptionsLayout, kMenuPriority);
}

void GameBoard::ReloadLanguage()
{
    // The language is reloaded first, so each scene CollectClusterScenes returns reads the new
    // strings.
    Lang::Instance()->Reload();
    std::vector<QstScene*> scenes;
    CollectClusterScenes(scenes);
    for (QstScene* scene : scenes)
        scene->ReloadTexts();
}

} // namespace Pavo
