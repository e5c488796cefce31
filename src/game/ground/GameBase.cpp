/*
 * Shared base for game boards with pausing, a pause overlay, HUD widgets, and a fader for leaving
 * a level. The pause state combines the user's pause with app focus; SetPaused applies it to
 * process running, the OnPause and OnResume hooks, and the overlay. Init must run before
 * OnActivate, because it creates the overlay and the fader. While the board is attached to a
 * manager, the fader lives at the manager's top level. mLevelEnded makes finishing and leaving a
 * level happen once until the fader clears.
 */
#include "src/game/ground/GameBase.h"

#include "framework/app/PavoAppBase.h"
#include "framework/widgets/FaderBoard.h"
#include "framework/widgets/WidgetHost.h"
#include "framework/widgets/WidgetManager.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GameHost.h"
#include "src/game/ground/LevelBase.h"
#include "src/game/ground/PauseWidget.h"
#include "src/game/ground/PlayerInfo.h"

namespace Pavo {

namespace {

constexpr int32_t kUiSoundLevelWon = 5;
constexpr int32_t kUiSoundLevelLeft = 6;

} // namespace

// The name is stored for BoardLabel, which appends it to the board id.
GameBase::GameBase(bool needsLoading, const std::string& name) : BaseBoard(needsLoading), mName(name) {}

GameBase::~GameBase()
{
    // The fader may sit at the manager's top level rather than among the children.
    if (mFader && mFader->mParent != this) {
        if (mFader->mParent)
            mFader->mParent->RemoveChild(mFader);
        delete mFader;
    }
    mFader = nullptr;
    // After the fader has been removed, the remaining children are cleared; the pause widget and
    // the HUD pointers are dropped with them.
    RemoveAllChildren(true, false);
    mPauseWidget = nullptr;
    mHudWidgets.clear();
}

void GameBase::OnPause() {}

void GameBase::OnResume() {}

void GameBase::OnActivated() {}

void GameBase::Reinsert(Widget* child, int32_t priority)
{
    // Removing and adding the child again is how its new priority takes effect in the child order.
    RemoveChild(child);
    child->mPriority = priority;
    AddChild(child);
}

void GameBase::SetPaused(bool userPause)
{
    mUserPause = userPause;
    // The board is paused when either the user paused or the app lost focus. The hooks run only
    // when that combined state changes.
    const bool pausedNow = mUserPause || mAppInactive;
    if (pausedNow != mPaused) {
        mPaused = pausedNow;
        if (mPaused)
            OnPause();
        else
            OnResume();
    }
    // The process list stops while paused, which freezes tweens and messages.
    mRunProcesses = !mPaused;
    if (!mPauseWidget)
        return;
    const bool show = mOverlayAllowed && mPaused;
    mPauseWidget->SetShown(show, mAppInactive);
    if (!show)
        return;
    // The overlay goes on top, and the HUD widgets are then put back at their own priority. An
    // inactive app gives the overlay a different priority.
    Reinsert(mPauseWidget, mAppInactive ? kOverlayInactivePriority : kOverlayPriority);
    for (Widget* hud : mHudWidgets)
        Reinsert(hud, kHudPriority);
}

bool GameBase::IsMenuOpen() const
{
    const GameHost* host = GameHost::Get();
    if (!host)
        return false;
    for (Widget* child : mChildren)
        if (host->IsMenuScreen(child))
            return true;
    return false;
}

void GameBase::CountPlayTime(float frameTime)
{
    // Play time is not counted while paused or while a menu screen is among the children.
    if (mPaused || IsMenuOpen())
        return;
    GameControllerCommon::Instance()->GetPlayerInfo()->mTimePlayed += frameTime;
}

void GameBase::AddHudWidget(Widget* widget)
{
    mHudWidgets.push_back(widget);
    AddChild(widget);
}

void GameBase::Init()
{
    mPauseWidget = new PauseWidget();
    mPauseWidget->SetBounds(0, 0, mWidth, mHeight);
    mPauseWidget->mVisible = false;
    AddChild(mPauseWidget);
    // The overlay must already exist so that SetPaused can show it when the app starts without
    // focus.
    mAppInactive = gAppBase && !gAppBase->mHasFocus;
    SetPaused(mUserPause);
    mFader = new FaderBoard();
    mFader->SetBounds(0, 0, mWidth, mHeight);
    AddChild(mFader);
    // Loading is needed only if GetImagesToLoad reports images left, whatever the constructor was
    // told.
    mNeedsLoading = GetImagesToLoad() != 0 ? 1 : 0;
}

void GameBase::OnActivate()
{
    CreateHud();
    // Brings overlay, HUD priorities and the process flag in line now that the HUD exists.
    SetPaused(true);
    // This leaves the user pause off. If the app is active, both OnPause and OnResume run once.
    SetPaused(false);
    OnActivated();
}

void GameBase::OnAppDeactivated()
{
    mAppInactive = true;
    SetPaused(mUserPause);
}

void GameBase::OnAppActivated()
{
    mAppInactive = false;
    SetPaused(mUserPause);
}

void GameBase::FinishLevel()
{
    if (mLevelEnded)
        return;
    mLevelEnded = true;
    // Only the first call counts: it plays the win sound, blocks the overlay, pauses, and reports
    // the level's name to the host.
    GetWidgetHost()->PlayUiSound(kUiSoundLevelWon);
    mOverlayAllowed = false;
    SetPaused(true);
    LevelBase* level = GameControllerCommon::Instance()->mCurrentLevel;
    if (level && GameHost::Get())
        GameHost::Get()->LevelCompleted(level->mName);
}

void GameBase::LeaveLevel()
{
    if (mLevelEnded)
        return;
    mLevelEnded = true;
    GetWidgetHost()->PlayUiSound(kUiSoundLevelLeft);
    OnLeaveLevel();
    // The overlay is blocked, but the pause state is not changed here.
    mOverlayAllowed = false;
}

void GameBase::RequestLeave()
{
    mOverlayAllowed = false;
    SetPaused(true);
    if (!mFader)
        return;
    // The fader is reinserted at the fader priority so that it draws above the overlay and the
    // HUD.
    if (mFader->mPriority != kFaderPriority) {
        WidgetContainer* parent = mFader->mParent;
        if (parent)
            parent->RemoveChild(mFader);
        mFader->mPriority = kFaderPriority;
        if (parent)
            parent->AddChild(mFader);
    }
    // Once dark, the level is left; once clear, the overlay, pausing and the level-ended flag are
    // restored by OnFaderClear.
    mFader->mOnDark.Bind(this, &GameBase::OnLeaveLevel);
    mFader->mOnClear.Bind(this, &GameBase::OnFaderClear);
    mFader->mFadeState = FADE_DARKENING;
    mFader->mFadeTime = 0.0f;
}

void GameBase::OnFaderClear()
{
    mOverlayAllowed = true;
    SetPaused(false);
    mLevelEnded = false;
}

void GameBase::OnButtonReleased(int32_t id)
{
    switch (id) {
    case GAMEBASE_BUTTON_RESUME:
        SetPaused(false);
        break;
    case GAMEBASE_BUTTON_PAUSE:
        SetPaused(true);
        break;
    case GAMEBASE_BUTTON_LEAVE:
        RequestLeave();
        break;
    default:
        break;
    }
}

void GameBase::OnAttachedToManager(WidgetManager* manager)
{
    BaseBoard::OnAttachedToManager(manager);
    // Moving the fader to the manager's top level lets it cover more than the board's children;
    // the destructor and OnDetachedFromManager both handle that placement.
    if (!mFader || mFader->mParent == manager)
        return;
    if (mFader->mParent)
        mFader->mParent->RemoveChild(mFader);
    manager->AddChild(mFader);
}

void GameBase::OnDetachedFromManager(WidgetManager* manager)
{
    if (mFader && mFader->mParent == manager)
        manager->RemoveChild(mFader);
    BaseBoard::OnDetachedFromManager(manager);
}

std::string BoardLabel(BaseBoard* board)
{
    std::string label = board->GetBoardId();
    if (label.empty())
        label = "board";
    auto* game = dynamic_cast<GameBase*>(board);
    // Example: board id "quest" and name "Hall" give quest "Hall"; an empty board id becomes
    // "board".
    if (game && !game->mName.empty())
        label += " \"" + game->mName + "\"";
    return label;
}

} // namespace Pavo
