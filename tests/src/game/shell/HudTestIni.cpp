/*
 * Empties the process-wide game ini and fills it through the section selected by name, so each HUD
 * test reads only the values it sets.
 */
#include "HudTestSupport.h"

#include "framework/resources/IniFile.h"

namespace ShellTest {

void ResetGameIni()
{
    Pavo::GameIni().mSections.clear();
    Pavo::GameIni().mCurrentSection = nullptr;
}

void SetGameValue(const std::string& key, const std::string& value)
{
    SetIniValue("game", key, value);
}

void SetIniValue(const std::string& section, const std::string& key, const std::string& value)
{
    Pavo::GameIni().SelectSection(section).SetValue(key, value);
}

} // namespace ShellTest
