/*
 * Turns the player's record into profile values and back. Load resets everything, parses each
 * value it finds and holds that text with the parsed value in the matching StoredValue. Save
 * formats each current value and passes it, with that value, through TextFor before writing. The
 * diary goes out as one [Notebook] value per cluster plus a comma list in [Main].
 */
#include "src/game/ground/PlayerInfo.h"

#include "framework/base/FileNumber.h"
#include "framework/base/StringTokenizer.h"
#include "framework/log/ProcessLog.h"
#include "src/Profiles.h"
#include "src/game/ground/HintCharge.h"
#include "src/game/ground/ProfileLists.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace Pavo {

PlayerInfoBase::~PlayerInfoBase() = default;

bool DiaryEntry::HasRecord(const std::string& name) const
{
    return std::any_of(mRecords.begin(), mRecords.end(), [&](const auto& record) { return record.first == name; });
}

PlayerInfo::PlayerInfo() = default;

PlayerInfo::~PlayerInfo() = default;

namespace {

const char* const kLevelsSection = "Levels";
const char* const kMainSection = "Main";
const char* const kNotebookSection = "Notebook";
const char* const kTimePlayedKey = "TimePlayed";
const char* const kProgressKey = "Progress";
const char* const kNotebookKey = "Notebook";
const char* const kGameCompleteKey = "IsGameComplete";
constexpr double kMostSecondsPlayed = 1e9;

// "%g" in the C locale, whatever the process locale.
std::string FormatFloat(float value)
{
    char number[64];
    const auto result = std::to_chars(number, number + sizeof(number), value, std::chars_format::general, 6);
    return std::string(number, result.ptr);
}

// Seconds to the hundredth, the shortest text that reads back as that ("12.5", "0"): never the
// six digits of "%g", which would drop whole seconds after a day of play.
std::string FormatSeconds(double seconds)
{
    // Example: 3725.456 seconds rounds to 3725.46.
    const double hundredths = std::round(seconds * 100.0) / 100.0;
    char number[64];
    const auto result = std::to_chars(number, number + sizeof(number), hundredths);
    return std::string(number, result.ptr);
}

// A stored time played; 0 for text that is no number, negative, or past 30 years (it is shown as
// whole hours, minutes and seconds).
double ParseSeconds(const std::string& text)
{
    double seconds = 0;
    // On text that is no number, from_chars leaves seconds at 0; "nan" and "inf" parse but fail
    // the range test and also give 0.
    std::from_chars(text.data(), text.data() + text.size(), seconds);
    return seconds >= 0 && seconds < kMostSecondsPlayed ? seconds : 0;
}

} // namespace

double PlayerInfo::StoredTimePlayed(const std::wstring& profile)
{
    std::string text;
    return Profiles::Instance()->PeekValue(profile, kLevelsSection, kTimePlayedKey, text) ? ParseSeconds(text)
                                                                                          : 0;
}

void PlayerInfo::SaveTimePlayed()
{
    Profiles::Instance()->SetValue(kLevelsSection, kTimePlayedKey,
                                   mStoredTimePlayed.TextFor(mTimePlayed, FormatSeconds(mTimePlayed)));
}

void PlayerInfo::Save()
{
    Profiles* profiles = Profiles::Instance();
    SaveTimePlayed();
    std::string clusters;
    for (const auto& [cluster, entry] : mDiary) {
        // Each value is the page, the new-record flag, then name and line-count pairs: page 3 with
        // a new record and one record ("12", 4) gives "3,1,12,4".
        std::string value = std::to_string(entry.mPage) + (entry.mNewRecord ? ",1" : ",0");
        for (const auto& [name, number] : entry.mRecords)
            value += "," + name + "," + std::to_string(number);
        // Only a diary that Load held has stored text; a diary made since then is written as
        // freshly formatted.
        const auto stored = mStoredDiary.find(cluster);
        if (stored != mStoredDiary.end())
            value = stored->second.TextFor(entry, value);
        profiles->SetValue(kNotebookSection, cluster, value);
        // The empty name still gets its [Notebook] value; only the [Main] list skips it.
        if (cluster.empty())
            continue;
        if (!clusters.empty())
            clusters += ",";
        clusters += cluster;
    }
    profiles->SetValue(kMainSection, kProgressKey,
                       mStoredProgress.TextFor(mProgress, FormatFloat(mProgress)));
    profiles->SetValue(kMainSection, kNotebookKey, clusters);
    profiles->SetValue(kMainSection, kGameCompleteKey,
                       mStoredGameComplete.TextFor(mGameComplete, mGameComplete ? "1" : "0"));
}

void PlayerInfo::Load()
{
    Profiles* profiles = Profiles::Instance();
    // Clearing the held texts first keeps Save from reusing a previous profile's text when this
    // profile lacks the key.
    mStoredTimePlayed = {};
    mStoredProgress = {};
    mStoredGameComplete = {};
    mStoredDiary.clear();
    mTimePlayed = 0;
    if (profiles->HasValue(kLevelsSection, kTimePlayedKey)) {
        const std::string text = profiles->GetString(kLevelsSection, kTimePlayedKey);
        mTimePlayed = ParseSeconds(text);
        mStoredTimePlayed.Hold(text, mTimePlayed);
    }
    mProgress = 0;
    if (profiles->HasValue(kMainSection, kProgressKey)) {
        const std::string text = profiles->GetString(kMainSection, kProgressKey);
        StringTokenizer(text).ReadFloat(mProgress);
        // Drawn as a share of the bar's width: bounded as numbers read from scene files are.
        mProgress = BoundFileNumber(mProgress);
        mStoredProgress.Hold(text, mProgress);
    }
    mGameComplete = false;
    if (profiles->HasValue(kMainSection, kGameCompleteKey)) {
        const std::string text = profiles->GetString(kMainSection, kGameCompleteKey);
        // Only the exact text "1" counts as complete; anything else, "true" included, reads as
        // false.
        mGameComplete = text == "1";
        mStoredGameComplete.Hold(text, mGameComplete);
    }
    mDiary.clear();
    // Every diary with an entry, listed or not, under its key's own spelling; a listed one without
    // an entry starts empty. The diary of the scenes outside the clusters is never listed.
    for (const ListedEntry& listed : ListedProfileEntries(kMainSection, kNotebookKey, kNotebookSection, "diary")) {
        const std::string& cluster = listed.mName;
        StringTokenizer tokens = profiles->GetValueList(kNotebookSection, cluster);
        DiaryEntry& entry = GetDiaryEntry(cluster);
        // newRecord starts from the entry's current flag, and only the value 1 sets it.
        // GetDiaryEntry returns an existing entry for a name that differs only in case.
        int newRecord = entry.mNewRecord ? 1 : 0;
        tokens.ReadUInt(entry.mPage).ReadInt(newRecord);
        entry.mNewRecord = newRecord == 1;
        std::string name;
        while (tokens.NextToken(name)) {
            int number = 0;
            tokens.ReadInt(number);
            // An empty name is skipped, though the number token after it has already been read.
            if (!name.empty())
                entry.mRecords.emplace_back(name, number);
        }
        // A listed cluster without an entry gets no stored text, so Save formats it afresh.
        if (listed.mHasEntry)
            mStoredDiary[cluster].Hold(profiles->GetString(kNotebookSection, cluster), entry);
    }
}

HintCharge* PlayerInfo::GetHintCharge()
{
    // Created on the first call and kept for the record's lifetime; widgets hold the raw pointer,
    // so it must not be reset while they exist.
    if (!mHintCharge)
        mHintCharge = std::make_unique<HintCharge>();
    return mHintCharge.get();
}

void PlayerInfo::AddProgress()
{
    // With 22 parts, each call adds 1/22 ≈ 0.0455, so 22 calls reach about 1 in float arithmetic.
    mProgress += 1.0f / static_cast<float>(ProgressParts());
}

DiaryEntry& PlayerInfo::GetDiaryEntry(const std::string& cluster)
{
    // operator[] inserts a default entry (page 0, no records) for an unknown name, matched without
    // regard to case.
    return mDiary[cluster];
}

DiaryEntry* PlayerInfo::FindDiaryEntry(const std::string& cluster)
{
    auto found = mDiary.find(cluster);
    // Unlike GetDiaryEntry, this never inserts.
    return found != mDiary.end() ? &found->second : nullptr;
}

} // namespace Pavo
