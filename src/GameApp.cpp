#include "src/GameApp.h"

#include "framework/images/Image.h"
#include "framework/particles/cGlobalParticles.h"
#include "framework/widgets/CursorWidget.h"
#include "framework/widgets/Process.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"
#include "src/game/editor/QstGameControllerSceneEditor.h"
#include "src/game/editor/SceneEditorWindow.h"
#include "src/game/ground/BaseBoard.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/shell/GameParts.h"

namespace Pavo {

GameApp* gGameApp = nullptr;

GameApp::GameApp()
{
    mProductName = "Lanternmoor";
    mProductVersion = "1.02";
    mTitle = L"Lanternmoor: Tessaly's box";
    mRegKey = "Brightleaf\\" + mProductName;
    mMusicVolume = 0.5;
    mEffectsVolume = 0.5;
    mWidth = 1024;
    mHeight = 768;
    mRefreshPaced = true;
    mAutoDetect3D = true;
    mStartLoadingAtStart = false;
    mWantWindowed = true;
    mCustomCursorsEnabled = true;
    mCustomCursorChoice = true;
    srand(GetTickCount());
    gGameApp = this;
    srand(GetTickCount());
    // Before anything loads a scene or a profile.
    InstallGameParts();
}

GameApp::~GameApp()
{
    // The editor's copy leaves the screen and gives the current level back before the boards go.
    SceneEditorWindow::CloseOpen();
    if (mWidgetManager)
        SweepDeferredDeletes();
    ReleaseBoards();
    // The layouts' images belong to this application's display: freed while it still exists,
    // after the boards that may draw them.
    if (gGameControllerCommon) {
        gGameControllerCommon->FreeSharedLayouts();
        // The step under way ends first (boards drop what they bound in the scenes as they go, so
        // its actions run safely without them); every store saves and deletes its levels (their
        // images belong to this display), then the progress is saved.
        gGameControllerCommon->CloseProfile();
    }
    QstGameControllerSceneEditor::DestroyInstance();
    // Off the screen, every effect and template gone, then the particle files closed.
    ShutdownGlobalParticles();
    // Tweens and other processes still running belong to the boards going away with the game.
    Process::DestroyAll();
    ReleaseGameAudio();
    if (mWidgetManager && mWidgetManager->mTopWidget == mCursorWidget)
        mWidgetManager->mTopWidget = nullptr;
    delete mCursorWidget;
    mCursorWidget = nullptr;
    delete mEmptyCursorImage;
    mEmptyCursorImage = nullptr;
    if (gGameApp == this)
        gGameApp = nullptr;
}

void GameApp::LoadSettings()
{
    PavoAppBase::LoadSettings();
    mCustomCursorChoice = mCustomCursorsEnabled;
    int32_t value = 0;
    if (RegistryReadInt("AmbientVolume", value))
        mAmbientVolume = value / 100.0;
}

void GameApp::SaveSettings()
{
    bool momentary = mCustomCursorsEnabled;
    mCustomCursorsEnabled = mCustomCursorChoice;
    PavoAppBase::SaveSettings();
    mCustomCursorsEnabled = momentary;
    RegistryWriteInt("AmbientVolume", StoredVolume(mAmbientVolume));
}

void GameApp::ApplyCommandOption(const std::string& name, const std::string& value)
{
    if (name == "-split")
        mRunSplit = true;
    else
        PavoAppBase::ApplyCommandOption(name, value);
}

void GameApp::SetCustomCursorsEnabled(bool enabled)
{
    mCustomCursorChoice = enabled;
    PavoAppBase::SetCustomCursorsEnabled(enabled);
}

// Only the momentary flag changes here; the player's choice stays what SaveSettings keeps.
void GameApp::OnAppFocusGained()
{
    PavoAppBase::SetCustomCursorsEnabled(mCustomCursorChoice);
    if (mBoard)
        mBoard->OnAppActivated();
}

void GameApp::OnAppFocusLost()
{
    PavoAppBase::SetCustomCursorsEnabled(false);
    if (mBoard)
        mBoard->OnAppDeactivated();
}

} // namespace Pavo
