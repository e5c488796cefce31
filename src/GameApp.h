// The game's application object: the framework's application with the game's identity and
// settings, its boards, cursor kinds and music table.
#pragma once

#include "framework/app/PavoAppBase.h"
#include "framework/widgets/BoardTransformerListener.h"

#include <cstdint>
#include <string>

namespace Pavo {

class BaseBoard;
class Musics;
class CursorWidget;
class GuiLayout;
class Image;
class LoadingScreen;
class Widget;

class GameApp : public PavoAppBase, public BoardTransformerListener
{
public:
    GameApp();
    ~GameApp() override;

    void LoadSettings() override;
    void SaveSettings() override;
    void ApplyCommandOption(const std::string& name, const std::string& value) override;
    // The player's choice: kept apart from the momentary flag that focus changes switch.
    void SetCustomCursorsEnabled(bool enabled) override;
    // In the background the system cursor shows; back in front, the player's choice again.
    void OnAppFocusGained() override;
    void OnAppFocusLost() override;

    // Prepares the per-user folders, then runs the framework's start-up.
    void Init() override;
    // The game's loading: archives, the game ini, the process log, the resource groups.
    void InitHook() override;
    // The drawn cursor as the widget manager's top widget, over a transparent 1 x 1 image.
    void InstallCursorWidget();
    void ReadGameOptionsHook() override;
    // Reads "data\properties\resources.xml" into the resource manager; a failure ends the program.
    void ReadResourceManifest();
    // The sound manager plays at full level; the sound table scales by the effects level itself.
    void SetEffectsLevel(double volume) override;
    // The framework's step, then the music playlist and the ambient sets.
    void UpdateTick() override;
    // The board's music: a playlist of the music table.
    void PlayMusic(const std::string& name);
    // Start-up: the two songs loaded before the music table exists.
    void LoadStartupSongs();
    // Shutdown: the ambient sets, the sound table, the music table and the songs go, in that order,
    // while the sound manager still exists.
    void ReleaseGameAudio();
    // The framework's switch (never forced), then the profile, the dialogs and the board follow.
    void ChangeScreenMode(bool windowed, bool use3D, bool force) override;
    using PavoAppBase::ChangeScreenMode;

    // With no current profile to load, the profile "Developer" is made and selected.
    void CreateDeveloperProfile();
    // The profile store keeps its files in the per-user folder and reads defaults from the game ini.
    static void SetProfileFolder(const std::wstring& folder);

    // The per-user folder (application data + "/" + product name) and its profile folder.
    std::wstring mPerUserFolder;
    bool mGameDatMounted = false;

    BaseBoard* mBoard = nullptr;
    BaseBoard* mNextBoard = nullptr;
    LoadingScreen* mLoadingScreen = nullptr;
    GuiLayout* mLoadingBackground = nullptr;
    // The transition widget of a running board switch.
    Widget* mTransition = nullptr;
    // A transparent 1 x 1 image shown as the cursor when the game draws its own.
    Image* mEmptyCursorImage = nullptr;
    Musics* mMusics = nullptr;
    CursorWidget* mCursorWidget = nullptr;
    int32_t mGameCursorKind = 1;
    int32_t mRememberedCursorKind = 1;
    bool mCursorFrozen = false;
    // What the player chose; SaveSettings stores this, not the momentary flag.
    bool mCustomCursorChoice = true;
    double mAmbientVolume = 0.5;
    // "-split": start-up runs the duplicate-image tool and ends.
    bool mRunSplit = false;
};

extern GameApp* gGameApp;

} // namespace Pavo
