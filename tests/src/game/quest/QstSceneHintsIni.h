// Makes the global game ini that of a test's file alone (the reader adds a file's keys to those it
// holds, so what an earlier test loaded goes first). Defined apart (QstSceneHintsIni.cpp): the game
// ini's reader and the language table's do not share a translation unit.
#pragma once

#include <string>

namespace QuestTest {

void LoadGameIni(const std::string& path);

} // namespace QuestTest
