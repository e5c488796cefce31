// The one level controller of the game. It also keeps the screen layouts that several boards
// share: the popup fields' frame, the diary, the in-game menu and the options screen.
#pragma once

#include "src/game/shell/GameControllerBase.h"

namespace Pavo {

class GuiLayout;

class GameControllerCommon : public GameControllerBase
{
public:
    // Owned; null until LoadSharedLayouts and after FreeSharedLayouts.
    GuiLayout* mFrameLayout = nullptr;
    GuiLayout* mDiaryLayout = nullptr;
    GuiLayout* mInGameMenuLayout = nullptr;
    GuiLayout* mOptionsLayout = nullptr;

    // Created on first use, destroyed at process exit.
    static GameControllerCommon* Instance();

    ~GameControllerCommon() override;

    // The four layouts with their images, in the order above; a second call reloads them.
    void LoadSharedLayouts();
    void FreeSharedLayouts();

    static const char* const kFrameFolder;
    static const char* const kDiaryFolder;
    static const char* const kInGameMenuFolder;
    static const char* const kOptionsFolder;

private:
    GameControllerCommon() = default;
};

// Set by the first Instance call.
extern GameControllerCommon* gGameControllerCommon;

} // namespace Pavo
