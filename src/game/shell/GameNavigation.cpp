#include "src/game/shell/GameNavigation.h"

#include "framework/log/ProcessLog.h"

namespace Pavo {

void ShowScene(const std::string& sceneName, QstScene* /*fadeFrom*/)
{
    PLOG_ERROR("ShowScene \"%s\": not built yet", sceneName.c_str());
}

void ShowMovie(const std::string& movieName, const QstMovieParams* /*params*/)
{
    PLOG_ERROR("ShowMovie \"%s\": not built yet", movieName.c_str());
}

} // namespace Pavo
