// The one level controller of the game. It also keeps the screen layouts that several boards
// share: the popup fields' frame, the diary, the in-game menu and the options screen.
#pragma once

#include "src/game/ground/GameControllerBase.h"
#include "src/game/ground/PlayerInfo.h"

#include <memory>

namespace Pavo {

class GuiLayout;

class GameControllerCommon : public GameControllerBase
{
public:
    // Owned, made by the constructor.
    std::unique_ptr<PlayerInfo> mPlayerInfo;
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

    // The step under way ended, the current level released, every store saved and emptied in
    // registration order, then Save when the current profile loads.
    void CloseProfile();

    // Every level store registers its ClearStore here when it is made.
    void RegisterStore(const Delegate<void()>& clearStore);
    // A store that goes away before the controller takes its callback back.
    void UnregisterStore(const Delegate<void()>& clearStore);
    PlayerInfo* GetPlayerInfo() { return mPlayerInfo.get(); }

    static const char* const kFrameFolder;
    static const char* const kDiaryFolder;
    static const char* const kInGameMenuFolder;
    static const char* const kOptionsFolder;

private:
    GameControllerCommon();
};

// Set by the first Instance call.
extern GameControllerCommon* gGameControllerCommon;

} // namespace Pavo
