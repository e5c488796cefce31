// The hunt on a picture: which objects the player must find, its progress, hints, and the saved
// state of an unfinished hunt.
#include "src/game/ispy/TPicture.h"

#include "src/game/ispy/TPaintElement.h"
#include "src/Lang.h"
#include "src/Profiles.h"

#include "framework/base/StrUtil.h"
#include "framework/base/StringTokenizer.h"
#include "framework/log/ProcessLog.h"
#include "framework/widgets/FloatTrLine.h"
#include "platform/win32/WinRand.h"

#include <algorithm>
#include <climits>
#include <map>
#include <set>

namespace Pavo {

namespace {

// Looks up the text of a name in the language's Keys table; an empty result means the name has no
// text.
std::wstring KeysText(const std::string& name)
{
    std::wstring text;
    GetLangString(text, "Keys", name);
    return text;
}

} // namespace

void TPicture::Reset()
{
    // Scenery is always drawn; objects are appended as rows place them, and the leftovers follow.
    mDrawn = mScenery;
    mNotepad.ClearRows();
    mNotepad.mPicture = this;
    // Rows past those the list shows would never become findable, and the hunt would never end.
    const int shown = TNotepad::ShownRows();
    // Mixed case: ItemsInHog 12 with a list that shows 10 rows gives 10.
    int remaining = std::min(mObjectCount, shown);

    // Group text of each name of each object, looked up once. Only objects a click can hit make
    // rows, and a name without text makes none (no row could make its objects findable).
    std::map<TPaintElement*, std::vector<std::wstring>> textsOf;
    std::map<std::wstring, std::vector<TPaintElement*>> groups;
    for (TPaintElement* object : mObjects) {
        // Holds all texts of each object, including empty ones, so that place can clear every
        // group the object belongs to.
        std::vector<std::wstring>& texts = textsOf[object];
        const bool findable = object->CanBeHit();
        for (const std::string& name : object->mNames) {
            if (name.empty())
                continue;
            texts.push_back(KeysText(name));
            if (!findable || texts.back().empty())
                continue;
            std::vector<TPaintElement*>& group = groups[texts.back()];
            // An object with two names of the same text joins that group only once.
            if (std::find(group.begin(), group.end(), object) == group.end())
                group.push_back(object);
        }
    }

    // No special item asks the language table nothing (an empty key would be added to it).
    const std::wstring special = mSpecialItem.empty() ? std::wstring() : KeysText(mSpecialItem);

    std::map<std::wstring, int> usage;
    std::map<int, std::vector<std::wstring>> byUsage;
    // Profile keys are the hex of a row text, and each count files the text into byUsage. A key
    // whose text no longer has a group stays here and is dropped when it is drawn.
    if (IsSafePictureName(mName)) {
        const std::string section = "ispy_" + mName + "_used";
        std::vector<std::string> keys;
        Profiles::Instance()->GetKeyNames(section, keys);
        for (const std::string& key : keys) {
            const std::wstring text = HexToWString(key);
            const int count = Profiles::Instance()->GetValue(section, key).GetBoundedInt();
            if (!mSpecialItem.empty() && text == special)
                continue;
            usage[text] = count;
            byUsage[count].push_back(text);
        }
    }
    // Groups never used before start at count 0: a profile with Cup=2 and Key=0 plus a new group
    // Hat gives byUsage {0: [Key, Hat], 2: [Cup]}, so Key or Hat is drawn before Cup.
    for (const auto& [text, objects] : groups) {
        if (usage.count(text) != 0 || (!mSpecialItem.empty() && text == special))
            continue;
        usage[text] = 0;
        byUsage[0].push_back(text);
    }

    std::vector<TPaintElement*> available = mObjects;
    // Every group sharing an object with a placed row goes, so an object is on one row at most.
    auto place = [&](const std::wstring& text) {
        // A copy, not a reference, because the loop below may erase this very group from groups.
        const std::vector<TPaintElement*> members = groups[text];
        for (TPaintElement* object : members) {
            object->mDisplayName = text;
            mDrawn.push_back(object);
            available.erase(std::remove(available.begin(), available.end(), object), available.end());
            // Erasing every text of each placed object also removes the group just placed, so it
            // cannot be drawn again.
            for (const std::wstring& shared : textsOf[object])
                groups.erase(shared);
        }
    };

    // The special item takes a row before the random draw, and that row is spent even when no
    // object has its text.
    if (!mSpecialItem.empty() && shown > 0) {
        --remaining;
        auto group = groups.find(special);
        if (group == groups.end()) {
            PLOG_ERROR("hog item not found: \"%s\": no object of \"%spic.ini\" has that name",
                       mSpecialItem.c_str(), Folder().c_str());
        } else {
            mNotepad.AddRecord(special, static_cast<int>(group->second.size()));
            place(special);
        }
    }

    // Least used first, at random among equals. A drawn text whose group is gone (a stale profile
    // key, a group taken by a shared object) is dropped and costs no row.
    while (remaining > 0 && !groups.empty() && !byUsage.empty()) {
        auto bucket = byUsage.begin();
        // The bucket is never empty here because emptied buckets are erased, so the modulo never
        // divides by zero.
        const size_t i = static_cast<size_t>(rand()) % bucket->second.size();
        const std::wstring text = bucket->second[i];
        bucket->second.erase(bucket->second.begin() + static_cast<std::ptrdiff_t>(i));
        if (bucket->second.empty())
            byUsage.erase(bucket);
        auto group = groups.find(text);
        if (group == groups.end())
            continue;
        --remaining;
        mNotepad.AddRecord(text, static_cast<int>(group->second.size()));
        place(text);
    }

    mNotepad.Layout();
    // Objects without a row are still drawn and hit-tested, but no row refers to them.
    mDrawn.insert(mDrawn.end(), available.begin(), available.end());
    // Everything is made inactive before the notepad's ActivateRows runs.
    for (TPaintElement* element : mDrawn)
        element->SetInactive(true);
    mNotepad.ActivateRows();
    for (TPaintElement* element : mDrawn)
        element->ResetFrame();
    // Depth order is what the draw and HitTest's reverse walk rely on.
    SortPaintElementsByDepth(mDrawn);
    // Cleared so that IsDone can announce completion again for the new hunt.
    mDone = false;
}

bool TPicture::HasRowsToFind() const
{
    // Uses the same tests Reset applies when it forms groups: an object a click can hit, a
    // non-empty name and a non-empty text.
    for (const TPaintElement* object : mObjects) {
        if (!object->CanBeHit())
            continue;
        for (const std::string& name : object->mNames)
            if (!name.empty() && !KeysText(name).empty())
                return true;
    }
    return false;
}

void TPicture::ReportUnfindableObjects() const
{
    const std::string folder = Folder();
    // A set, so two objects sharing a text count as one row, as they do in Reset.
    std::set<std::wstring> rows;
    for (const TPaintElement* object : mObjects) {
        // An object without names is scenery under "trash/": never meant to be on a list.
        if (object->mNames.empty())
            continue;
        bool hasText = false;
        for (const std::string& name : object->mNames) {
            const std::wstring text = name.empty() ? std::wstring() : KeysText(name);
            if (text.empty())
                continue;
            hasText = true;
            if (object->CanBeHit())
                rows.insert(text);
        }
        const char* const element = object->mName.c_str();
        // Only the first cause that applies is logged: no text, then depth 0, then effect, then
        // any other reason CanBeHit fails.
        if (!hasText)
            PLOG_ERROR("%spic.ini: the names of \"%s\" have no text in [Keys] of the language: it is never on the list",
                       folder.c_str(), element);
        else if (object->mDepth == 0)
            PLOG_ERROR("%slayers.ini: \"%s\" lies at depth 0, which no click hits: it is never on the list",
                       folder.c_str(), element);
        else if (object->mIsEffect)
            PLOG_ERROR("%slayers.ini: \"%s\" is an effect, which no click hits: it is never on the list",
                       folder.c_str(), element);
        else if (!object->CanBeHit())
            PLOG_ERROR("%s: no image to read for \"%s\": it is never on the list",
                       object->mFrames.empty() ? folder.c_str() : object->mFrames.front().mPath.c_str(), element);
    }
    const int shown = TNotepad::ShownRows();
    // With 10 shown rows and ItemsInHog 12, this logs that the list gets 10.
    if (shown < mObjectCount)
        PLOG_ERROR("res\\game.ini: [Game] \"NotepadLines\" shows %d rows, \"ItemsInHog\" asks for %d: the find list of "
                   "\"%s\" gets %d",
                   shown, mObjectCount, mName.c_str(), shown);
    const int asked = std::min(mObjectCount, shown);
    const int findable = static_cast<int>(rows.size());
    // Compares distinct findable texts with the capped count, so 7 texts against 10 asked reports
    // 3 missing.
    if (findable < asked)
        PLOG_ERROR("hog picture \"%s\" in %s: %d rows can be found, the level asks for %d: %d missing", mName.c_str(),
                   folder.c_str(), findable, asked, asked - findable);
}

void TPicture::Start()
{
    // OnMessage handles hint requests only after this flag is set.
    mStarted = true;
    TMessageData data(this);
    Send(kMsgStartPicture, &data);
}

bool TPicture::IsDone()
{
    // mDone latches, so kMsgPictureComplete is sent once per hunt however often IsDone is called.
    if (!mDone && mNotepad.AllDone()) {
        mDone = true;
        TMessageData data(this);
        Send(kMsgPictureComplete, &data);
    }
    return mDone;
}

void TPicture::OnMessage(int id, TMessenger*, TMessageData*)
{
    if (mStarted && id == kMsgHintRequested)
        RequestHint();
}

void TPicture::RequestHint()
{
    // Found objects are no longer in mDrawn, so a row whose objects are all found yields no
    // element and no hint.
    TNotepad::TRecord* row = mNotepad.ChooseHintRecord();
    if (row == nullptr)
        return;
    TPaintElement* element = FindDrawnByDisplayName(row->mName);
    if (element == nullptr)
        return;
    Post(kMsgHintComing);
    TMessageData data(element);
    Send(kMsgShowHint, &data);
}

TPaintElement* TPicture::FindDrawnByDisplayName(const std::wstring& text) const
{
    // Returns the first drawn element with that display name; one row can cover several objects.
    for (TPaintElement* element : mDrawn) {
        if (element->mDisplayName == text)
            return element;
    }
    return nullptr;
}

void TPicture::TakeFoundElement(TPaintElement* element)
{
    // An element not in mDrawn, such as one already found, is ignored, so the same element is
    // never filed twice.
    auto at = std::find(mDrawn.begin(), mDrawn.end(), element);
    if (at == mDrawn.end())
        return;
    mDrawn.erase(at);
    mFound.push_back(element);
    // An object found before keeps its last flight's end: the draw would drop it before the new
    // tween's first step.
    element->mTweenValues[0] = 0.0f;
    element->mTweenDone[0] = false;
    // The tween goes with the element if the element goes first (its listener side detaches).
    auto* tween = new FloatTrLine(0.0f, 1.0f, 2.0f, 0);
    tween->AddListener(element);
    Process* process = tween;
    AddProcessToRegistry(&process);
}

void TPicture::RecordUsage(const std::wstring& text)
{
    if (!IsSafePictureName(mName))
        return;
    const std::string section = "ispy_" + mName + "_used";
    const std::string key = WStringToHex(text);
    Profiles* profiles = Profiles::Instance();
    // The first use stores 1 and later uses add one, stopping at INT_MAX; the key is the hex of
    // the text, which Reset decodes with HexToWString.
    if (!profiles->HasValue(section, key)) {
        profiles->SetValue(section, key, "1");
        return;
    }
    const int count = profiles->GetValue(section, key).GetBoundedInt();
    profiles->SetValue(section, key, std::to_string(count < INT_MAX ? count + 1 : count));
}

void TPicture::ActivateElements(const std::wstring& text)
{
    // An empty text would match every drawn element whose display name is empty.
    if (text.empty())
        return;
    for (TPaintElement* element : mDrawn) {
        if (element->mDisplayName == text)
            element->SetInactive(false);
    }
}

void TPicture::SaveState(const std::string& levelName)
{
    if (!IsSafePictureName(mName))
        return;
    // Level "a" and picture "b" give section "a_b".
    const std::string section = levelName + "_" + mName;
    Profiles* profiles = Profiles::Instance();
    // Removed first so that keys of an earlier save, the notepad's included, do not outlive this
    // one.
    profiles->RemoveSection(section);
    std::string value;
    // Element names are separated by commas, each followed by '|' and the hex of its display name
    // when it has one. Hex keeps commas and bars out of the text. Scenery is written too, but
    // LoadState looks names up among objects only and takes scenery from mScenery.
    for (size_t i = 0; i < mDrawn.size(); ++i) {
        if (i > 0)
            value += ',';
        value += mDrawn[i]->mName;
        if (!mDrawn[i]->mDisplayName.empty())
            value += '|' + WStringToHex(mDrawn[i]->mDisplayName);
    }
    profiles->SetValue(section, "CurrList", value);
    mNotepad.SaveState(section);
}

void TPicture::LoadState(const std::string& levelName)
{
    if (!IsSafePictureName(mName))
        return;
    const std::string section = levelName + "_" + mName;
    Profiles* profiles = Profiles::Instance();
    // With nothing saved, the current hunt is left as it is.
    if (!profiles->HasValue(section, "CurrList"))
        return;
    mDrawn = mScenery;
    StringTokenizer items = profiles->GetValueList(section, "CurrList");
    std::string item;
    while (items.NextToken(item)) {
        // With no '|', substr(0, npos) gives the whole item, and the element's display name stays
        // unchanged.
        const size_t bar = item.find('|');
        TPaintElement* object = FindObject(item.substr(0, bar));
        // A damaged list naming an object twice would leave a found object drawn and counting.
        if (object == nullptr || std::find(mDrawn.begin(), mDrawn.end(), object) != mDrawn.end())
            continue;
        mDrawn.push_back(object);
        if (bar != std::string::npos)
            object->mDisplayName = HexToWString(item.substr(bar + 1));
    }
    // The rebuilt list needs depth order for drawing and for HitTest.
    SortPaintElementsByDepth(mDrawn);
    for (TPaintElement* element : mDrawn)
        element->SetInactive(true);
    mNotepad.LoadState(section);
    // A saved hunt is resumed once; loading removes it from the profile.
    ClearSavedState(levelName);
}

void TPicture::ClearSavedState(const std::string& levelName)
{
    if (!IsSafePictureName(mName))
        return;
    Profiles::Instance()->RemoveSection(levelName + "_" + mName);
}

} // namespace Pavo
