// Loads the global game ini from a test's file. Defined apart (QstSceneHintsIni.cpp): the game
// ini's reader and the language table's do not share a translation unit.
#pragma once

#include <string>

namespace QuestTest {

void LoadGameIni(const std::string& path);

} // namespace QuestTest
