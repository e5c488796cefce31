/*
 * Holds the player record's diary lookups and progress count. GetDiaryEntry creates a cluster's
 * diary on first use, while FindDiaryEntry only looks one up.
 */
#include "src/game/shell/PlayerInfo.h"

#include "framework/log/ProcessLog.h"

#include <algorithm>

namespace Pavo {

PlayerInfoBase::~PlayerInfoBase() = default;

bool DiaryEntry::HasRecord(const std::string& name) const
{
    return std::any_of(mRecords.begin(), mRecords.end(), [&](const auto& record) { return record.first == name; });
}

PlayerInfo::PlayerInfo() = default;

PlayerInfo::~PlayerInfo() = default;

void PlayerInfo::Save() {}

void PlayerInfo::Load() {}

HintCharge* PlayerInfo::GetHintCharge()
{
    PLOG_ERROR("GetHintCharge: not built yet");
    return nullptr;
}

void PlayerInfo::AddProgress()
{
    // Each call adds one part in 22, so 11 calls bring mProgress to about 0.5; float sums are
    // approximate.
    mProgress += 1.0f / ProgressParts();
}

int PlayerInfo::ProgressParts()
{
    return 22;
}

DiaryEntry& PlayerInfo::GetDiaryEntry(const std::string& cluster)
{
    return mDiary[cluster];
}

DiaryEntry* PlayerInfo::FindDiaryEntry(const std::string& cluster)
{
    auto found = mDiary.find(cluster);
    return found != mDiary.end() ? &found->second : nullptr;
}

} // namespace Pavo
