#include "src/game/shell/GameNavigation.h"

#include "src/GameApp.h"
#include "src/game/shell/GameBoard.h"
#include "src/game/shell/LocationString.h"
#include "src/game/shell/Movie.h"
#include "src/game/shell/MovieParams.h"
#include "src/Profiles.h"
#include "src/game/quest/QstGameControllerScene.h"

namespace Pavo {

void ShowScene(const std::string& sceneName, QstScene* fadeFrom)
{
    auto* board = new GameBoard(sceneName);
    // (The board ignores a fade from the scene it shows itself.)
    board->SetFadeFromScene(fadeFrom);
    gGameApp->SwitchBoard(board);
}

void ShowMovie(const std::string& movieName, const MovieParams* params)
{
    auto* movie = new Movie(movieName);
    // Before the switch: the transition's end starts the music the parameters name.
    if (params)
        movie->SetMovieParams(*params);
    gGameApp->SwitchBoard(movie);
}

void RecordMovieAsPlace(const std::string& movieName, const MovieParams& params)
{
    Profiles::Instance()->SetValue(QstGameControllerScene::kMainSection, QstGameControllerScene::kLastSceneKey,
                                   MakeLocation(MovieLocationTag(), movieName, params.ToString()));
}

void RecordSceneAsPlace(const std::string& sceneName)
{
    Profiles::Instance()->SetValue(QstGameControllerScene::kMainSection, QstGameControllerScene::kLastSceneKey,
                                   MakeLocation(SceneLocationTag(), sceneName));
}

} // namespace Pavo
