/*
 * Level records are owned by the list mLevels, and DeleteLevels deletes them. Scenario also
 * indexes them by name in mLevelMap, and GetLevelInfo adds to both on a name's first request.
 * Instance returns the one process-wide Scenario and publishes it in gScenario.
 */
#include "src/game/shell/Scenario.h"

#include "framework/log/ProcessLog.h"

namespace Pavo {

Scenario* gScenario = nullptr;
const char* const Scenario::kLevelsSection = "Levels";

LevelInfoBase::LevelInfoBase(const std::string& name) : mName(name) {}
LevelInfoBase::~LevelInfoBase() = default;
LevelInfo::LevelInfo(const std::string& name) : LevelInfoBase(name) {}
LevelInfo::~LevelInfo() = default;
// Every level writes the same fixed record, and FromValue reads nothing back.
std::string LevelInfo::ToString() const { return "0,0.000"; }
void LevelInfo::FromValue(StringTokenizer&) {}

ScenarioBase::~ScenarioBase() { ScenarioBase::DeleteLevels(); }
void ScenarioBase::DeleteLevels()
{
    for (LevelInfo* info : mLevels)
        delete info;
    mLevels.clear();
}
void ScenarioBase::NewGame() { DeleteLevels(); }
void ScenarioBase::GoToLevel(const std::string& name) { GoToScene(name); }
void ScenarioBase::LevelCompleted(const std::string& name) { PLOG_ERROR("LevelCompleted \"%s\": not built yet", name.c_str()); }
LevelInfo* ScenarioBase::FindLevelInfo(const std::string& name) const
{
    for (LevelInfo* info : mLevels)
        if (info->mName == name)
            return info;
    return nullptr;
}

Scenario* Scenario::Instance()
{
    static Scenario instance;
    // Set on every call; the destructor clears it only if it still points here.
    gScenario = &instance;
    return &instance;
}
Scenario::~Scenario()
{
    mLevelMap.clear();
    if (gScenario == this)
        gScenario = nullptr;
}
LevelInfo* Scenario::NewLevelInfo(const std::string& name)
{
    // NewLevelInfo only adds the record to the map; GetLevelInfo also puts it in mLevels, which
    // owns it.
    auto* info = new LevelInfo(name);
    mLevelMap[name] = info;
    return info;
}
void Scenario::DeleteLevels()
{
    // The map holds the same pointers the base is about to delete, so it is emptied with them.
    mLevelMap.clear();
    ScenarioBase::DeleteLevels();
}
void Scenario::NewGame() { DeleteLevels(); }
void Scenario::LevelCompleted(const std::string& name) { ScenarioBase::LevelCompleted(name); }
void Scenario::GoToScene(const std::string& name) { PLOG_ERROR("GoToScene \"%s\": not built yet", name.c_str()); }
LevelInfo* Scenario::GetLevelInfo(const std::string& name)
{
    // A repeated name returns the record made the first time.
    auto found = mLevelMap.find(name);
    if (found != mLevelMap.end())
        return found->second;
    LevelInfo* info = NewLevelInfo(name);
    mLevels.push_back(info);
    return info;
}
void Scenario::SaveLevelInfos() {}
void Scenario::LoadClusterScenes() {}

} // namespace Pavo
