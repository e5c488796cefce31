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
#include "platform/win32/PathResolver.h"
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

// True when the folder is one; else logs it, naming the first part of its path that is a file.
bool CheckPlayerFolder(const std::wstring& folder)
{
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return true;
    std::string cause = "it cannot be made";
    for (size_t i = 1; i <= folder.size(); ++i) {
        if (i < folder.size() && folder[i] != L'\\' && folder[i] != L'/')
            continue;
        const std::wstring part = folder.substr(0, i);
        const DWORD partAttributes = GetFileAttributesW(part.c_str());
        if (partAttributes != INVALID_FILE_ATTRIBUTES && !(partAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            cause = "\"" + Platform::ResolveWidePath(part.c_str()) + "\" is a file";
            break;
        }
    }
    PLOG_ERROR("The folder of the player's files cannot be made: \"%s\": %s; saves there fail",
               Platform::ResolveWidePath(folder.c_str()).c_str(), cause.c_str());
    return false;
}

} // namespace

void GameApp::Init()
{
    // Only without the shell's folder function is the program folder the player's.
    const std::wstring appData = ApplicationFolder(CSIDL_APPDATA);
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
    // A folder of the player's files that the start could not make (a file in its place): every
    // save there fails and is told; the log says why from the start.
    if (mPerUserFolder == L".")
        PLOG_INFO("No shell folder function: the player's files are kept in the program folder");
    if (CheckPlayerFolder(mPerUserFolder))
        CheckPlayerFolder(mPerUserFolder + L"\\profiles");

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
