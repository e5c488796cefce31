// The few things scripts ask of the game shell: the board switches to a scene, a movie or a
// hidden-object level, the player's progress and the save of a step. The shell installs its implementation; until
// one is installed these requests are logged and dropped.
#pragma once

#include <string>

namespace Pavo {

class QstItem;
class QstScene;
struct SBackFromHOGData;

// What the movie board needs to go on after the movie.
struct QstMovieParams
{
    std::string mNextScene;
    // The group to run when the movie ends ("<action>_OnDone").
    std::string mDoneGroupName;
    // The scene the script ran in and its item (may be null).
    std::string mSceneName;
    QstItem* mItem = nullptr;
};

class QstGameFlow
{
public:
    virtual ~QstGameFlow();

    // A new quest board for the scene, fading in over `fadeFrom` (may be null).
    virtual void ShowScene(const std::string& sceneName, QstScene* fadeFrom) = 0;
    virtual void ShowMovie(const std::string& movieName, const QstMovieParams& params) = 0;
    // False when hidden-object levels cannot be shown: the caller then takes the won path at once.
    virtual bool ShowHiddenObjectLevel(const std::string& levelName, const SBackFromHOGData& record) = 0;
    // One step of progress for the current player, saved.
    virtual void AddProgress() = 0;
    // The step under way changed what the player keeps beyond the scenes (a diary record): the
    // shell saves it with the step. Nothing without a shell that saves.
    virtual void SaveStep();

    // Null until the shell installs one; not owned.
    static QstGameFlow* Get();
    static void Set(QstGameFlow* flow);
};

} // namespace Pavo
