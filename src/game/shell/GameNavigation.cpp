#include "src/game/shell/GameNavigation.h"

#include "src/GameApp.h"
#include "src/game/shell/GameBoard.h"
#include "src/game/shell/Movie.h"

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

} // namespace Pavo
