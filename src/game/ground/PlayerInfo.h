// The player's progress: time played, progress, whether the game is complete, and the diary map
// (one diary per cluster of scenes).
#pragma once

#include "src/game/ground/PlayerInfoBase.h"
#include "src/game/ground/StoredValue.h"

#include "framework/resources/IniDocument.h"

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Pavo {

class HintCharge;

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
    bool operator==(const DiaryEntry& other) const = default;
};

class PlayerInfo : public PlayerInfoBase
{
public:
    // Names found without regard to ASCII case, as the profile's keys are: a scene asking for its
    // cluster's diary gets the one loaded under any spelling of that name.
    template <class T> using DiaryMap = std::map<std::string, T, IniLessNoCase<char>>;

    // Made on first use.
    std::unique_ptr<HintCharge> mHintCharge;
    // Seconds the quest and hidden-object boards have run (not paused, no menu open), counted by
    // the boards a frame at a time: a double, so hours of hundredths add up exactly.
    double mTimePlayed = 0;
    // Cluster name → diary, in name order (ASCII case aside).
    DiaryMap<DiaryEntry> mDiary;
    float mProgress = 0;
    bool mGameComplete = false;
    // What Load read, for Save (StoredValue).
    StoredValue<double> mStoredTimePlayed;
    StoredValue<float> mStoredProgress;
    StoredValue<bool> mStoredGameComplete;
    DiaryMap<StoredValue<DiaryEntry>> mStoredDiary;

    PlayerInfo();
    ~PlayerInfo() override;

    // Into / from the current profile's document; the callers write the file. Load makes a diary for
    // every name [Main] "Notebook" lists and for every [Notebook] entry, under the entry's own
    // spelling (an entry the list leaves out is logged when it holds something); Save lists every
    // diary but the one of the scenes outside the clusters (the empty name), which the list cannot
    // name.
    void Save() override;
    void Load() override;
    // Only [Levels] "TimePlayed", to the hundredth of a second (every save point writes it).
    void SaveTimePlayed();
    // The time played the named profile's file holds (0 without one), read without making the
    // profile current or keeping it loaded.
    static double StoredTimePlayed(const std::wstring& profile);

    // The player's hint compass charge, made on first use.
    HintCharge* GetHintCharge();
    // One part of [Game] "ProgressParts" more; not capped. The save point of its step writes it.
    void AddProgress();
    // [Game] "ProgressParts", read once per run.
    static int ProgressParts();
    // The game ini's value now; below 1 is logged and counts as the default 22.
    static int ReadProgressParts();

    // The cluster's diary, made empty on first use.
    DiaryEntry& GetDiaryEntry(const std::string& cluster);
    // Null when the cluster has no diary yet.
    DiaryEntry* FindDiaryEntry(const std::string& cluster);
};

} // namespace Pavo
