#include "src/game/shell/GameNavigation.h"

#include "framework/log/ProcessLog.h"
#include "src/GameApp.h"
#include "src/game/shell/Movie.h"

namespace Pavo {

void ShowScene(const std::string& sceneName, QstScene* /*fadeFrom*/)
{
    PLOG_ERROR("ShowScene \"%s\": not built yet", sceneName.c_str());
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
