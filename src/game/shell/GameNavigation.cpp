#include "src/game/shell/GameNavigation.h"

#include "src/GameApp.h"
#include "src/game/quest/QstScene.h"
#include "src/game/shell/GameBoard.h"
#include "src/game/shell/Movie.h"

namespace Pavo {

void ShowScene(const std::string& sceneName, QstScene* fadeFrom)
{
    auto* board = new GameBoard(sceneName);
    // A scene cross-fading into itself would be updated and drawn twice under two parents.
    if (fadeFrom && fadeFrom->mName != sceneName)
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

} // namespace Pavo
