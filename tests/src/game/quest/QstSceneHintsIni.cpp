#include "QstSceneHintsIni.h"

#include "framework/resources/IniFile.h"

namespace QuestTest {

void LoadGameIni(const std::string& path)
{
    Pavo::GameIni().Load(path);
}

} // namespace QuestTest
