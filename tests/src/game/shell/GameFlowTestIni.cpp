// The game ini for the game flow tests, kept apart from the profile store's header.
#include "GameFlowTestIni.h"

#include "framework/resources/IniFile.h"
#include "framework/widgets/BoardTransformerFactory.h"

#include <fstream>

namespace GameFlowTest {

void UseGameIni(const std::string& text)
{
    Pavo::IniFile& ini = Pavo::GameIni();
    ini.mSections.clear();
    ini.mCurrentSection = nullptr;
    if (!text.empty()) {
        std::ofstream("flow-game.ini", std::ios::binary) << text;
        ini.Load("flow-game.ini");
    }
    Pavo::ForgetDefaultScreenEffect();
}

} // namespace GameFlowTest
