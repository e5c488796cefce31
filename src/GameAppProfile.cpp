// What the game application asks of the profile store: where it lives, the developer profile made
// at start-up, and the screen mode kept in the current profile.
#include "src/GameApp.h"

#include "framework/widgets/Dialog.h"
#include "src/Profiles.h"
#include "src/game/editor/QstGameControllerSceneEditor.h"
#include "src/game/ground/BaseBoard.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/quest/QstGameControllerScene.h"
#include "src/game/quest/Scenario.h"
#include "src/game/shell/ShellGameFlow.h"

namespace Pavo {

void GameApp::SetProfileFolder(const std::wstring& folder)
{
    Profiles::SetPerUserFolder(folder);
    Profiles::SetGameIniPath("res\\game.ini");
}

void GameApp::CreateDeveloperProfile()
{
    Profiles* profiles = Profiles::Instance();
    if (profiles->LoadCurrentProfile())
        return;
    profiles->CreateProfile(L"Developer");
    profiles->SelectProfile(L"Developer");
}

void GameApp::InitGameFlow()
{
    // The one of each, kept in globals so every part of the game reaches the same object.
    GameControllerCommon::Instance();
    Scenario::Instance();
    QstGameControllerScene::Instance();
    QstGameControllerSceneEditor::Instance();
    ShellGameFlow::Install();
    if (Profiles::Instance()->LoadCurrentProfile())
        GameControllerCommon::Instance()->Load();
}

void GameApp::ChangeScreenMode(bool windowed, bool use3D, bool)
{
    PavoAppBase::ChangeScreenMode(windowed, use3D, false);
    Profiles* profiles = Profiles::Instance();
    if (!profiles->GetCurrentProfileName().empty())
        profiles->SetValue("Options", "FullScreen", mIsWindowed ? "0" : "1");
    for (Dialog* dialog : mDialogList)
        dialog->OnScreenModeChanged(windowed);
    ReapplyCursorKind();
    if (mBoard)
        mBoard->OnScreenModeChanged(mIsWindowed);
}

} // namespace Pavo
