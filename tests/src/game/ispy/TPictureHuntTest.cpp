/*
 * Drives TPicture through its hunt. Reset picks notepad rows from the pic.ini names of the
 * objects, grouped by the text the language file gives those names. It then marks listed objects
 * findable and the rest inactive, and draws scenery and objects by depth. Row choice is checked
 * against usage counts kept in the profile, a special item, and stale or malformed counts; ties
 * are random and seeded with pavo_srand before each Reset. Further tests cover SaveState and
 * LoadState, RecordUsage, the messages sent on start, hint and completion, and the tween
 * TakeFoundElement starts, which TearDown ends with Process::DestroyAll.
 */
#include "HogPictureSupport.h"

#include "src/game/ispy/TLevel.h"

#include "framework/base/StrUtil.h"
#include "framework/widgets/Process.h"
#include "platform/win32/WinRand.h"

#include <climits>
#include <set>

using namespace HogTest;
using Pavo::TPaintElement;
using Pavo::TPicture;

namespace {

// One object of a test picture: its layer key below trash/ and its pic.ini names value.
struct Object
{
    // Becomes the layer key trash/<name> and the name of its image.
    const char* name;  // under trash/
    // Slash-separated; "ring/band" gives the ring object both the ring and the band name, so it
    // can join either row.
    const char* names; // pic.ini names
};

// data/hog/<folder>/ with a backdrop, a lamp and the objects side by side, each at depth 1.
void WriteObjects(const std::string& folder, std::initializer_list<Object> objects)
{
    // The backdrop at depth 0 and the lamp at depth 2 bracket the objects at depth 1, so the drawn
    // list opens with back and ends with lamp.
    std::string layers = "[" + folder + "]\r\nback=0 0 0 0 0 255 0\r\nlamp=0 0 0 0 0 255 2\r\n";
    std::string pic = "[" + folder + "]\r\n";
    int x = 0;
    for (const Object& object : objects) {
        // Objects sit 20 pixels apart along x, starting at 0.
        layers += std::string("trash/") + object.name + "=" + std::to_string(x) + " 0 0 0 0 255 1\r\n";
        pic += std::string("trash/") + object.name + " = " + object.names + ",1.00,0,1.00\r\n";
        x += 20;
    }
    // The folder is written before the object images, which go into it.
    WritePictureFolder(folder, layers, pic.c_str());
    for (const Object& object : objects)
        WriteLayerImages(folder, {std::string("trash/") + object.name});
}

class PictureHuntTest : public HogFixture
{
protected:
    void SetUp() override
    {
        HogFixture::SetUp();
        std::wstring lang = kDefaultLang;
        // Name-to-text keys. p, q and r read as P, Q and R, so row texts and object names differ
        // in those tests. n0 to n19 serve the twenty-object picture.
        std::wstring keys = L"key=key||s|s|m\r\nring=ring\r\nband=band\r\ncup=cup\r\nlamp=lamp\r\np=P\r\nq=Q\r\nr=R\r\n";
        for (int i = 0; i < 20; ++i)
            keys += L"n" + std::to_wstring(i) + L"=thing " + std::to_wstring(i) + L"\r\n";
        // Inserts the keys at the offset just past an opening "[Keys]\r\n" header, which puts them
        // inside that section when the default language text begins with it.
        lang.insert(std::wstring(L"[Keys]\r\n").size(), keys);
        WriteLang(lang);
        // Two objects share the key text, so they form one row with a count of 2. The ring object
        // can fall under ring or band, and band also has its own object.
        WriteObjects("shelf", {{"key1", "key"}, {"key2", "key"}, {"ring", "ring/band"}, {"band", "band"},
                               {"cup", "cup"}});
        WriteObjects("trio", {{"p", "p"}, {"q", "q"}, {"r", "r"}});
    }
    void TearDown() override
    {
        // Ends the tweens that TakeFoundElement starts, so none of them runs on into the next
        // test.
        Pavo::Process::DestroyAll();
        Pavo::PendingFrameImages().clear();
        HogFixture::TearDown();
    }
    // Builds a picture with no parent and sets the row count and special item, but does not call
    // Reset. That lets each test seed pavo_srand or write usage first.
    static std::unique_ptr<TPicture> Picture(const std::string& name, int count, const std::string& special = "")
    {
        auto picture = std::make_unique<TPicture>(name, nullptr, false);
        picture->mObjectCount = count;
        picture->mSpecialItem = special;
        return picture;
    }
    static std::vector<std::wstring> Rows(const TPicture& picture)
    {
        std::vector<std::wstring> rows;
        for (const auto& row : picture.mNotepad.mRows)
            rows.push_back(row.mName);
        return rows;
    }
    // Gives -1 when no row has that text. The tests use this to tell an absent row from one with a
    // count.
    static int RowCount(const TPicture& picture, const std::wstring& name)
    {
        for (const auto& row : picture.mNotepad.mRows)
            if (row.mName == name)
                return row.mCount;
        return -1;
    }
    // Usage lives in the profile section ispy_<picture>_used, keyed by the hex form of the row
    // text. The count is written as a raw string, so tests can store values that are not integers.
    static void SetUsage(const std::string& picture, const std::wstring& text, const std::string& count)
    {
        Profiles::Instance()->SetValue("ispy_" + picture + "_used", Pavo::WStringToHex(text), count);
    }
    static std::string Usage(const std::string& picture, const std::wstring& text)
    {
        return Profiles::Instance()->GetString("ispy_" + picture + "_used", Pavo::WStringToHex(text));
    }
};

} // namespace

// Twelve seeds, so the ring or band choice is seen both ways while the grouping stays fixed.
TEST_F(PictureHuntTest, ObjectsGroupByTextAndSharedObjectsSitOnOneRow)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        pavo_srand(seed);
        auto picture = Picture("shelf", 10);
        picture->Reset();
        const std::vector<std::wstring> rows = Rows(*picture);
        // key (two objects), cup, and one of ring and band: the other shares the ring object.
        ASSERT_EQ(rows.size(), 3u) << seed;
        // Both key objects carry the same text, so one row counts them both.
        EXPECT_EQ(RowCount(*picture, L"key||s|s|m"), 2);
        EXPECT_EQ(RowCount(*picture, L"cup"), 1);
        const bool band = RowCount(*picture, L"band") != -1;
        const bool ring = RowCount(*picture, L"ring") != -1;
        EXPECT_NE(band, ring) << seed;
        // With a band row, the ring object (through its band name) and the band object both count
        // under it.
        if (band) {
            EXPECT_EQ(RowCount(*picture, L"band"), 2);
        }
        // Everything is drawn: the scenery and every object once, in depth order.
        EXPECT_EQ(picture->mDrawn.size(), 7u);
        std::set<TPaintElement*> unique(picture->mDrawn.begin(), picture->mDrawn.end());
        EXPECT_EQ(unique.size(), 7u);
        EXPECT_EQ(picture->mDrawn.front()->mName, "back");
        EXPECT_EQ(picture->mDrawn.back()->mName, "lamp");
        // Rows of a hunt are findable (five shown); an object left off the list is drawn inactive.
        for (TPaintElement* element : picture->mDrawn) {
            // An object with no display name was left off the notepad.
            const bool listed = !element->mDisplayName.empty();
            EXPECT_EQ(element->mInactive, !listed) << element->mName;
            // Reset puts each element back on the sprite of its first frame.
            EXPECT_EQ(element->mCurrent, element->mFrames[0].mSprite);
        }
        // When the ring row is chosen, nothing lists the band object: no band row exists, and the
        // ring object is already on the ring row.
        EXPECT_EQ(picture->FindObject("trash/band")->mDisplayName.empty(), ring);
        EXPECT_FALSE(picture->mDone);
    }
}

// P has been used twice and Q and R never. Asking for two rows must give Q and R on every seed,
// with P drawn inactive.
TEST_F(PictureHuntTest, LeastUsedRowsComeFirst)
{
    SetUsage("trio", L"P", "2");
    for (unsigned seed = 1; seed <= 20; ++seed) {
        pavo_srand(seed);
        auto picture = Picture("trio", 2);
        picture->Reset();
        std::vector<std::wstring> rows = Rows(*picture);
        std::sort(rows.begin(), rows.end());
        EXPECT_EQ(rows, (std::vector<std::wstring>{L"Q", L"R"})) << seed;
        EXPECT_TRUE(picture->FindObject("trash/p")->mInactive);
    }
    // Once P is the least used it is always taken.
    SetUsage("trio", L"Q", "5");
    SetUsage("trio", L"R", "5");
    // Asking for a single row now leaves no tie, so no seed matters.
    auto picture = Picture("trio", 1);
    picture->Reset();
    EXPECT_EQ(Rows(*picture), (std::vector<std::wstring>{L"P"}));
}

// Twenty objects with depths cycling 1, 2, 3 (1 + i % 3), so the depth check on the drawn list has
// something to reorder.
TEST_F(PictureHuntTest, ChoiceIsRandomAmongEqualsAndStopsAtTheCount)
{
    auto picture = std::unique_ptr<TPicture>();
    {
        std::string layers = "[twenty]\r\n";
        std::string pic = "[twenty]\r\n";
        for (int i = 0; i < 20; ++i) {
            layers += "trash/o" + std::to_string(i) + "=0 0 0 0 0 255 " + std::to_string(1 + i % 3) + "\r\n";
            pic += "trash/o" + std::to_string(i) + " = n" + std::to_string(i) + ",1.00,0,1.00\r\n";
        }
        WritePictureFolder("twenty", layers, pic.c_str());
        for (int i = 0; i < 20; ++i)
            WriteLayerImages("twenty", {"trash/o" + std::to_string(i)});
    }
    // Fifteen rows asked for: as many as the list shows (NotepadLines 16), or only the five it shows
    // (NotepadLines 6), every row findable and every other object drawn unlisted.
    const struct
    {
        const char* lines;
        size_t rows;
    } cases[] = {{"16,30", 15}, {"6,30", 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        // Rewrites the game ini for each case; the number of rows shown follows the NotepadLines
        // value.
        WriteGameIni(std::string("[Game]\r\nNotepadLines=") + c.lines + "\r\nNotepadItemsInCol=3\r\n");
        std::set<std::vector<std::wstring>> seen;
        for (unsigned seed = 1; seed <= 6; ++seed) {
            pavo_srand(seed);
            picture = Picture("twenty", 15);
            picture->Reset();
            const std::vector<std::wstring> rows = Rows(*picture);
            EXPECT_EQ(rows.size(), c.rows);
            // No row text appears twice.
            EXPECT_EQ(std::set<std::wstring>(rows.begin(), rows.end()).size(), c.rows);
            seen.insert(rows);
            ASSERT_EQ(picture->mDrawn.size(), 20u);
            int findable = 0;
            int unlisted = 0;
            for (TPaintElement* element : picture->mDrawn) {
                findable += !element->mInactive;
                unlisted += element->mDisplayName.empty();
                // Findable and listed coincide for every drawn element.
                EXPECT_EQ(element->mInactive, element->mDisplayName.empty()) << element->mName;
            }
            EXPECT_EQ(findable, static_cast<int>(c.rows));
            EXPECT_EQ(unlisted, 20 - static_cast<int>(c.rows));
            // The drawn list is ordered by depth, never decreasing.
            for (size_t i = 1; i < picture->mDrawn.size(); ++i)
                EXPECT_LE(picture->mDrawn[i - 1]->mDepth, picture->mDrawn[i]->mDepth);
        }
        // Over six seeds at least two different row sets appear, which shows the choice among
        // equal counts is random.
        EXPECT_GT(seen.size(), 1u);
    }
}

// The special item p leads even though its usage of 9 is the highest. R, used 0 times, takes the
// second row ahead of Q at 1.
TEST_F(PictureHuntTest, SpecialItemLeadsTheListAndIgnoresItsUsage)
{
    SetUsage("trio", L"P", "9");
    SetUsage("trio", L"Q", "1");
    for (unsigned seed = 1; seed <= 6; ++seed) {
        pavo_srand(seed);
        auto picture = Picture("trio", 2, "p");
        picture->Reset();
        EXPECT_EQ(Rows(*picture), (std::vector<std::wstring>{L"P", L"R"})) << seed;
        EXPECT_FALSE(picture->FindObject("trash/p")->mInactive);
    }

    // A special item that names no object logs one line carrying the reason, counted through both
    // substrings.
    mLog.clear();
    auto missing = Picture("trio", 2, "zzz");
    missing->Reset();
    EXPECT_EQ(LogCount("hog item not found: \"zzz\""), 1) << mLog;
    EXPECT_EQ(LogCount("hog item not found: \"zzz\": no object of \"data/hog/trio/pic.ini\" has that name"),
              1)
        << mLog;
    // Its row still counts: one row fewer.
    EXPECT_EQ(Rows(*missing), (std::vector<std::wstring>{L"R"}));
}

// Usage entries whose texts no row can use must not shrink the list below the requested count.
TEST_F(PictureHuntTest, StaleUsageTextsCostNoRow)
{
    // A key naming no group and one whose group goes with a shared object.
    SetUsage("trio", L"gone", "0");
    SetUsage("trio", L"old", "0");
    for (unsigned seed = 1; seed <= 20; ++seed) {
        pavo_srand(seed);
        auto picture = Picture("trio", 3);
        picture->Reset();
        EXPECT_EQ(Rows(*picture).size(), 3u) << seed;
    }
    // In shelf, ring and band compete for one object, yet three rows still come out.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        pavo_srand(seed);
        auto picture = Picture("shelf", 3);
        picture->Reset();
        EXPECT_EQ(Rows(*picture).size(), 3u) << seed << ": the second of ring and band costs no row";
    }
}

TEST_F(PictureHuntTest, SavedHuntComesBackAndItsSectionGoes)
{
    pavo_srand(5);
    auto picture = Picture("shelf", 3);
    picture->Reset();
    // Finds cup before saving, so the comparison covers a hunt after a find and not only a fresh
    // one.
    picture->mNotepad.FoundObject(L"cup");
    picture->SaveState("level");
    const std::vector<std::string> drawn = NamesOf(picture->mDrawn);
    std::vector<std::wstring> texts;
    for (TPaintElement* element : picture->mDrawn)
        texts.push_back(element->mDisplayName);
    std::vector<std::pair<std::wstring, int>> rows;
    for (const auto& row : picture->mNotepad.mRows)
        rows.push_back({row.mName, row.mCount});
    picture.reset();
    // The saved values must still be there after the profile is reloaded.
    ReloadProfile();
    ASSERT_TRUE(Profiles::Instance()->HasValue("level_shelf", "CurrList"));

    // A different seed, so a match cannot come from Reset repeating the same random choice.
    pavo_srand(77);
    auto restored = Picture("shelf", 3);
    restored->Reset();
    restored->LoadState("level");
    EXPECT_EQ(NamesOf(restored->mDrawn), drawn);
    // Listed objects take their saved text; an unlisted one keeps what it had.
    for (size_t i = 0; i < restored->mDrawn.size() && i < texts.size(); ++i) {
        if (!texts[i].empty()) {
            EXPECT_EQ(restored->mDrawn[i]->mDisplayName, texts[i]) << i;
        }
        EXPECT_EQ(restored->mDrawn[i]->mInactive, texts[i].empty()) << i;
    }
    std::vector<std::pair<std::wstring, int>> restoredRows;
    for (const auto& row : restored->mNotepad.mRows)
        restoredRows.push_back({row.mName, row.mCount});
    // Only the rows are compared, not their order.
    std::sort(rows.begin(), rows.end());
    std::sort(restoredRows.begin(), restoredRows.end());
    EXPECT_EQ(restoredRows, rows);
    // LoadState removes both saved values once it has read them.
    EXPECT_FALSE(Profiles::Instance()->HasValue("level_shelf", "CurrList"));
    EXPECT_FALSE(Profiles::Instance()->HasValue("level_shelf", "Notepad"));

    // Nothing saved: nothing changes.
    const std::vector<std::string> before = NamesOf(restored->mDrawn);
    // A second load finds nothing saved and must leave the drawn list as it was.
    restored->LoadState("level");
    EXPECT_EQ(NamesOf(restored->mDrawn), before);
}

TEST_F(PictureHuntTest, DamagedSavedListLoadsWhatItNamesOnce)
{
    // CurrList entries are comma-separated name|hextext pairs. This one has a duplicate, an
    // unknown name, bare names, an empty entry and an empty text.
    const std::string cup = Pavo::WStringToHex(L"cup");
    Profiles::Instance()->SetValue("level_shelf", "CurrList",
                                   "trash/cup|" + cup + ",trash/cup|" + cup + ",nosuch|zz,back,,trash/key1|,trash/ring");
    Profiles::Instance()->SetValue("level_shelf", "Notepad", cup + "/1");
    auto picture = Picture("shelf", 3);
    // Loaded without a prior Reset, so the drawn list comes only from the damaged saved list and
    // the scenery.
    picture->LoadState("level");
    EXPECT_EQ(NamesOf(picture->mDrawn),
              (std::vector<std::string>{"back", "trash/cup", "trash/key1", "trash/ring", "lamp"}));
    EXPECT_EQ(picture->FindObject("trash/cup")->mDisplayName, L"cup");
    // key1's saved text is empty, so it gets no display name.
    EXPECT_EQ(picture->FindObject("trash/key1")->mDisplayName, L"");
    EXPECT_FALSE(picture->FindObject("trash/cup")->mInactive);
    // ring has no | part and loads as inactive.
    EXPECT_TRUE(picture->FindObject("trash/ring")->mInactive);
}

// RecordUsage adds one per call. A missing count becomes 1, Q goes from 4 to 5, and R at INT_MAX
// stays there.
TEST_F(PictureHuntTest, UsageCountsCompletedRows)
{
    auto picture = Picture("trio", 3);
    SetUsage("trio", L"Q", "4");
    SetUsage("trio", L"R", std::to_string(INT_MAX));
    picture->RecordUsage(L"P");
    picture->RecordUsage(L"Q");
    picture->RecordUsage(L"R");
    EXPECT_EQ(Usage("trio", L"P"), "1");
    EXPECT_EQ(Usage("trio", L"Q"), "5");
    EXPECT_EQ(Usage("trio", L"R"), std::to_string(INT_MAX));
    picture->RecordUsage(L"P");
    EXPECT_EQ(Usage("trio", L"P"), "2");
}

// Counts the file holds as no plain integer: "1e39" is the most used there is, "inf" (no number)
// none; a count recorded on top of one is the game's own.
TEST_F(PictureHuntTest, UsageCountsThatAreNoPlainIntegersAreBounded)
{
    // P's 1e39 exceeds int, Q is a plain 2, and R is written in exponent form. Q wins on every
    // seed, so R reads as more than 2.
    SetUsage("trio", L"P", "1e39");
    SetUsage("trio", L"Q", "2");
    SetUsage("trio", L"R", "2.5e1");
    for (unsigned seed = 1; seed <= 8; ++seed) {
        pavo_srand(seed);
        auto picture = Picture("trio", 1);
        picture->Reset();
        EXPECT_EQ(Rows(*picture), (std::vector<std::wstring>{L"Q"})) << seed;
    }
    // With inf and nan counted as none and P still the highest, both Q and R are taken.
    SetUsage("trio", L"Q", "inf");
    SetUsage("trio", L"R", "nan");
    auto picture = Picture("trio", 2);
    picture->Reset();
    std::vector<std::wstring> rows = Rows(*picture);
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"Q", L"R"}));
    // Reading alone writes nothing back.
    EXPECT_EQ(Usage("trio", L"P"), "1e39");
    EXPECT_EQ(Usage("trio", L"Q"), "inf");
    // P's 1e39 is written back as INT_MAX. Q's inf counts as none, so one more use gives "1".
    picture->RecordUsage(L"P");
    picture->RecordUsage(L"Q");
    EXPECT_EQ(Usage("trio", L"P"), std::to_string(INT_MAX));
    EXPECT_EQ(Usage("trio", L"Q"), "1");
}

// The recorder takes the ids '0', '1', '&' and '\''. Posting '%' to the board asks for a hint.
TEST_F(PictureHuntTest, StartHintsAndCompletionAnnounceThemselves)
{
    pavo_srand(3);
    auto picture = Picture("trio", 2);
    picture->Reset();
    Recorder recorder({'0', '1', '&', '\''});
    Pavo::TMessenger board;

    board.Post('%');
    EXPECT_TRUE(recorder.mEntries.empty()) << "no hints before the start";

    // Start sends '1' once, with the picture as both pointer and sender.
    picture->Start();
    ASSERT_EQ(recorder.Count('1'), 1);
    EXPECT_EQ(recorder.mEntries[0].pointer, picture.get());
    EXPECT_EQ(recorder.mEntries[0].sender, picture.get());

    // A hint sends '&' and then '\'', and the second carries the hinted element, which must be a
    // drawn one.
    board.Post('%');
    ASSERT_EQ(recorder.mEntries.size(), 3u);
    EXPECT_EQ(recorder.mEntries[1].id, '&');
    EXPECT_EQ(recorder.mEntries[2].id, '\'');
    auto* hinted = static_cast<TPaintElement*>(recorder.mEntries[2].pointer);
    ASSERT_NE(hinted, nullptr);
    EXPECT_EQ(picture->FindDrawnByDisplayName(hinted->mDisplayName), hinted);
    EXPECT_EQ(picture->FindDrawnByDisplayName(L"nothing"), nullptr);

    EXPECT_FALSE(picture->IsDone());
    for (const std::wstring& row : Rows(*picture))
        picture->mNotepad.FoundObject(row);
    EXPECT_TRUE(picture->IsDone());
    EXPECT_TRUE(picture->IsDone());
    EXPECT_EQ(recorder.Count('0'), 1);

    // Nothing left to hint at.
    recorder.mEntries.clear();
    board.Post('%');
    EXPECT_TRUE(recorder.mEntries.empty());
}

// Special item key and one row: both key objects are on it. The first found object is the one
// earlier in mObjects.
TEST_F(PictureHuntTest, AHintPointsAtAnObjectOfItsRowStillInThePicture)
{
    // One row, the two keys; the first of the picture's objects found.
    pavo_srand(3);
    auto picture = Picture("shelf", 1, "key");
    picture->Reset();
    ASSERT_EQ(Rows(*picture), (std::vector<std::wstring>{L"key||s|s|m"}));
    TPaintElement* first = nullptr;
    for (TPaintElement* object : picture->mObjects)
        if (!first && object->mDisplayName == L"key||s|s|m")
            first = object;
    ASSERT_NE(first, nullptr);
    picture->TakeFoundElement(first);
    // One of the two keys found leaves the row open, so FoundObject reports false.
    ASSERT_FALSE(picture->mNotepad.FoundObject(first->mDisplayName));
    picture->Start();
    Recorder recorder({'\''});
    Pavo::TMessenger board;
    board.Post('%');
    ASSERT_EQ(recorder.Count('\''), 1);
    auto* hinted = static_cast<TPaintElement*>(recorder.mEntries[0].pointer);
    EXPECT_NE(hinted, first);
    // The hint skips the object already taken and names the other key, which is still drawn
    // exactly once.
    EXPECT_EQ(hinted, picture->FindObject(first->mName == "trash/key1" ? "trash/key2" : "trash/key1"));
    EXPECT_EQ(std::count(picture->mDrawn.begin(), picture->mDrawn.end(), hinted), 1);
}

// TakeFoundElement moves q from the drawn list to mFound, and a second call adds nothing.
TEST_F(PictureHuntTest, FoundObjectLeavesTheDrawnListWithATween)
{
    pavo_srand(3);
    auto picture = Picture("trio", 3);
    picture->Reset();
    TPaintElement* q = picture->FindObject("trash/q");
    picture->TakeFoundElement(q);
    EXPECT_EQ(std::count(picture->mDrawn.begin(), picture->mDrawn.end(), q), 0);
    EXPECT_EQ(picture->mFound, (std::vector<TPaintElement*>{q}));
    picture->TakeFoundElement(q);
    EXPECT_EQ(picture->mFound.size(), 1u);

    // The tween stands at half after one second of updates and has finished at 1.0 after 2.1
    // seconds.
    Pavo::Process::UpdateAll(1.0f);
    EXPECT_NEAR(q->mTweenValues[0], 0.5f, 1e-4f);
    EXPECT_FALSE(q->mTweenDone[0]);
    Pavo::Process::UpdateAll(1.0f);
    Pavo::Process::UpdateAll(0.1f);
    EXPECT_TRUE(q->mTweenDone[0]);
    EXPECT_FLOAT_EQ(q->mTweenValues[0], 1.0f);
    // A new hunt keeps what was found.
    picture->Reset();
    EXPECT_EQ(picture->mFound.size(), 1u);
}

// The whole hunt through a level, as the board would drive it, and the level going while a found
// object's tween still runs.
TEST_F(PictureHuntTest, HuntWithoutABoard)
{
    // A level named "shelf/entry" builds the shelf picture. The special item is cleared before the
    // rows are checked.
    pavo_srand(11);
    auto level = std::make_unique<Pavo::TLevel>("shelf/entry");
    level->Init();
    level->SetSpecialItem("");
    TPicture* picture = level->FindPicture("shelf");
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(Rows(*picture).size(), 3u);
    Recorder recorder({'0', '/'});
    Pavo::TMessenger board;
    picture->Start();

    int finds = 0;
    int listed = 0;
    for (const auto& row : picture->mNotepad.mRows)
        listed += row.mCount;
    // Walks a copy, because TakeFoundElement removes elements from mDrawn.
    for (TPaintElement* element : std::vector<TPaintElement*>(picture->mDrawn)) {
        if (element->mInactive || element->mDisplayName.empty())
            continue;
        // The board's order on a successful click.
        const std::wstring text = element->mDisplayName;
        picture->TakeFoundElement(element);
        // FoundObject reports true only when a row's last object is found, so usage rises once per
        // row even for the two keys.
        if (picture->mNotepad.FoundObject(text))
            picture->RecordUsage(text);
        Pavo::TMessageData found(element);
        board.Send('+', &found);
        ++finds;
    }
    // Each listed object is found once, and the finds add up to the row counts.
    EXPECT_EQ(finds, listed);
    EXPECT_EQ(recorder.Count('0'), 1);
    // Completion sends '0' and '/' once each, and IsComplete does not send '0' again.
    EXPECT_EQ(recorder.Count('/'), 1);
    EXPECT_TRUE(level->IsComplete());
    EXPECT_EQ(recorder.Count('0'), 1);
    for (const std::wstring& row : Rows(*picture))
        EXPECT_EQ(Usage("shelf", row), "1") << Pavo::WStringToHex(row);
    EXPECT_EQ(picture->mFound.size(), static_cast<size_t>(listed));

    // Tweens of the found objects are still running when the level goes.
    Pavo::Process::UpdateAll(0.5f);
    // The level goes while found tweens are still running; the later updates must finish with it
    // gone.
    level.reset();
    Pavo::Process::UpdateAll(0.5f);
    Pavo::Process::UpdateAll(2.0f);
}
