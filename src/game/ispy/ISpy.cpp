#include "src/game/ispy/ISpy.h"

#include "framework/app/PavoAppBase.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/DarkBack.h"
#include "framework/widgets/FaderBoard.h"
#include "framework/widgets/FloatTrLine.h"
#include "framework/widgets/StepTowards.h"
#include "framework/widgets/TGameButton.h"
#include "framework/widgets/TImageWidget.h"
#include "framework/widgets/ToolTip.h"
#include "platform/win32/WinInput.h"
#include "src/GameApp.h"
#include "src/Profiles.h"
#include "src/Sounds.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GameHost.h"
#include "src/game/ground/GuiLayer.h"
#include "src/game/ground/GuiLayout.h"
#include "src/game/ground/HintWidget.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/ispy/GameControllerISpy.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/ispy/TPaintElement.h"
#include "src/game/ispy/TPicture.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstScene.h"
#include "src/game/quest/QstTrashDialog.h"
#include "src/game/quest/Scenario.h"
#include "src/game/quest/actions/QstActor.h"

namespace Pavo {

namespace {

constexpr int32_t kKeyEscape = 27;
constexpr const char* kWinSound = "winCheme";
constexpr const char* kPoolState = "pool";

bool KeyHeld(int key)
{
    return (GetKeyState(key) & 0x8000) != 0;
}

// The return scene from the scene store (made on demand); null for a record without one.
QstScene* ReturnScene(const SBackFromHOGData& record)
{
    if (record.mScene.empty())
        return nullptr;
    return QstGameControllerScene::Instance()->GetScene(record.mScene);
}

} // namespace

ISpy::ISpy() : GameBase(false, ""), mLayout(new GuiLayout(kLayoutFolder, true)), mToolTip(new ToolTip())
{
    // The statistics (a member) subscribed first, so a miss reaches them before the board.
    for (int id : {kMsgShowHint, kMsgUnsentDash, kMsgUnsentDot, kMsgPictureComplete, kMsgFirstPenalty, kMsgMiss,
                   kMsgUnsentH, kMsgHintComing, kMsgPenalty})
        Subscribe(id);
}

ISpy::~ISpy()
{
    TPicture* picture = LivePicture();
    DropMissTween();
    ClearHints();
    if (mWon && picture)
        picture->Reset();
    if (mToolTip && mToolTip->mParent != this)
        delete mToolTip;
    mToolTip = nullptr;
    if (mFader && mFader->mParent == this)
        RemoveChild(mFader);
    RemoveAllChildren(true, false);
    mHintWidget = nullptr;
    mPauseWidget = nullptr;
    mHudWidgets.clear();
    delete mLayout;
    mLayout = nullptr;
}

void ISpy::SetPicture(TPicture* picture)
{
    mPicture = picture;
    mPictureToken = picture ? std::weak_ptr<const bool>(picture->mLifeToken) : std::weak_ptr<const bool>();
}

TPicture* ISpy::LivePicture()
{
    if (mPicture && mPictureToken.expired()) {
        mPicture = nullptr;
        // Its objects went with it.
        for (auto& hint : mHints)
            hint->mElement = nullptr;
    }
    return mPicture;
}

void ISpy::SetBackFromHOGData(const SBackFromHOGData& record)
{
    mReturnRecord = record;
    TPicture* picture = LivePicture();
    Profiles::Instance()->SetValue(QstGameControllerScene::kMainSection, QstGameControllerScene::kLastSceneKey,
                                   MakeHogLocation(picture ? picture->GetName() : std::string(), record));
    if (picture && picture->mOwner)
        picture->mOwner->SetSpecialItem(record.mSpecialItem);
}

void ISpy::Init()
{
    GameBase::Init();
    // The switch loads the pending images itself, on the main thread: no loading screen.
    mNeedsLoading = 0;
}

std::string ISpy::GetBoardId()
{
    return "HOG";
}

std::string ISpy::GetMusicId()
{
    QstScene* scene = ReturnScene(mReturnRecord);
    if (!scene) {
        PLOG_ERROR("Internal error: can't get music name for hog");
        return std::string();
    }
    return scene->GetCluster();
}

int32_t ISpy::GetImagesToLoad()
{
    return static_cast<int32_t>(PendingFrameImages().size());
}

void ISpy::LoadImages()
{
    std::deque<ElementFrame>& pending = PendingFrameImages();
    while (!pending.empty()) {
        const ElementFrame frame = pending.front();
        pending.pop_front();
        frame.mSprite->SetImage(gAppBase ? gAppBase->GetImage(frame.mPath, true) : nullptr);
        if (gGameApp)
            gGameApp->StepLoadingProgress();
    }
}

void ISpy::OnActivate()
{
    mHintWidget = new HintWidget(GameControllerCommon::Instance()->GetPlayerInfo()->GetHintCharge(),
                                 Delegate<bool()>(this, &ISpy::OnHintRequested),
                                 Delegate<void(const std::wstring&, float)>(mToolTip, &ToolTip::SetText), mLayout,
                                 kReadyEffectName);
    AddChild(mHintWidget);

    if (TGameButton* menu = mLayout->CreateButton(kMenuButtonId, "menu/menu_in", "menu/menu_gl", this, L""))
        AddChild(menu);

    if (GuiLayer* frame = mLayout->FindLayer("interface")) {
        auto* frameWidget = new TImageWidget(frame->mImage);
        // No size: it takes no clicks.
        frameWidget->SetBounds(frame->mX, frame->mY, 0, 0);
        AddChild(frameWidget);
    } else {
        PLOG_ERROR("Layout \"%s\": no layer \"interface\"", mLayout->mFolder.c_str());
    }

    mLayout->SetLayerVisible("inventory/place", false);

    if (TPicture* picture = LivePicture())
        picture->Start();

    AddChild(mToolTip);
    // The pause overlay and process flag of the playing boards (the HUD is built above).
    GameBase::OnActivate();
}

void ISpy::CreateHud() {}

void ISpy::OnLeaveLevel() {}

void ISpy::OnLeave()
{
    DropMissTween();
    FloatTransformerListener::DetachSenders(1);
    if (TPicture* picture = LivePicture())
        picture->mStarted = false;
    if (gGameApp)
        gGameApp->SetCursorType(kCursorArrow);
    mMissCursorShown = false;
}

void ISpy::Tick(float dt)
{
    if (mPaused)
        return;
    CountPlayTime(dt);
    LivePicture();
    TMessageData tick;
    tick.mDt = dt;
    Send(kMsgTick, &tick);

    if (mHintWidget)
        mHintWidget->Tick(dt);
    if (mToolTip)
        mToolTip->Update(dt);
    UpdateHints(dt);
    if (mShakeActive)
        ShakeStep(dt);

    if (!mWon)
        return;
    if (mCloseDelay != 0.0f) {
        StepTowards(mCloseDelay, dt, 0.0f);
        if (mCloseDelay != 0.0f)
            return;
        // The trash dialog shows the first pool item; a record without one that can fly to the
        // pool has nothing to show, and the board goes on to the leave delay.
        QstScene* scene = ReturnScene(mReturnRecord);
        QstItem* item = scene && !mReturnRecord.mPoolItems.empty() ? scene->FindItem(mReturnRecord.mPoolItems[0])
                                                                   : nullptr;
        if (!item || !item->FindState(kPoolState)) {
            PLOG_INFO("Hidden-object level won: no pool item to show, the trash dialog is skipped");
            mDialogClosed = true;
            return;
        }
        auto* backdrop = new DarkBack();
        auto* dialog = new QstTrashDialog(backdrop, mReturnRecord.mScene + ":" + mReturnRecord.mPoolItems[0],
                                          Delegate<void()>(this, &ISpy::OnTrashDialogClosed));
        backdrop->mCloseCallback.Bind(dialog, &QstTrashDialog::ClosePressed);
        backdrop->mPriority = kMenuPriority;
        dialog->mPriority = kMenuPriority;
        AddChild(backdrop);
        AddChild(dialog);
        return;
    }
    if (!mDialogClosed || mLeaveDelay == 0.0f)
        return;
    StepTowards(mLeaveDelay, dt, 0.0f);
    if (mLeaveDelay == 0.0f)
        Scenario::Instance()->GoToScene(mReturnRecord.mScene);
}

void ISpy::OnTrashDialogClosed()
{
    mDialogClosed = true;
}

void ISpy::OnDetachedFromManager(WidgetManager* manager)
{
    GameBase::OnDetachedFromManager(manager);
    if (mToolTip && mToolTip->mParent != this)
        delete mToolTip;
    RemoveAllChildren(true, false);
    mToolTip = nullptr;
    mHintWidget = nullptr;
    mPauseWidget = nullptr;
    mHudWidgets.clear();
}

bool ISpy::InExitZone(int32_t, int32_t y) const
{
    const TPicture* picture = const_cast<ISpy*>(this)->LivePicture();
    if (!picture)
        return false;
    const int32_t top = picture->mNotepad.mY;
    return y >= mHeight - (mHeight - top) / 2;
}

void ISpy::SetCursorKind(int32_t kind)
{
    if (gGameApp && gGameApp->GetCursorType() != kind)
        gGameApp->SetCursorType(kind);
}

void ISpy::OnMouseMove(int32_t x, int32_t y)
{
    if (!mWon && InExitZone(x, y))
        SetCursorKind(kCursorDoor);
    else
        SetCursorKind(mMissCursorShown ? kCursorRedArrow : kCursorArrow);
}

void ISpy::OnMouseLeave()
{
    SetCursorKind(mMissCursorShown ? kCursorRedArrow : kCursorArrow);
}

void ISpy::OnMouseDown(int32_t x, int32_t y, int32_t clickCode)
{
    TPicture* picture = LivePicture();
    if (!picture || clickCode != 1)
        return;
    if (!mWon && InExitZone(x, y)) {
        // Left unfinished: the level keeps its state and is saved with the store.
        mLeft = true;
        Scenario::Instance()->GoToScene(mReturnRecord.mScene);
        return;
    }
    TPaintElement* element = picture->HitTest(x, y);
    if (!element || element->mInactive) {
        Post(kMsgMiss);
        return;
    }
    picture->TakeFoundElement(element);
    if (picture->mNotepad.FoundObject(element->mDisplayName))
        picture->RecordUsage(element->mDisplayName);
    TMessageData data(element);
    Send(kMsgObjectFound, &data);
    RemoveHintsOn(element);
}

void ISpy::OnKeyDown(int32_t key)
{
    // Escape reaches the buttons as id 0, which no button has.
    if (key == kKeyEscape)
        OnButtonPressed(0);
}

void ISpy::OnButtonPressed(int32_t id)
{
    if (id != kMenuButtonId)
        return;
    // A developer's way through a level: win at once, without the sound.
    if (KeyHeld(VK_CONTROL) && KeyHeld(VK_SHIFT)) {
        Win();
        return;
    }
    if (GameHost* host = GameHost::Get())
        host->OpenInGameMenu(this, GameControllerCommon::Instance()->mInGameMenuLayout, kMenuPriority,
                             Delegate<void()>(this, &ISpy::OnMainMenuChosen),
                             Delegate<void()>(this, &ISpy::ShowOptions));
}

void ISpy::OnMainMenuChosen()
{
    // Left for the menu; it stays the place Play resumes.
    mLeft = true;
    if (GameHost* host = GameHost::Get())
        host->ShowMainMenu();
}

void ISpy::ShowOptions()
{
    if (GameHost* host = GameHost::Get())
        host->OpenOptionsScreen(this, GameControllerCommon::Instance()->mOptionsLayout, kMenuPriority);
}

bool ISpy::OnHintRequested()
{
    const uint32_t before = mHintsShown;
    Post(kMsgHintRequested);
    return mHintsShown != before;
}

void ISpy::OnMessage(int id, TMessenger*, TMessageData* data)
{
    switch (id) {
    case kMsgMiss:
        StartMissCursor();
        break;
    case kMsgPenalty:
        StartShake();
        break;
    case kMsgShowHint:
        if (data && data->mElement)
            ShowHint(data->mElement);
        break;
    case kMsgPictureComplete: {
        // Once per board: a Ctrl+Shift win already handed the record back.
        if (mWon || !data || data->mPicture == nullptr || data->mPicture != LivePicture())
            break;
        TLevel* level = GameControllerISpy::Instance()->GetCurrentLevel();
        if (!level || !level->IsComplete())
            break;
        PlaySoundEffect(kWinSound);
        Win();
        break;
    }
    default:
        break;
    }
}

bool ISpy::Win()
{
    if (mWon)
        return false;
    // Won before the group runs: a board it asks for follows the level, not waits behind it.
    mWon = true;
    QstScene* scene = ReturnScene(mReturnRecord);
    if (scene) {
        QstGameControllerScene* store = QstGameControllerScene::Instance();
        // The group writes where the level returns the player, whichever scene they stood on when it
        // came (a wait may have brought it while they stood in another scene) or none (Play resumed it).
        ReturningPlayerTo returning(scene);
        scene->BackFromHOG(mReturnRecord, store->GetPool(scene->GetCluster()));
    } else {
        PLOG_ERROR("Hidden-object level won without a scene to return to");
    }
    Profiles::Instance()->SetValue(QstGameControllerScene::kMainSection, QstGameControllerScene::kLastSceneKey,
                                   "scene:" + mReturnRecord.mScene);
    return true;
}

bool ISpy::HasEndToCome() const
{
    return !mWon && !mLeft;
}

namespace {

// The level's picture, read; null (logged) when the level has no picture of its name
// (the board would draw nothing and ignore every click, with no way out) or when its picture has
// nothing to find (an empty list no click ever ends, and its saved place would bring every Play
// back into it).
TPicture* EnterableHogPicture(const std::string& levelName)
{
    // Not made current here: a level already in play stays the current one until this one is shown.
    TLevel* level = GameControllerISpy::Instance()->GetLevel(levelName);
    TPicture* picture = level ? level->FindPicture(levelName) : nullptr;
    if (!picture) {
        PLOG_ERROR("Hidden-object level \"%s\" has no picture of that name: not entered", levelName.c_str());
        return nullptr;
    }
    if (!picture->HasRowsToFind()) {
        PLOG_ERROR("Hidden-object level \"%s\" has nothing to find in \"%s\": not entered", levelName.c_str(),
                   picture->Folder().c_str());
        return nullptr;
    }
    return picture;
}

} // namespace

std::string HogLevelPlace(const std::string& levelName, const SBackFromHOGData& record)
{
    TPicture* picture = EnterableHogPicture(levelName);
    return picture ? MakeHogLocation(picture->GetName(), record) : std::string();
}

bool ShowHogLevel(const std::string& levelName, const SBackFromHOGData& record)
{
    if (!gGameApp) {
        PLOG_ERROR("Hidden-object level \"%s\": no application to show it", levelName.c_str());
        return false;
    }
    TPicture* picture = EnterableHogPicture(levelName);
    if (!picture)
        return false;
    // The level becomes the current one (the controller's too) only now that its board comes.
    GameControllerISpy* store = GameControllerISpy::Instance();
    store->SetCurrentName(levelName);
    store->GetCurrentLevel();
    auto* board = new ISpy();
    board->SetBounds(0, 0, gGameApp->mWidth, gGameApp->mHeight);
    board->SetPicture(picture);
    board->SetBackFromHOGData(record);
    gGameApp->SwitchBoard(board);
    return true;
}

} // namespace Pavo
