// Only objects a click can hit make rows of the find list, and the list never holds more rows than
// it shows: a picture with every kind of object that can never be found, lists cut by the find
// list's settings, saved lists from before, and the load's report naming the files.
#include "HogPictureSupport.h"

#include "src/game/ispy/TLevel.h"

#include "framework/base/StrUtil.h"
#include "framework/widgets/Process.h"
#include "platform/win32/WinRand.h"

using namespace HogTest;
using Pavo::TPaintElement;
using Pavo::TPicture;

namespace {

// data/hog/mixed/: a backdrop, two objects to find, and one object of each kind no click can hit:
// at depth 0, without its image, with a name whose text is empty, and an effect.
void WriteMixedPicture()
{
    WritePictureFolder("mixed",
                       "[mixed]\r\n"
                       "back=0 0 0 0 0 255 0\r\n"
                       "trash/ok1=0 0 0 0 0 255 1\r\n"
                       "trash/ok2=20 0 0 0 0 255 1\r\n"
                       "trash/deep=40 0 0 0 0 255 0\r\n"
                       "trash/lost=60 0 0 0 0 255 1\r\n"
                       "trash/blank=80 0 0 0 0 255 1\r\n"
                       "trash/glow_fx=100 0 0 0 0 255 1\r\n",
                       "[mixed]\r\n"
                       "trash/ok1 = ok1,1.00,0,1.00\r\n"
                       "trash/ok2 = ok2,1.00,0,1.00\r\n"
                       "trash/deep = deep,1.00,0,1.00\r\n"
                       "trash/lost = lost,1.00,0,1.00\r\n"
                       "trash/blank = blank,1.00,0,1.00\r\n"
                       "trash/glow_fx = glow,1.00,0,1.00\r\n");
    WriteLayerImages("mixed", {"back", "trash/ok1", "trash/ok2", "trash/deep", "trash/blank", "trash/glow_fx"});
}

class PictureFindableTest : public HogFixture
{
protected:
    void SetUp() override
    {
        HogFixture::SetUp();
        std::wstring lang = kDefaultLang;
        lang.insert(std::wstring(L"[Keys]\r\n").size(),
                    L"ok1=One\r\nok2=Two\r\ndeep=Deep\r\nlost=Lost\r\nblank=\r\nglow=Glow\r\n"
                    L"t0=T0\r\nt1=T1\r\nt2=T2\r\nt3=T3\r\nt4=T4\r\nt5=T5\r\n");
        WriteLang(lang);
        WriteMixedPicture();
        std::string layers = "[six]\r\n";
        std::string pic = "[six]\r\n";
        for (int i = 0; i < 6; ++i) {
            const std::string key = "trash/t" + std::to_string(i);
            layers += key + "=" + std::to_string(i * 20) + " 0 0 0 0 255 1\r\n";
            pic += key + " = t" + std::to_string(i) + ",1.00,0,1.00\r\n";
        }
        WritePictureFolder("six", layers, pic.c_str());
        for (int i = 0; i < 6; ++i)
            WriteLayerImages("six", {"trash/t" + std::to_string(i)});
    }
    void TearDown() override
    {
        Pavo::Process::DestroyAll();
        Pavo::PendingFrameImages().clear();
        HogFixture::TearDown();
    }
    static std::vector<std::wstring> RowNames(const TPicture& picture)
    {
        std::vector<std::wstring> rows;
        for (const auto& row : picture.mNotepad.mRows)
            rows.push_back(row.mName);
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Every findable object of the list found as the board finds it; whether the picture is then
    // complete.
    static bool FindEverything(TPicture& picture)
    {
        for (TPaintElement* element : std::vector<TPaintElement*>(picture.mDrawn)) {
            if (element->mInactive)
                continue;
            picture.TakeFoundElement(element);
            picture.mNotepad.FoundObject(element->mDisplayName);
        }
        return picture.IsDone();
    }
};

} // namespace

TEST_F(PictureFindableTest, ObjectsNoClickCanHitAreNeverChosenAndTheLoadNamesThem)
{
    WriteGameIni("[Game]\r\nItemsInHog=5\r\nNotepadLines=6,30\r\nNotepadItemsInCol=3\r\n");
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        pavo_srand(seed);
        mLog.clear();
        Pavo::TLevel level("mixed");
        level.Init();
        // Each unfindable object with the file that makes it so, and what the list lacks.
        EXPECT_EQ(LogCount("data/hog/mixed/layers.ini: \"trash/deep\" lies at depth 0"), 1) << mLog;
        EXPECT_EQ(LogCount("data/hog/mixed/trash/lost: no image to read for \"trash/lost\""), 1) << mLog;
        EXPECT_EQ(LogCount("data/hog/mixed/pic.ini: the names of \"trash/blank\" have no text"), 1) << mLog;
        EXPECT_EQ(LogCount("data/hog/mixed/layers.ini: \"trash/glow_fx\" is an effect"), 1) << mLog;
        EXPECT_EQ(LogCount("hog picture \"mixed\" in data/hog/mixed/: 2 rows can be found, the level asks for 5: 3 missing"), 1) << mLog;
        EXPECT_EQ(LogCount("trash/ok"), 0) << mLog;
        EXPECT_EQ(LogCount("NotepadLines"), 0) << mLog;

        level.SetSpecialItem("");
        TPicture& picture = *level.mPictures.at(0);
        EXPECT_EQ(RowNames(picture), (std::vector<std::wstring>{L"One", L"Two"}));
        for (const char* name : {"trash/deep", "trash/lost", "trash/blank", "trash/glow_fx"}) {
            EXPECT_TRUE(picture.FindObject(name)->mDisplayName.empty()) << name;
            EXPECT_TRUE(picture.FindObject(name)->mInactive) << name;
        }
        EXPECT_TRUE(FindEverything(picture));
        EXPECT_TRUE(level.IsComplete());
    }
}

TEST_F(PictureFindableTest, TheListHoldsNoMoreRowsThanItShows)
{
    // Seven asked for, two shown: two rows, both findable, and finding them ends the hunt.
    WriteGameIni("[Game]\r\nItemsInHog=7\r\nNotepadLines=3,30\r\nNotepadItemsInCol=3\r\n");
    for (unsigned seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        pavo_srand(seed);
        mLog.clear();
        Pavo::TLevel level("six");
        level.Init();
        EXPECT_EQ(LogCount("res\\game.ini: [Game] \"NotepadLines\" shows 2 rows, \"ItemsInHog\" asks for 7: the find "
                           "list of \"six\" gets 2"),
                  1)
            << mLog;
        EXPECT_EQ(LogCount("rows can be found"), 0) << mLog;
        level.SetSpecialItem("t5");
        TPicture& picture = *level.mPictures.at(0);
        ASSERT_EQ(picture.mNotepad.mRows.size(), 2u);
        // The special item first, always shown.
        EXPECT_EQ(picture.mNotepad.mRows[0].mName, L"T5");
        for (const auto& row : picture.mNotepad.mRows)
            EXPECT_TRUE(row.mVisible) << Pavo::WStringToHex(row.mName);
        EXPECT_EQ(LogCount("can never be found"), 0) << mLog;
        EXPECT_TRUE(FindEverything(picture));
        EXPECT_TRUE(level.IsComplete());
    }
    // None shown: no row, not even the special item's.
    WriteGameIni("[Game]\r\nItemsInHog=7\r\nNotepadLines=1,30\r\nNotepadItemsInCol=3\r\n");
    auto picture = std::make_unique<TPicture>("six", nullptr, false);
    picture->mObjectCount = 7;
    picture->mSpecialItem = "t1";
    picture->Reset();
    EXPECT_TRUE(picture->mNotepad.mRows.empty());
}

TEST_F(PictureFindableTest, ASavedListFromBeforeStillEnds)
{
    // Saved with a row whose object no click can hit and more rows than the list now shows.
    WriteGameIni("[Game]\r\nItemsInHog=2\r\nNotepadLines=3,30\r\nNotepadItemsInCol=3\r\n");
    auto hex = [](const wchar_t* text) { return Pavo::WStringToHex(text); };
    Profiles::Instance()->SetValue("level_mixed", "CurrList",
                                   "back,trash/deep|" + hex(L"Deep") + ",trash/ok1|" + hex(L"One") + ",trash/ok2|" +
                                       hex(L"Two"));
    Profiles::Instance()->SetValue("level_mixed", "Notepad",
                                   hex(L"Deep") + "/1," + hex(L"One") + "/1," + hex(L"Two") + "/1");
    auto picture = std::make_unique<TPicture>("mixed", nullptr, false);
    picture->mObjectCount = 2;
    picture->LoadState("level");
    ASSERT_EQ(picture->mNotepad.mRows.size(), 2u);
    EXPECT_EQ(LogCount("has 3 rows, [Game] NotepadLines shows 2: the rest are dropped"), 1) << mLog;
    // The depth-0 object's row comes back finished; the third row is gone.
    EXPECT_EQ(picture->mNotepad.mRows[0].mName, L"Deep");
    EXPECT_EQ(picture->mNotepad.mRows[0].mCount, 0);
    EXPECT_EQ(picture->mNotepad.mRows[1].mName, L"One");
    EXPECT_EQ(picture->mNotepad.CountRemaining(), 1);
    EXPECT_TRUE(picture->FindObject("trash/ok2")->mInactive);
    EXPECT_TRUE(FindEverything(*picture));
}

TEST_F(PictureFindableTest, AnImageOnFileThatCannotBeReadCountsOnceLoaded)
{
    // On file, so the deferred picture counts it, until the loading step finds nothing to read.
    std::ofstream(ScratchDir() + "/data/hog/mixed/trash/lost.png", std::ios::binary) << "not a picture";
    auto picture = std::make_unique<TPicture>("mixed", nullptr, false);
    TPaintElement* lost = picture->FindObject("trash/lost");
    ASSERT_NE(lost, nullptr);
    EXPECT_TRUE(lost->CanBeHit());
    std::deque<Pavo::ElementFrame>& pending = Pavo::PendingFrameImages();
    while (!pending.empty()) {
        pending.front().mSprite->SetImage(mApp->GetImage(pending.front().mPath, true));
        pending.pop_front();
    }
    EXPECT_FALSE(lost->CanBeHit());
    EXPECT_TRUE(picture->FindObject("trash/ok1")->CanBeHit());
    picture->mObjectCount = 5;
    picture->Reset();
    EXPECT_EQ(RowNames(*picture), (std::vector<std::wstring>{L"One", L"Two"}));
}
