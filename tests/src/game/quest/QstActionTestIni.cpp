// The game ini for the action tests, kept apart from the language table's header.
#include "framework/resources/IniFile.h"

#include <string>

namespace QuestTest {

// Loading adds to what is there: the ini is emptied first. An empty path only empties it.
void ReplaceGameIni(const std::string& path)
{
    Pavo::IniFile& ini = Pavo::GameIni();
    ini.mSections.clear();
    ini.mCurrentSection = nullptr;
    if (!path.empty())
        ini.Load(path);
}

} // namespace QuestTest
