// One full screen of the game (title, menu, quest board, hidden-object level, movie). Exactly one
// board is current; GameApp owns it and switches boards through GameApp::SwitchBoard. A board
// measures its own smoothed frame time each update and hands it to the process list and Tick.
#pragma once

#include "framework/widgets/BoardIdentity.h"
#include "framework/widgets/Widget.h"

#include <cstdint>
#include <string>

namespace Pavo {

class BaseBoard : public Widget, public BoardIdentity
{
public:
    // Shown through the loading screen, its images loaded on the loading thread.
    uint8_t mNeedsLoading = 0;
    // While set, the board's update steps the global process list (tweens, messages).
    bool mRunProcesses = true;

    explicit BaseBoard(bool needsLoading);

    // Set-up once the board is sized to the window.
    virtual void Init();
    // The board's name in the [ScreenEffect] keys of the game ini.
    std::string GetBoardId() override;
    // The music playlist of the board; its board id unless it says otherwise.
    virtual std::string GetMusicId();
    // The board is current and its transition or its loading has ended.
    virtual void OnTransitionDone();
    // How many images the board still has to load.
    virtual int32_t GetImagesToLoad();
    // Runs on the loading thread for a board that needs loading: images only.
    virtual void LoadImages();
    // Images loaded; the board becomes active (always through ActivateBoard).
    virtual void OnActivate();
    // About to be removed after a transition away from it.
    virtual void OnLeave();
    // Per update, with the smoothed frame time in seconds.
    virtual void Tick(float frameTime);
    virtual void OnAppDeactivated();
    virtual void OnAppActivated();
    // After every change of screen mode.
    virtual void OnScreenModeChanged(bool windowed);
    // A cut scene not yet ended, a hidden-object level not yet won or left: from the moment its switch
    // begins it keeps its turn, and a board the game's steps ask for meanwhile waits behind it.
    virtual bool HasEndToCome() const;

    // Frame time, process list, Tick; the board is redrawn after every update.
    void Update() override;
};

// Every activation goes through here: the frame timer starts again from its seed, then OnActivate.
void ActivateBoard(BaseBoard* board);

} // namespace Pavo
