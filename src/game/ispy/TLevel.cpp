/*
 * Keeps one hidden-object level. Init builds a single picture named by the part of the level name
 * before its first '/', sized by the [Game] ItemsInHog count. Restart gives that picture the
 * special item, resets it and then reads back the saved hint count and hunt. Play reaches the
 * level only as bus messages: each found object adds to the score and may announce the level
 * complete, and the first penalty is announced once. SaveState writes nothing until a Restart has
 * run.
 */
#include "src/game/ispy/TLevel.h"

#include "src/Profiles.h"
#include "src/game/ispy/HogGameIni.h"
#include "src/game/ispy/TPicture.h"

namespace Pavo {

const char* const TLevel::kHintsStayKey = "HintsStay";

namespace {

constexpr int kStartHints = 5;
constexpr int kScorePerFind = 50;

int ReadItemsInHog()
{
    return HogGameIniInt("ItemsInHog", -1, 15);
}

// Read once per process.
int& ItemsInHog()
{
    // The first call fills the static; after that only ReloadSettings changes it, and a picture
    // made earlier keeps the count Init gave it.
    static int items = ReadItemsInHog();
    return items;
}

} // namespace

void TLevel::ReloadSettings()
{
    ItemsInHog() = ReadItemsInHog();
}

TLevel::TLevel(const std::string& name) : LevelBase(name)
{
    // Two of these ids are never sent, and OnMessage passes them to its default case.
    Subscribe(kMsgHintComing);
    Subscribe(kMsgTick);
    Subscribe(kMsgObjectFound);
    Subscribe(kMsgUnsentComma);
    Subscribe(kMsgStartPicture);
    Subscribe(kMsgUnsentTwo);
    Subscribe(kMsgPenalty);
}

TLevel::~TLevel()
{
    for (TPicture* picture : mPictures)
        delete picture;
}

void TLevel::Init()
{
    // For "kitchen/2" the picture is "kitchen". A name without '/' is used whole, because find
    // returns npos and substr then takes the entire string.
    const std::string pictureName = mName.substr(0, mName.find('/'));
    auto* picture = new TPicture(pictureName, this, mLoadImagesAtOnce);
    picture->mObjectCount = ItemsInHog();
    picture->ReportUnfindableObjects();
    mPictures.push_back(picture);
}

TPicture* TLevel::FindPicture(const std::string& name)
{
    for (TPicture* picture : mPictures)
        if (picture->mName == name)
            return picture;
    return nullptr;
}

bool TLevel::IsComplete()
{
    // Every picture is asked: the first answer true also announces the picture.
    bool complete = true;
    for (TPicture* picture : mPictures)
        complete = picture->IsDone() && complete;
    return complete;
}

void TLevel::SetSpecialItem(const std::string& name)
{
    // A new level's special item is empty like the name of a record without one; the first call
    // must still restart it, or its picture never gets a hunt.
    if (name == mSpecialItem && mStarted)
        return;
    mSpecialItem = name;
    Restart();
}

void TLevel::Restart()
{
    // The count of 5 holds only until LoadState below assigns the profile value.
    mHintsStay = kStartHints;
    for (TPicture* picture : mPictures) {
        picture->mSpecialItem = mSpecialItem;
        picture->Reset();
    }
    // The pictures are reset before LoadState, so a saved hunt replaces the fresh objects.
    // mStarted is set last, so a SaveState triggered by the restart message is skipped for a level
    // that was never started.
    TMessageData data(this);
    Send(kMsgLevelRestarted, &data);
    LoadState();
    mStarted = true;
}

void TLevel::SaveState()
{
    if (!mStarted)
        return;
    Profiles* profiles = Profiles::Instance();
    // TextFor writes back the text LoadState read as long as the count still equals what was read;
    // otherwise it writes the new number.
    profiles->SetValue(mName, kHintsStayKey,
                       mStoredHintsStay.TextFor(mHintsStay, std::to_string(mHintsStay)));
    // Into the document only: the save point that asked writes the file once, with the rest of
    // its step.
    for (TPicture* picture : mPictures)
        picture->SaveState(mName);
}

void TLevel::LoadState()
{
    Profiles* profiles = Profiles::Instance();
    mHintsStay = profiles->GetValue(mName, kHintsStayKey).GetBoundedInt();
    mStoredHintsStay = {};
    if (profiles->HasValue(mName, kHintsStayKey))
        mStoredHintsStay.Hold(profiles->GetString(mName, kHintsStayKey), mHintsStay);
    for (TPicture* picture : mPictures)
        picture->LoadState(mName);
}

void TLevel::OnMessage(int id, TMessenger*, TMessageData*)
{
    switch (id) {
    case kMsgObjectFound: {
        // Each find is worth 50. The score is sent before the completion check, so listeners have
        // the final score when the level-complete message arrives.
        mScore += kScorePerFind;
        TMessageData score(mScore);
        Send(kMsgScoreChanged, &score);
        if (IsComplete()) {
            TMessageData level(this);
            Send(kMsgLevelComplete, &level);
        }
        break;
    }
    case kMsgStartPicture: {
        TMessageData data(0);
        Send(kMsgPictureStarted, &data);
        break;
    }
    case kMsgHintComing: {
        TMessageData data(0);
        Send(kMsgHintUsed, &data);
        break;
    }
    case kMsgPenalty:
        // A penalty on a completed level is ignored, and the flag limits the announcement to one
        // per level object.
        if (!IsComplete() && !mPenaltyAnnounced) {
            mPenaltyAnnounced = true;
            Post(kMsgFirstPenalty);
        }
        break;
    default:
        break;
    }
}

} // namespace Pavo
