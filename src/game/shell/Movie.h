// The movie board: plays one movie through a FlashWidget. The movie asks for subtitle lines,
// sounds and ambient sets by commands and says "end"; the board then leads the player on to the
// credits, the main menu, or the return scene with an optional action.
#pragma once

#include "framework/graphics/Rect.h"
#include "framework/widgets/FlashListener.h"
#include "src/game/ground/GameBase.h"
#include "src/game/shell/MovieParams.h"

#include <string>

namespace Pavo {

class FlashWidget;
struct AmbientSoundSet;

class Movie : public GameBase, public FlashListener
{
public:
    // The folder of the movie files.
    static const char* const kMovieFolder;
    // [Game] "MovieTextRect", read by every movie board's constructor.
    static Rect sSubtitleRect;

    AmbientSoundSet* mAmbientSet1 = nullptr;
    AmbientSoundSet* mAmbientSet2 = nullptr;
    // False: set 1 is the active one.
    bool mActiveSet = false;
    bool mTransitionDone = false;
    MovieParams mParams;
    // The cluster of the return scene.
    std::string mMusicId;
    float mSubtitleTimer = 0.0f;
    bool mResumePending = false;
    int32_t mSubtitleIndex = 0;
    std::wstring mSubtitleText;
    std::string mMovieFile;
    FlashWidget* mFlashWidget = nullptr;
    // The board leads on only once.
    bool mFinished = false;
    // The movie ended while the switch into it ran: it ends once that switch is over.
    bool mEndOnceShown = false;
    // The mouse is held: the movie and the subtitle time run four times as fast.
    bool mFast = false;

    explicit Movie(const std::string& name);
    ~Movie() override;

    // Before the switch: records the movie as the player's place and picks the music.
    void SetMovieParams(const MovieParams& params);
    // Leads the player on; once per board, and only once the board is shown.
    void Finish();
    // Until it has led the player on.
    bool HasEndToCome() const override;

    void Init() override;
    std::string GetBoardId() override;
    std::string GetMusicId() override;
    void OnTransitionDone() override;
    void Tick(float frameTime) override;
    void CreateHud() override;
    void OnLeaveLevel() override;

    void OnKeyDown(int32_t key) override;
    void OnMouseButtonDown(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void OnMouseButtonUp(int32_t x, int32_t y, int32_t button, int32_t count) override;
    void Draw(Graphics& graphics) override;
    void DrawAfterChildren(Graphics& graphics) override;
    void OnAttachedToManager(WidgetManager* manager) override;
    void OnDetachedFromManager(WidgetManager* manager) override;

    // The movie stopping by itself is ignored: every movie ends with the command "end".
    void OnMovieEnded(int32_t id) override;
    void OnMovieCommand(int32_t id, const std::string& command, const std::string& arguments) override;

private:
    // [Game] "MovieTextRect"; with "ReloadSoundsBeforeMovie" 1 the game ini and the sound table
    // are read again.
    static void ReadGameIni();
    AmbientSoundSet*& ActiveSet() { return mActiveSet ? mAmbientSet2 : mAmbientSet1; }
    void SwitchAmbient(const std::string& name);
    void ShowSubtitle(int32_t index);
};

} // namespace Pavo
