/*
 * Writes the given text to res/game.ini under the current folder, loads it as the game ini, then
 * has TNotepad, ISpy and TLevel reload their settings.
 */
#include "framework/resources/IniFile.h"
#include "src/game/ispy/ISpy.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/ispy/TNotepad.h"

#include <fstream>
#include <string>

namespace HogTest {

void LoadGameIni(const std::string& text)
{
    // The temporary stream is flushed and closed at this statement's end, so the Load below reads
    // the whole text.
    std::ofstream("res/game.ini", std::ios::binary) << text;
    Pavo::GameIni().Load("res\\game.ini");
    Pavo::TNotepad::ReloadSettings();
    Pavo::ISpy::ReloadSettings();
    Pavo::TLevel::ReloadSettings();
}

} // namespace HogTest
