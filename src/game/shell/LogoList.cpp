// Apart from the title board: the simple ini reader and the language table's document type share
// names.
#include "framework/resources/IniFile.h"
#include "src/game/shell/TitleScreen.h"

namespace Pavo {

std::vector<std::string> ReadLogoList()
{
    IniFile logoList;
    logoList.Load("logo\\logo.ini");
    std::vector<std::string> paths;
    logoList.GetValueList("Game", "LogoList", paths);
    return paths;
}

} // namespace Pavo
