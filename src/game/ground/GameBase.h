// The base of the playing boards (quest board, hidden-object board, movie): the pause logic of the
// player's pause and of the application's focus, the pause overlay, the HUD widgets that stay
// usable above it, the fader a leave request darkens the board with, and the end of the level.
#pragma once

#include "framework/widgets/ButtonListener.h"
#include "src/game/ground/BaseBoard.h"

#include <string>
#include <vector>

namespace Pavo {

class FaderBoard;
class PauseWidget;

// Button ids every playing board answers.
enum GameBaseButton : int32_t
{
    GAMEBASE_BUTTON_RESUME = 77,
    GAMEBASE_BUTTON_PAUSE = 78,
    GAMEBASE_BUTTON_LEAVE = 81,
};

class GameBase : public BaseBoard, public ButtonListener
{
public:
    // Overlay priorities: above the board while the player pauses, above the HUD without focus.
    static constexpr int32_t kOverlayPriority = 5;
    static constexpr int32_t kOverlayInactivePriority = 30;
    static constexpr int32_t kHudPriority = 10;
    static constexpr int32_t kFaderPriority = 80;

    std::string mName;
    std::vector<Widget*> mHudWidgets;
    bool mPaused = false;
    bool mAppInactive = false;
    bool mUserPause = false;
    PauseWidget* mPauseWidget = nullptr;
    bool mOverlayAllowed = true;
    bool mLevelEnded = false;
    FaderBoard* mFader = nullptr;

    GameBase(bool needsLoading, const std::string& name);
    ~GameBase() override;

    virtual void CreateHud() = 0;
    virtual void OnPause();
    virtual void OnResume();
    // Once per board: the level is won.
    virtual void FinishLevel();
    // Once per board: the player leaves the level.
    virtual void LeaveLevel();
    // At the end of OnActivate.
    virtual void OnActivated();
    virtual void OnLeaveLevel() = 0;

    void SetPaused(bool userPause);
    void AddHudWidget(Widget* widget);
    // The player's time played grows by the frame time while the board runs: its Tick calls this
    // once it knows it is not paused; the in-game menu or the options open over it stop it too.
    void CountPlayTime(float frameTime);
    bool IsMenuOpen() const;
    // Darkens the board, calls OnLeaveLevel at full black, then brightens it and resumes.
    void RequestLeave();

    void Init() override;
    void OnActivate() override;
    void OnAppDeactivated() override;
    void OnAppActivated() override;
    void OnButtonReleased(int32_t id) override;
    using ButtonListener::OnButtonReleased;
    // The fader lives at the manager's top level while the board is in the tree.
    void OnAttachedToManager(WidgetManager* manager) override;
    void OnDetachedFromManager(WidgetManager* manager) override;

private:
    void OnFaderClear();
    // Takes the child out and puts it back at its new priority.
    void Reinsert(Widget* child, int32_t priority);
};

// The board for the log: its id and, for a playing board, its name ("Movie \"one\"").
std::string BoardLabel(BaseBoard* board);

} // namespace Pavo
