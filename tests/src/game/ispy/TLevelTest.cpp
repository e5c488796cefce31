/*
 * Tests TLevel and the ispy controller's level store on two small generated pictures, shelf and
 * attic. Levels are driven by messages: a TMessenger sends ids such as '+' for a find or '5' for a
 * penalty, and Recorder instances subscribe to the ids the level sends back, then count or list
 * them. SetUp adds the display names A, B and C to the language table, writes both folders and
 * empties the store. TearDown empties the store again, drops the current level and destroys all
 * processes, since both controllers are singletons shared across tests. Later tests save levels to
 * the profile, reload it and check what a fresh store brings back.
 */
#include "HogPictureSupport.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ispy/GameControllerISpy.h"
#include "src/game/ispy/TLevel.h"
#include "src/game/shell/GameFlow.h"

#include "framework/widgets/Process.h"
#include "platform/win32/WinRand.h"

#include <climits>

using namespace HogTest;
using namespace Pavo;

namespace {

// data/hog/<folder>/: a backdrop and the objects a, b, c side by side.
void WriteShelf(const std::string& folder)
{
    // The backdrop and each object use one line format; only the first field differs between
    // objects, stepping 0, 20, 40 so the three sit side by side.
    std::string layers = "[" + folder + "]\r\nback=0 0 0 0 0 255 0\r\n";
    std::string pic = "[" + folder + "]\r\n";
    int x = 0;
    for (const char* name : {"a", "b", "c"}) {
        layers += std::string("trash/") + name + "=" + std::to_string(x) + " 0 0 0 0 255 1\r\n";
        // Each object's pic.ini entry begins with its key name, which the language table maps to
        // A, B or C.
        pic += std::string("trash/") + name + " = " + name + ",1.00,0,1.00\r\n";
        x += 20;
    }
    WritePictureFolder(folder, layers, pic.c_str());
    WriteLayerImages(folder, {"trash/a", "trash/b", "trash/c"});
}

class LevelTest : public HogFixture
{
protected:
    void SetUp() override
    {
        HogFixture::SetUp();
        std::wstring lang = kDefaultLang;
        // The insert position is the length of the section header, so the three keys land just
        // after it when the default table opens with that header.
        lang.insert(std::wstring(L"[Keys]\r\n").size(), L"a=A\r\nb=B\r\nc=C\r\n");
        WriteLang(lang);
        WriteShelf("shelf");
        WriteShelf("attic");
        // The controller is a singleton, so its store may still hold levels from another test
        // until it is cleared here.
        mStore = GameControllerISpy::Instance();
        mStore->ClearStore();
    }
    void TearDown() override
    {
        mStore->ClearStore();
        // Clearing the current name keeps the next test from getting this test's level back from
        // GetCurrentLevel.
        mStore->mCurrentName.clear();
        GameControllerCommon::Instance()->ReleaseCurrentLevel();
        Process::DestroyAll();
        PendingFrameImages().clear();
        HogFixture::TearDown();
    }
    // Every row of the level's picture found, as the board does for each object.
    static void FindAll(TLevel& level)
    {
        // The names are copied first so the loop does not walk mRows while FoundObject changes
        // them. Each row is then found until FoundObject returns false, which takes a row with a
        // count of 2 down to done.
        TPicture* picture = level.mPictures.at(0);
        std::vector<std::wstring> names;
        for (const auto& row : picture->mNotepad.mRows)
            names.push_back(row.mName);
        for (const std::wstring& name : names)
            while (picture->mNotepad.FoundObject(name)) {
            }
    }
    // Each row as name/count, for example A/1, so whole lists can be compared and saved state
    // checked.
    static std::vector<std::wstring> Rows(const TLevel& level)
    {
        std::vector<std::wstring> rows;
        for (const auto& row : level.mPictures.at(0)->mNotepad.mRows)
            rows.push_back(row.mName + L"/" + std::to_wstring(row.mCount));
        return rows;
    }

    GameControllerISpy* mStore = nullptr;
};

} // namespace

TEST_F(LevelTest, ConstructionAndInit)
{
    // mIds lists the ids the level subscribes to: hint coming, tick, object found, ',' , start
    // picture, '2' and penalty, by the id table in the messenger tests.
    TLevel level("shelf/b");
    EXPECT_EQ(level.mIds, (std::vector<int>{'&', 0, '+', ',', '1', '2', '5'}));
    EXPECT_EQ(level.mHintsStay, 5);
    EXPECT_EQ(level.mScore, 0);
    EXPECT_FALSE(level.mStarted);
    EXPECT_FALSE(level.mLoadImagesAtOnce);
    EXPECT_TRUE(level.mSpecialItem.empty());
    EXPECT_FALSE(level.mPenaltyAnnounced);
    // The name shelf/b still picks the picture shelf; only the part before the slash names it.
    level.Init();
    ASSERT_EQ(level.mPictures.size(), 1u);
    EXPECT_EQ(level.mPictures[0]->mName, "shelf");
    EXPECT_EQ(level.mPictures[0]->mOwner, &level);
    EXPECT_EQ(level.mPictures[0]->mObjectCount, 15);
    // FindPicture matches the picture name exactly, so both the full level name and a different
    // case give null.
    EXPECT_EQ(level.FindPicture("shelf"), level.mPictures[0]);
    EXPECT_EQ(level.FindPicture("shelf/b"), nullptr);
    EXPECT_EQ(level.FindPicture("Shelf"), nullptr);
}

TEST_F(LevelTest, FindsRaiseTheScoreAndTheLastCompletesTheLevel)
{
    TLevel level("shelf");
    level.Init();
    level.SetSpecialItem("");
    // Listens for score changes, level completion and picture completion.
    Recorder recorder({'*', '/', '0'});
    TMessenger board;
    // A find with no element is enough for the level to count and score it.
    TMessageData found(static_cast<TPaintElement*>(nullptr));
    for (int i = 0; i < 3; ++i)
        board.Send('+', &found);
    EXPECT_EQ(recorder.Values('*'), (std::vector<int>{50, 100, 150}));
    EXPECT_EQ(recorder.Count('/'), 0);
    // Every row is marked done through the notepad itself, without messages; the next two finds
    // then see a complete level.
    FindAll(level);
    board.Send('+', &found);
    board.Send('+', &found);
    EXPECT_EQ(recorder.Values('*'), (std::vector<int>{50, 100, 150, 200, 250}));
    // '0' once for the picture, '/' at each find of a complete level.
    EXPECT_EQ(recorder.Count('0'), 1);
    ASSERT_EQ(recorder.Count('/'), 2);
    // The last completion message carries the level as its pointer.
    EXPECT_EQ(recorder.mEntries.back().id, '/');
    EXPECT_EQ(recorder.mEntries.back().pointer, static_cast<void*>(&level));
}

TEST_F(LevelTest, PenaltyIsAnnouncedOnceAndNeverAfterCompletion)
{
    TMessenger statistic;
    // The same penalty record of 20 is sent to both levels.
    TMessageData penalty(20);
    {
        TLevel level("shelf");
        level.Init();
        level.SetSpecialItem("");
        Recorder recorder({'@'});
        // Two penalties in a row announce only once; mPenaltyAnnounced keeps later ones quiet.
        statistic.Send('5', &penalty);
        statistic.Send('5', &penalty);
        EXPECT_EQ(recorder.Count('@'), 1);
        EXPECT_TRUE(level.mPenaltyAnnounced);
    }
    {
        TLevel level("shelf");
        level.Init();
        level.SetSpecialItem("");
        // With every row done before the penalty, nothing is announced and the flag stays unset.
        FindAll(level);
        Recorder recorder({'@'});
        statistic.Send('5', &penalty);
        EXPECT_EQ(recorder.Count('@'), 0);
        EXPECT_FALSE(level.mPenaltyAnnounced);
    }
}

TEST_F(LevelTest, HintAndPictureStartAreAnswered)
{
    TLevel level("shelf");
    // The level is never initialised, so it has no pictures and the start message below carries a
    // null picture.
    Recorder recorder({'L', ')'});
    level.Post('&');
    TMessageData start(level.mPictures.empty() ? nullptr : level.mPictures[0]);
    level.Send('1', &start);
    // The hint and the picture start are each answered once, with a value of 0.
    EXPECT_EQ(recorder.Values('L'), std::vector<int>{0});
    EXPECT_EQ(recorder.Values(')'), std::vector<int>{0});
}

TEST_F(LevelTest, SpecialItemRestarts)
{
    TLevel level("shelf");
    level.Init();
    Recorder restarts({'9'});
    // A new level restarts on its first special item, even an empty one: its picture gets a hunt.
    level.SetSpecialItem("");
    EXPECT_EQ(restarts.Count('9'), 1);
    EXPECT_TRUE(level.mStarted);
    EXPECT_EQ(level.mPictures[0]->mNotepad.mRows.size(), 3u);
    EXPECT_FALSE(level.mPictures[0]->mDrawn.empty());
    // The same name again changes nothing: found objects stay found.
    FindAll(level);
    // A value the restart would overwrite, so the check below shows that no restart ran.
    level.mHintsStay = 2;
    level.SetSpecialItem("");
    EXPECT_EQ(restarts.Count('9'), 1);
    EXPECT_EQ(level.mHintsStay, 2);
    EXPECT_TRUE(level.mPictures[0]->mNotepad.AllDone());
    // Another name: a new hunt with the special item's row first.
    level.SetSpecialItem("b");
    EXPECT_EQ(restarts.Count('9'), 2);
    EXPECT_EQ(restarts.mEntries.back().pointer, static_cast<void*>(&level));
    EXPECT_EQ(level.mPictures[0]->mSpecialItem, "b");
    EXPECT_EQ(level.mPictures[0]->mNotepad.mRows.at(0).mName, L"B");
    EXPECT_FALSE(level.mPictures[0]->mNotepad.AllDone());
    // Restart's last step loads the profile's value, missing here.
    EXPECT_EQ(level.mHintsStay, 0);
}

TEST_F(LevelTest, StoreMakesLevelsOnDemandAndKeepsThem)
{
    // Nothing is made until GetCurrentLevel asks for the named level.
    mStore->SetCurrentName("shelf");
    EXPECT_TRUE(mStore->mStore.empty());
    TLevel* first = mStore->GetCurrentLevel();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(mStore->GetCurrentLevel(), first);
    EXPECT_EQ(mStore->mStore.size(), 1u);
    // Getting the current level also makes it the common controller's current level.
    EXPECT_EQ(GameControllerCommon::Instance()->mCurrentLevel, static_cast<LevelBase*>(first));
    mStore->SetCurrentName("attic");
    TLevel* second = mStore->GetCurrentLevel();
    EXPECT_NE(second, first);
    EXPECT_EQ(second->mName, "attic");
    EXPECT_EQ(mStore->mStore.size(), 2u);
    // The first level stays in the store after another becomes current and comes back as the same
    // object.
    EXPECT_EQ(mStore->GetLevel("shelf"), first);
    EXPECT_EQ(GameControllerCommon::Instance()->mCurrentLevel, static_cast<LevelBase*>(second));
    // Another kind of level becoming current makes the store forget its cache.
    GameControllerCommon::Instance()->ReleaseCurrentLevel();
    EXPECT_EQ(mStore->mCachedLevel, nullptr);
    EXPECT_EQ(mStore->GetCurrentLevel(), second);
}

TEST_F(LevelTest, SaveStoreOnlyWithACurrentLevel)
{
    // The level is made and started, but no current name is set.
    TLevel* level = mStore->GetLevel("shelf");
    level->SetSpecialItem("");
    mStore->SaveStore();
    // Without a current level, SaveStore writes neither the hint count nor the picture's section.
    EXPECT_FALSE(Profiles::Instance()->HasValue("shelf", "HintsStay"));
    EXPECT_EQ(ProfileFile().find("[shelf_shelf]"), std::string::npos);

    mStore->SetCurrentName("shelf");
    ASSERT_EQ(mStore->GetCurrentLevel(), level);
    mStore->SaveStore();
    // The value is held in the profile but not yet in the file; SaveCurrentProfile writes it.
    EXPECT_TRUE(Profiles::Instance()->HasValue("shelf", "HintsStay"));
    // The file is the save point's to write, once, with the rest of its step.
    EXPECT_EQ(ProfileFile().find("HintsStay"), std::string::npos);
    Profiles::Instance()->SaveCurrentProfile();
    EXPECT_NE(ProfileFile().find("[shelf_shelf]"), std::string::npos);
    EXPECT_NE(ProfileFile().find("HintsStay"), std::string::npos);
}

TEST_F(LevelTest, ClearedStoreSavesEveryStartedLevelForAFreshStore)
{
    TLevel* shelf = mStore->GetLevel("shelf");
    TLevel* attic = mStore->GetLevel("attic");
    // The cellar is made but never started with SetSpecialItem, so clearing the store must skip
    // it.
    mStore->GetLevel("cellar");
    srand(3);
    shelf->SetSpecialItem("c");
    attic->SetSpecialItem("");
    shelf->mHintsStay = 3;
    attic->mHintsStay = 1;
    // One find takes the special item's row to 0, giving the shelf a partly played hunt to save.
    shelf->mPictures[0]->mNotepad.FoundObject(L"C");
    const std::vector<std::wstring> shelfRows = Rows(*shelf);
    const std::vector<std::wstring> atticRows = Rows(*attic);
    // Clearing saves each started level, then empties the store.
    mStore->ClearStore();
    EXPECT_TRUE(mStore->mStore.empty());

    // Reloading reads the written file back, so the checks see what reached disk, not just memory.
    ReloadProfile();
    const std::string file = ProfileFile();
    EXPECT_NE(file.find("[attic_attic]"), std::string::npos);
    EXPECT_NE(file.find("[shelf_shelf]"), std::string::npos);
    // A level never started saves nothing.
    EXPECT_EQ(file.find("[cellar"), std::string::npos);

    // A fresh level for the same name restores its hint count and its rows from the saved hunt,
    // the found C first at 0.
    TLevel* again = mStore->GetLevel("shelf");
    again->SetSpecialItem("c");
    EXPECT_EQ(again->mHintsStay, 3);
    EXPECT_EQ(Rows(*again), shelfRows);
    EXPECT_EQ(Rows(*again).at(0), L"C/0");
    // The saved hunt is gone once taken.
    EXPECT_FALSE(Profiles::Instance()->HasValue("shelf_shelf", "CurrList"));
    TLevel* atticAgain = mStore->GetLevel("attic");
    atticAgain->SetSpecialItem("");
    EXPECT_EQ(atticAgain->mHintsStay, 1);
    EXPECT_EQ(Rows(*atticAgain), atticRows);
}

TEST_F(LevelTest, ProfileClosedClearsTheStore)
{
    // The controller's registered clearers are what closing a profile runs.
    mStore->GetLevel("shelf")->SetSpecialItem("");
    // Runs each registered clearer, as closing a profile does, without closing one.
    for (auto& clear : GameControllerCommon::Instance()->mStoreClearers)
        clear();
    EXPECT_TRUE(mStore->mStore.empty());
    EXPECT_TRUE(Profiles::Instance()->HasValue("shelf", "HintsStay"));
}

TEST_F(LevelTest, DamagedSavedCountsCannotMakeTheLevelUnwinnable)
{
    TLevel* shelf = mStore->GetLevel("shelf");
    shelf->SetSpecialItem("");
    mStore->ClearStore();
    // One object shows A: a saved count of 9 is cut to it; a negative count is none left.
    Profiles::Instance()->SetValue("shelf_shelf", "Notepad", "0041/9,0042/-5,0043/1");
    TLevel* again = mStore->GetLevel("shelf");
    again->SetSpecialItem("");
    std::vector<std::wstring> rows = Rows(*again);
    // Sorted so the check does not depend on the row order the save kept.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::wstring>{L"A/1", L"B/0", L"C/1"}));
    // Finding each remaining object once is enough to complete the level.
    FindAll(*again);
    EXPECT_TRUE(again->IsComplete());
}

TEST_F(LevelTest, SavePointAndProfileCloseReachTheStore)
{
    mStore->SetCurrentName("shelf");
    TLevel* level = mStore->GetCurrentLevel();
    level->SetSpecialItem("");
    level->mHintsStay = 4;
    // SaveAllProgress writes both the hint count and the current hunt's list, as the reload shows.
    SaveAllProgress();
    ReloadProfile();
    EXPECT_EQ(Profiles::Instance()->GetString("shelf", "HintsStay"), "4");
    EXPECT_TRUE(Profiles::Instance()->HasValue("shelf_shelf", "CurrList"));

    level = mStore->GetCurrentLevel();
    level->mHintsStay = 2;
    // Closing the profile saves the changed count of 2, empties the store and forgets its cache.
    GameControllerCommon::Instance()->CloseProfile();
    EXPECT_TRUE(mStore->mStore.empty());
    EXPECT_EQ(mStore->mCachedLevel, nullptr);
    ReloadProfile();
    EXPECT_EQ(Profiles::Instance()->GetString("shelf", "HintsStay"), "2");
}

// A hint count the file holds as no plain integer reads bounded, and the next saves write its text
// back as it was until the level has a count of its own.
TEST_F(LevelTest, AHintCountThatIsNoPlainIntegerIsBoundedAndItsTextKept)
{
    struct Case
    {
        const char* text;
        int read;
    };
    // inf and nan read as 0; values beyond int range read as INT_MAX or INT_MIN; 2.5 reads as 2.
    const Case cases[] = {
        {"inf", 0}, {"nan", 0}, {"1e39", INT_MAX}, {"-1e39", INT_MIN}, {"3e9", INT_MAX}, {"2.5", 2}, {"7", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Profiles::Instance()->SetValue("shelf", "HintsStay", c.text);
        ReloadProfile();
        mStore->SetCurrentName("shelf");
        TLevel* level = mStore->GetCurrentLevel();
        level->SetSpecialItem("");
        EXPECT_EQ(level->mHintsStay, c.read);
        SaveAllProgress();
        GameControllerCommon::Instance()->CloseProfile();
        ReloadProfile();
        // With no count of its own, the level writes the stored text back exactly as it was read.
        EXPECT_EQ(Profiles::Instance()->GetString("shelf", "HintsStay"), c.text);

        // A count of its own is written as the game writes it.
        level = mStore->GetCurrentLevel();
        level->SetSpecialItem("");
        level->mHintsStay = 3;
        GameControllerCommon::Instance()->CloseProfile();
        ReloadProfile();
        EXPECT_EQ(Profiles::Instance()->GetString("shelf", "HintsStay"), "3");
    }
}
