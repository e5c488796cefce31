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
    Pavo::GameIni().SelectSection("game").SetValue(key, value);
}

} // namespace ShellTest
