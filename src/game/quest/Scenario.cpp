/*
 * Keeps one record per level, owned by the base's list and indexed by name in the map, and routes
 * scene changes to the game host. GetLevelInfo is the only path here that makes records: it reads
 * each new one from the profile's [Levels] section. LevelCompleted and SaveLevelInfos write
 * records back. The map holds the same pointers the list owns, so both are always cleared
 * together, the map first. NewGame drops every record, then reloads the saved scene states and
 * pools and makes the hint ids.
 */
#include "src/game/quest/Scenario.h"

#include "framework/base/StringTokenizer.h"
#include "framework/log/ProcessLog.h"
#include "src/Profiles.h"
#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/GameHost.h"
#include "src/game/quest/QstGameControllerScene.h"

#include <charconv>

namespace Pavo {

Scenario* gScenario = nullptr;
const char* const Scenario::kLevelsSection = "Levels";

LevelInfoBase::LevelInfoBase(const std::string& name) : mName(name) {}

LevelInfoBase::~LevelInfoBase() = default;

LevelInfo::LevelInfo(const std::string& name) : LevelInfoBase(name) {}

LevelInfo::~LevelInfo() = default;

std::string LevelInfo::ToString() const
{
    // to_chars ignores the process locale: the profile always has a decimal point.
    char number[64];
    // Fixed notation with three decimals: a completed record with value 1.5 gives "1,1.500".
    const auto result = std::to_chars(number, number + sizeof(number), mValue, std::chars_format::fixed, 3);
    return std::string(mCompleted ? "1," : "0,") + std::string(number, result.ptr);
}

void LevelInfo::FromValue(StringTokenizer& tokens)
{
    // Seeded from the current flag, so a missing token keeps it; any number other than 1 clears
    // it.
    int completed = mCompleted ? 1 : 0;
    tokens.ReadInt(completed).ReadFloat(mValue);
    mCompleted = completed == 1;
}

ScenarioBase::~ScenarioBase()
{
    // Inside a destructor the derived part is already gone, which is why Scenario's destructor
    // clears its own map.
    ScenarioBase::DeleteLevels();
}

void ScenarioBase::DeleteLevels()
{
    // The list is emptied before the deletes, so it never holds freed pointers while they run.
    std::vector<LevelInfo*> levels;
    levels.swap(mLevels);
    for (LevelInfo* info : levels)
        delete info;
}

void ScenarioBase::NewGame()
{
    DeleteLevels();
}

void ScenarioBase::GoToLevel(const std::string& name)
{
    GoToScene(name);
}

void ScenarioBase::LevelCompleted(const std::string& name)
{
    LevelInfo* info = FindLevelInfo(name);
    // Nothing is written to the profile for a level without a record.
    if (!info) {
        PLOG_ERROR("Completed level \"%s\" has no record", name.c_str());
        return;
    }
    info->mCompleted = true;
    Profiles* profiles = Profiles::Instance();
    profiles->SetValue(Scenario::kLevelsSection, name, info->ToString());
    profiles->SaveCurrentProfile();
}

LevelInfo* ScenarioBase::FindLevelInfo(const std::string& name) const
{
    for (LevelInfo* info : mLevels)
        if (info->mName == name)
            return info;
    return nullptr;
}

Scenario* Scenario::Instance()
{
    // A function-local static, so it is made once; gScenario is set again on every call.
    static Scenario instance;
    gScenario = &instance;
    return &instance;
}

Scenario::~Scenario()
{
    mLevelMap.clear();
    ScenarioBase::DeleteLevels();
    if (gScenario == this)
        gScenario = nullptr;
}

LevelInfo* Scenario::NewLevelInfo(const std::string& name)
{
    auto* info = new LevelInfo(name);
    // Only the map is filled here; GetLevelInfo adds the record to the owning list.
    mLevelMap[name] = info;
    return info;
}

void Scenario::DeleteLevels()
{
    mLevelMap.clear();
    ScenarioBase::DeleteLevels();
}

void Scenario::NewGame()
{
    DeleteLevels();
    LoadClusterScenes();
    QstScene::GenerateHintIds();
}

// A level never entered (a hidden-object level) gets its record here, so its completion is kept.
void Scenario::LevelCompleted(const std::string& name)
{
    // The record is looked up first so that the base's FindLevelInfo finds one even for a level
    // never entered. mRevisit is set after the profile is written and is not stored.
    LevelInfo* info = GetLevelInfo(name);
    ScenarioBase::LevelCompleted(name);
    info->mRevisit = true;
}

void Scenario::GoToScene(const std::string& name)
{
    GameControllerCommon* controller = GameControllerCommon::Instance();
    LevelInfo* info = GetLevelInfo(name);
    // The current level is released only when a completed record is revisited, and the flag is
    // cleared so that this happens once.
    if (controller->mCurrentLevel && info->mRevisit) {
        info->mRevisit = false;
        controller->ReleaseCurrentLevel();
    }
    if (GameHost* host = GameHost::Get())
        host->ShowScene(name);
    else
        PLOG_ERROR("No game host: scene \"%s\" is not shown", name.c_str());
}

LevelInfo* Scenario::GetLevelInfo(const std::string& name)
{
    auto found = mLevelMap.find(name);
    if (found != mLevelMap.end())
        return found->second;
    LevelInfo* info = NewLevelInfo(name);
    // A level with no saved value keeps its defaults and writes "0,0.000".
    StringTokenizer tokens = Profiles::Instance()->GetValueList(kLevelsSection, name);
    info->FromValue(tokens);
    mLevels.push_back(info);
    return info;
}

void Scenario::SaveLevelInfos()
{
    Profiles* profiles = Profiles::Instance();
    // Changes the profile in memory only; the file is not saved here.
    for (LevelInfo* info : mLevels)
        profiles->SetValue(kLevelsSection, info->mName, info->ToString());
}

void Scenario::LoadClusterScenes()
{
    // Without clusters every scene would be outside them: reported, and the saved scenes below
    // still read what the player did.
    CheckGameIniClusters();
    std::vector<QstScene*> scenes;
    CollectClusterScenes(scenes);
    for (QstScene* scene : scenes)
        scene->LoadState();
    QstGameControllerScene* store = QstGameControllerScene::Instance();
    store->LoadOtherSavedScenes(scenes);
    store->LoadPools();
}

} // namespace Pavo
