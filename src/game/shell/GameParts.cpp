/*
 * ShellGameHost hands the abstract host's calls on to the shell: the scenario, the navigation
 * functions, and the menu and options screens. InstallGameParts installs one shared host and
 * refills the minigame table, so the lower layers reach the shell only through GameHost.
 */
#include "src/game/shell/GameParts.h"

#include "src/game/ground/GameHost.h"
#include "src/game/minigames/CreateMinigameField.h"
#include "src/game/quest/MinigameFieldTable.h"
#include "src/game/quest/Scenario.h"
#include "src/game/shell/GameNavigation.h"
#include "src/game/shell/InGameMenu.h"
#include "src/game/shell/Options.h"
#include "src/game/shell/SavePoints.h"

namespace Pavo {

namespace {

// Each override only hands the call on to the matching shell function.
class ShellGameHost : public GameHost
{
public:
    void NewGame() override { Scenario::Instance()->NewGame(); }
    void SaveLevels() override { Scenario::Instance()->SaveLevelInfos(); }
    void LevelCompleted(const std::string& levelName) override { Scenario::Instance()->LevelCompleted(levelName); }
    void EndStepUnderWay() override { Pavo::EndStepUnderWay(); }

    void OpenInGameMenu(Widget* board, const GuiLayout* sharedLayout, int32_t priority,
                        const Delegate<void()>& mainMenuCallback, const Delegate<void()>& optionsCallback) override
    {
        Pavo::OpenInGameMenu(board, sharedLayout, priority, mainMenuCallback, optionsCallback);
    }

    void OpenOptionsScreen(Widget* board, const GuiLayout* sharedLayout, int32_t priority) override
    {
        Pavo::OpenOptionsScreen(board, sharedLayout, priority);
    }

    bool IsMenuScreen(const Widget* widget) const override
    {
        // A widget counts as a menu screen only when its dynamic type is InGameMenu or Options.
        // Any other widget, or null, gives false.
        return dynamic_cast<const InGameMenu*>(widget) || dynamic_cast<const Options*>(widget);
    }

    // The scene is always shown without a scene to cross-fade from.
    void ShowScene(const std::string& sceneName) override { Pavo::ShowScene(sceneName); }
    void ShowMainMenu() override { Pavo::ShowMainMenu(); }
};

} // namespace

void InstallGameParts()
{
    // A function-local static gives one host for the process, so every call passes GameHost::Set
    // the same pointer, and that pointer stays valid until exit.
    static ShellGameHost host;
    GameHost::Set(&host);
    MinigameFieldTable& minigames = MinigameFieldTable::Get();
    // Clearing first makes a second call start from an empty table rather than adding onto the
    // first call's entries.
    minigames.Clear();
    AddMinigameFields(minigames);
}

} // namespace Pavo
