// The shell's boards reached from the game flow: the main menu, the credits and the title.
#include "src/game/shell/GameNavigation.h"

#include "src/GameApp.h"
#include "src/Profiles.h"
#include "src/game/shell/AboutScreen.h"
#include "src/game/shell/MainMenu.h"
#include "src/game/shell/TitleScreen.h"

namespace Pavo {

namespace {

void SwitchTo(BaseBoard* board)
{
    if (gGameApp)
        gGameApp->SwitchBoard(board);
    else
        delete board;
}

} // namespace

void ShowMainMenuAfterTitle()
{
    MainMenu* menu = new MainMenu();
    // No player yet: the menu opens the profile screen once it is shown.
    if (!Profiles::Instance()->LoadCurrentProfile())
        menu->mNoProfile = 1;
    SwitchTo(menu);
}

void ShowMainMenu()
{
    SwitchTo(new MainMenu());
}

void ShowCredits()
{
    SwitchTo(new AboutScreen());
}

void ShowTitleScreen()
{
    SwitchTo(new TitleScreen());
}

} // namespace Pavo
