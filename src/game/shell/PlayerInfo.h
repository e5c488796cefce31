// The player's progress: time played, progress, whether the game is complete, and the diary map
// (one diary per cluster of scenes).
#pragma once

#include "src/game/shell/PlayerInfoBase.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace Pavo {

// One cluster's diary.
struct DiaryEntry
{
    // (record name: the note number as the script gives it, number of text lines), oldest first.
    std::vector<std::pair<std::string, int>> mRecords;
    // The page the diary was last closed on; read from the profile, so the diary bounds it.
    unsigned mPage = 0;
    // A record was added that the player has not seen yet.
    bool mNewRecord = false;

    bool HasRecord(const std::string& name) const;
};

class PlayerInfo : public PlayerInfoBase
{
public:
    float mTimePlayed = 0;
    // Cluster name → diary, in name order.
    std::map<std::string, DiaryEntry> mDiary;
    float mProgress = 0;
    bool mGameComplete = false;

    PlayerInfo() = default;
    ~PlayerInfo() override;

    // The profile keys come with the game flow; until then the record lives only in memory.
    void Save() override;
    void Load() override;

    // The cluster's diary, made empty on first use.
    DiaryEntry& GetDiaryEntry(const std::string& cluster);
    // Null when the cluster has no diary yet.
    DiaryEntry* FindDiaryEntry(const std::string& cluster);
};

} // namespace Pavo
