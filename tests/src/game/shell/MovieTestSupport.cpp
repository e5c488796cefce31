/*
 * Empties the game ini's sections and current section, then reloads it from disk.
 */
#include "framework/resources/IniFile.h"

namespace MovieTest {

void ReloadGameIni()
{
    Pavo::GameIni().mSections.clear();
    Pavo::GameIni().mCurrentSection = nullptr;
    Pavo::GameIni().Load("res\\game.ini");
}

} // namespace MovieTest
