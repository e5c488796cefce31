// The game ini reads of the game flow, apart from the profile code: the game ini reader and the
// profile document do not share a translation unit.
#include "src/game/ground/PlayerInfo.h"
#include "src/game/shell/GameFlow.h"

#include "framework/log/ProcessLog.h"
#include "framework/resources/IniFile.h"

namespace Pavo {

namespace {

const int kDefaultProgressParts = 22;

} // namespace

std::string GameFlowStartScene()
{
    return GameIni().GetString("Game", "StartScene", "hold");
}

int PlayerInfo::ProgressParts()
{
    static const int parts = ReadProgressParts();
    return parts;
}

int PlayerInfo::ReadProgressParts()
{
    const int read = GameIniGetInt("Game", "ProgressParts", -1, kDefaultProgressParts);
    if (read >= 1)
        return read;
    // Progress is divided by it.
    PLOG_ERROR("[Game] \"ProgressParts\" %d is below 1: %d parts are counted (\"%s\")", read,
               kDefaultProgressParts, GameIni().mPath.c_str());
    return kDefaultProgressParts;
}

} // namespace Pavo
