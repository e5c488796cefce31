// The game's application object: the framework's application with the game's identity and
// settings, its boards, cursor kinds and music table.
#pragma once

#include "framework/app/PavoAppBase.h"
#include "framework/widgets/BoardTransformerListener.h"

#include <cstdint>
#include <deque>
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
    // In the background the system cursor shows; back in front, the player's choice again. The
    // current board hears of both.
    void OnAppFocusGained() override;
    void OnAppFocusLost() override;

    // ---- Cursor kinds (GameAppCursor.cpp) ----
    // Kinds 0-8 give the system cursor image and the drawn overlay; any other kind clears both.
    // While frozen the kind is only remembered and shows at unfreezing.
    void SetCursorType(int32_t kind);
    int32_t GetCursorType() const { return mGameCursorKind; }
    // A popup field holds the cursor while a button is down on it (the hand shows its alternate).
    void FreezeCursor();
    void UnfreezeCursor();
    // The current kind shown again (a new display); a kind remembered while frozen stays so.
    void ReapplyCursorKind();

    // ---- Boards (GameAppBoards.cpp) ----
    // Makes the board current, through a transition or the loading screen. GameApp owns the board
    // from the call on. A switch asked while another runs is queued and carried out after it; a
    // board already current, switching or queued is refused.
    void SwitchBoard(BaseBoard* board);
    // The end of a board transition.
    void OnTransformEnded() override;
    // The hidden-object board's find list fades and strikes its rows once per drawn frame.
    bool DrawChangesState() override;
    // Loading thread: the board being loaded counts one image (the loading screen redraws itself).
    void StepLoadingProgress();
    // The loading screen's hand-over: the loaded board becomes active and shown.
    void FinishLoading();
    // Loading thread: the current board's images.
    void LoadInBackground() override;
    void OnBackgroundLoadDone() override;
    // A switch is running (until its board is current and its OnTransitionDone has returned).
    bool IsSwitchingBoards() const { return mSwitching; }
    // The cut scene or hidden-object level coming (switching in, loading, queued) or up whose end is
    // still to come; null when there is none.
    BaseBoard* BoardWithEndToCome() const;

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
    // The interface sounds by number, from the game's sound table.
    void PlayUiSound(int32_t sound) override;
    // The board's music: a playlist of the music table.
    void PlayMusic(const std::string& name);
    // Start-up: the two songs loaded before the music table exists.
    void LoadStartupSongs();
    // Shutdown: the ambient sets, the sound table, the music table and the songs go, in that order,
    // while the sound manager still exists.
    void ReleaseGameAudio();
    // The framework's switch (never forced), then the profile, the dialogs and the board follow.
    void ChangeScreenMode(bool windowed, bool use3D, bool force) override;
    // F6 on the quest board opens the scene editor over it; F6 or Escape closes it.
    bool OnDeveloperKey(int32_t key) override;
    bool OnPlayedDeveloperKey(int32_t key) override;
    using PavoAppBase::ChangeScreenMode;

    // The editor's keys, the same live and in playback: true when the key was the editor's, with
    // taken set when the widgets must not see it.
    bool OnEditorKey(int32_t key, bool& taken);
    // With no current profile to load, the profile "Developer" is made and selected.
    void CreateDeveloperProfile();
    // The level controller, the scenario and the scene store made, the scripts' game flow
    // installed, and the current profile's game loaded when it loads.
    void InitGameFlow();
    // The profile store keeps its files in the per-user folder and reads defaults from the game ini.
    static void SetProfileFolder(const std::wstring& folder);

    // The transition, the boards, the loading screen and the queued boards go (destructor).
    void ReleaseBoards();

    // The per-user folder (application data + "/" + product name) and its profile folder.
    std::wstring mPerUserFolder;
    bool mGameDatMounted = false;

    BaseBoard* mBoard = nullptr;
    BaseBoard* mNextBoard = nullptr;
    LoadingScreen* mLoadingScreen = nullptr;
    GuiLayout* mLoadingBackground = nullptr;
    // The transition widget of a running board switch.
    Widget* mTransition = nullptr;
    // Boards asked for while a switch ran, oldest first; owned, not yet sized or initialised.
    std::deque<BaseBoard*> mQueuedBoards;
    bool mSwitching = false;
    // A place to come shown and not yet taken over by its board (GoOnToPlaceToCome).
    std::string mPlaceToComeUnderWay;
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

private:
    // The cursor images and the overlay of a kind, whatever the frozen state.
    void ShowCursorKind(int32_t kind);
    // Sizes and initialises the board, then shows it at once, through a transition or loading.
    void StartSwitch(BaseBoard* board);
    // The loading screen up and the loading thread started for the current board.
    void BeginBoardLoading();
    // The running switch is over: the queued ones follow, each in turn.
    void CompleteSwitch();
    bool IsKnownBoard(const BaseBoard* board) const;
};

extern GameApp* gGameApp;

} // namespace Pavo
