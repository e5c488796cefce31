/*
 * Replaces the global game ini's contents with one file's keys, dropping everything loaded before.
 */
#include "QstSceneHintsIni.h"

#include "framework/resources/IniFile.h"

namespace QuestTest {

void LoadGameIni(const std::string& path)
{
    Pavo::GameIni().mSections.clear();
    Pavo::GameIni().mCurrentSection = nullptr;
    Pavo::GameIni().Load(path);
}

} // namespace QuestTest
