// What the game's lower floors ask of the shell above them: the level registry's bookkeeping, the
// in-game menu and options screens, and the boards of a quest scene and of the main menu. The shell installs its
// implementation at start-up (InstallGameParts); until one is installed these requests do nothing.
#pragma once

#include "framework/base/Delegate.h"

#include <cstdint>
#include <string>

namespace Pavo {

class GuiLayout;
class Widget;

class GameHost
{
public:
    virtual ~GameHost();

    // A profile's game is loaded: the level records start anew.
    virtual void NewGame() = 0;
    // The level records go into the current profile (not its file).
    virtual void SaveLevels() = 0;
    virtual void LevelCompleted(const std::string& levelName) = 0;
    // The step under way ends at once (its waits run out): what is written next holds it whole.
    virtual void EndStepUnderWay() = 0;

    // The in-game menu and the options screen on a board, as the quest board opens them.
    virtual void OpenInGameMenu(Widget* board, const GuiLayout* sharedLayout, int32_t priority,
                                const Delegate<void()>& mainMenuCallback,
                                const Delegate<void()>& optionsCallback) = 0;
    virtual void OpenOptionsScreen(Widget* board, const GuiLayout* sharedLayout, int32_t priority) = 0;
    // True for the in-game menu and the options screen (a board stops its play clock under them).
    virtual bool IsMenuScreen(const Widget* widget) const = 0;
    // The quest board of the scene, as the game's navigation makes it.
    virtual void ShowScene(const std::string& sceneName) = 0;
    virtual void ShowMainMenu() = 0;

    // Null until the shell installs one; not owned.
    static GameHost* Get();
    static void Set(GameHost* host);
};

} // namespace Pavo
