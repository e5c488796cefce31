// The game's part of start-up, the update step and the screen-mode follow-up.
#include "src/GameApp.h"

#include "framework/audio/MusicInterface.h"
#include "framework/audio/SoundManager.h"
#include "framework/base/AnsiText.h"
#include "framework/base/Profiler.h"
#include "framework/images/MemoryImage.h"
#include "framework/log/ProcessLog.h"
#include "framework/particles/cGlobalParticles.h"
#include "framework/resources/CommonFiles.h"
#include "framework/resources/DuplicateImages.h"
#include "framework/resources/IniFile.h"
#include "framework/resources/PakBuilder.h"
#include "framework/resources/PakInterface.h"
#include "framework/resources/ResourceManager.h"
#include "framework/widgets/CursorWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/win32/Win32.h"
#include "src/Musics.h"
#include "src/Sounds.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/shell/GameNavigation.h"

#include <cstdlib>

namespace Pavo {

namespace {

// Every missing folder along the path is created.
void CreateFolderPath(const std::wstring& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == L'\\' || path[i] == L'/')
            CreateDirectoryW(path.substr(0, i).c_str(), nullptr);
    }
}

} // namespace

void GameApp::Init()
{
    std::wstring appData = ApplicationFolder(CSIDL_APPDATA);
    mPerUserFolder = appData.empty() ? L"." : appData + L"/" + AnsiToWideText(mProductName);
    CreateFolderPath(mPerUserFolder);
    CreateFolderPath(mPerUserFolder + L"\\profiles\\");
    SetProfileFolder(mPerUserFolder);
    PavoAppBase::Init();
}

void GameApp::InitHook()
{
    if (PakInterface* pak = FindPakInterface())
        mGameDatMounted = pak->MountArchive("game.dat");
    LoadCommonFiles();
    if (mRunSplit) {
        // The tool reports and shuts the program down; nothing else is loaded.
        RemoveDuplicateImages(this);
        return;
    }

    GameIni().Load("res\\game.ini");

    // The log is opened by its full path: no process-wide change of folder. It opens before the
    // archive build, so the builder's refusals are in it.
    std::string logPath = WideToAnsiText(mPerUserFolder) + "\\log.html";
    Singletone<ProcessLog>::Instance()->Open(logPath.c_str());

    if (GameIniGetInt("game", "autocreatepak", -1, 0) != 0 && !mGameDatMounted)
        CreateGameDat(this);

    ReadResourceManifest();
    // Any failure names the resource in the fatal box and ends the program.
    ResourceManager* rm = mResourceManager;
    if (!rm->LoadGroup("Common") || !BindResourceIds(rm) || !rm->LoadGroup("Game")) {
        mShutdownRequested = true;
        FatalResourceError(rm->GetErrorText());
    }

    LoadStartupSongs();
    InstallCursorWidget();
    SetCursorType(1);
    mMusics = new Musics();
    // After the resource groups, so the built-in effects find their strip.
    InitGlobalParticles();
    LoadSoundsIni();
    GameControllerCommon::Instance()->LoadSharedLayouts();
    // (The profile and the title screen are loaded here as they come.)
    if (GameIniGetInt("game", "createdeveloperprofile", -1, 0) != 0)
        CreateDeveloperProfile();
    InitGameFlow();
    // The title is the first board.
    if (!mShutdownRequested)
        ShowTitleScreen();
}

void GameApp::ReadResourceManifest()
{
    if (!mResourceManager->ReadManifestFile("data\\properties\\resources.xml"))
        FatalResourceError(mResourceManager->GetErrorText());
}

void GameApp::InstallCursorWidget()
{
    // The game draws its own cursor over a transparent system cursor image.
    MemoryImage* emptyCursor = NewImage();
    emptyCursor->CreateBlank(1, 1);
    mEmptyCursorImage = emptyCursor;
    mCursorWidget = new CursorWidget();
    mWidgetManager->mTopWidget = mCursorWidget;
}

void GameApp::ReadGameOptionsHook()
{
    // The game ini is not loaded yet, so this reads the default (full screen) unless a loaded ini
    // says otherwise; the registry read next decides when it holds a value.
    mWantWindowed = GameIni().GetString("options", "fullscreen", "") == "0";
    mMusicVolume = static_cast<double>(0.3f);
    mEffectsVolume = static_cast<double>(0.3f);
    mAmbientVolume = static_cast<double>(0.3f);
}

void GameApp::SetEffectsLevel(double volume)
{
    mEffectsVolume = volume;
    if (mSoundManager)
        mSoundManager->SetOverallVolume(mMuteCount > 0 ? 0.0 : 1.0);
}

} // namespace Pavo
