// A hidden-object level: kept by name in the hidden-object level store and saved in the profile
// like a quest scene. It owns the level's picture, counts the score, tells the first miss penalty
// and restarts its picture with a new special item.
#pragma once

#include "src/game/ground/LevelBase.h"
#include "src/game/ground/StoredValue.h"
#include "src/game/ispy/TMessenger.h"

#include <string>
#include <vector>

namespace Pavo {

class TPicture;

class TLevel : public TMessenger, public LevelBase
{
public:
    // Owned; Init puts exactly one picture here.
    std::vector<TPicture*> mPictures;
    int mHintsStay = 5;
    // What LoadState read, written back while the count is unchanged.
    StoredValue<int> mStoredHintsStay;
    // Not saved.
    int mScore = 0;
    // Only a started level saves its state.
    bool mStarted = false;
    // Handed to each picture; false queues the picture's images for the board's loading step.
    bool mLoadImagesAtOnce = false;
    // Every picture must include this object among its objects to find.
    std::string mSpecialItem;
    // Set by the first penalty; never reset.
    bool mPenaltyAnnounced = false;

    explicit TLevel(const std::string& name);
    ~TLevel() override;

    // Makes the picture named by the level name up to its first '/'.
    void Init() override;
    // Exact name; null when none.
    TPicture* FindPicture(const std::string& name);
    // Asks every picture (none skipped, so each newly complete one announces itself).
    bool IsComplete();
    // Restarts the level for a different name, and always for the first call on a level not yet
    // started.
    void SetSpecialItem(const std::string& name);
    // New objects to find for every picture, then the saved hunt when the profile holds one.
    void Restart();
    // Only once started; also writes the profile file.
    void SaveState() override;
    void LoadState() override;

    void OnMessage(int id, TMessenger* sender, TMessageData* data) override;

    // Rereads the [Game] setting read once per run (for a changed game ini).
    static void ReloadSettings();

    static const char* const kHintsStayKey;
};

} // namespace Pavo
