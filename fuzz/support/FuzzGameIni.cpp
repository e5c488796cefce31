/*
 * Hands the path to the game's shared ini document through its Load call.
 */
#include "fuzz/support/FuzzGameIni.h"

#include "framework/resources/IniFile.h"

namespace FuzzSupport {

void LoadGameIni(const std::string& path)
{
    Pavo::GameIni().Load(path);
}

} // namespace FuzzSupport
