// The level registry and scene router: one record per level the player entered, kept in the
// profile's [Levels], and the way to a quest scene.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Pavo {

class StringTokenizer;

class LevelInfoBase
{
public:
    std::string mName;
    bool mCompleted = false;

    explicit LevelInfoBase(const std::string& name);
    LevelInfoBase(const LevelInfoBase&) = delete;
    LevelInfoBase& operator=(const LevelInfoBase&) = delete;
    virtual ~LevelInfoBase();

    // The [Levels] value.
    virtual std::string ToString() const = 0;
    // A missing token leaves its field as it was.
    virtual void FromValue(StringTokenizer& tokens) = 0;
};

class LevelInfo : public LevelInfoBase
{
public:
    // Set when the level is completed; not stored.
    bool mRevisit = false;
    // Read and written back; nothing in the game changes it.
    float mValue = 0;

    explicit LevelInfo(const std::string& name);
    ~LevelInfo() override;

    // "0,0.000" for a fresh record; numbers in the C locale.
    std::string ToString() const override;
    void FromValue(StringTokenizer& tokens) override;
};

class ScenarioBase
{
public:
    // Owned, in creation order.
    std::vector<LevelInfo*> mLevels;

    ScenarioBase() = default;
    ScenarioBase(const ScenarioBase&) = delete;
    ScenarioBase& operator=(const ScenarioBase&) = delete;

    virtual LevelInfo* NewLevelInfo(const std::string& name) = 0;
    virtual void DeleteLevels();
    virtual void NewGame();
    virtual ~ScenarioBase();
    virtual void GoToLevel(const std::string& name);
    // Marks the level completed and writes the profile file.
    virtual void LevelCompleted(const std::string& name);
    virtual void GoToScene(const std::string& name) = 0;

    LevelInfo* FindLevelInfo(const std::string& name) const;
};

class Scenario : public ScenarioBase
{
public:
    // Not owning: the same records as the level list.
    std::map<std::string, LevelInfo*> mLevelMap;

    // Made on first use, destroyed at process exit.
    static Scenario* Instance();
    ~Scenario() override;

    LevelInfo* NewLevelInfo(const std::string& name) override;
    void DeleteLevels() override;
    // A profile's game is loaded: records dropped, every cluster scene's saved state and the
    // pools read, hint ids made.
    void NewGame() override;
    void LevelCompleted(const std::string& name) override;
    // A quest board for the scene; a completed level being revisited releases the current one.
    void GoToScene(const std::string& name) override;

    // The record, made and read from [Levels] when missing.
    LevelInfo* GetLevelInfo(const std::string& name);
    // Every record writes its [Levels] value into the current profile (not the file).
    void SaveLevelInfos();
    // The cluster scenes read their saved states, then every other scene the profile saved one for,
    // then the pools. A game ini without [Clusters] is reported first.
    void LoadClusterScenes();

    static const char* const kLevelsSection;

private:
    Scenario() = default;
};

// Set by the first Instance call.
extern Scenario* gScenario;

} // namespace Pavo
