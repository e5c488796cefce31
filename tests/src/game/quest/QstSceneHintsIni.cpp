// The game ini for the hint tests, kept apart from the language table's header.
#include "framework/resources/IniFile.h"

#include <string>

namespace QuestTest {

void LoadGameIni(const std::string& path)
{
    Pavo::GameIni().Load(path);
}

} // namespace QuestTest
