// The diaries in a real profile file, asked for as the game asks: a scene's note goes into its
// cluster's diary, the board's book button reads that diary's flag, and the game's save writes
// the file. Every [Notebook] entry is loaded whatever [Main] "Notebook" says, a diary is one name in
// any case, and the next save lists every diary it keeps an entry for.
#include "QstGameControllerSceneProfileFixture.h"

#include "src/game/ground/GameControllerCommon.h"
#include "src/game/ground/PlayerInfo.h"

using namespace Pavo;
using namespace QuestTest;

namespace QuestTest {
// Defined beside the action tests: the game ini replaced by the file (nothing for "").
void ReplaceGameIni(const std::string& path);
} // namespace QuestTest

namespace {

// The hall is the cluster "house"; the attic lies outside the clusters.
class DiaryProfileFixture : public ProfileFixture
{
protected:
    void SetUp() override
    {
        ProfileFixture::SetUp();
        const std::string ini = ScratchDir() + "/res/qd_clusters.ini";
        std::ofstream(ini, std::ios::binary) << "[Clusters]\r\nhouse=qa_hall\r\n";
        ReplaceGameIni(ini);
        for (const char* name : {"qa_hall", "qa_attic"})
            WriteScene(name, ReadQs2Fixture(std::string("scenes/") + name + ".xml"));
        WriteLang(L"[book_new]\r\nrec01_1=a\r\nrec03_1=b\r\n");
        Player()->mDiary.clear();
    }
    void TearDown() override
    {
        Player()->mDiary.clear();
        ProfileFixture::TearDown();
        ReplaceGameIni("");
    }
    static PlayerInfo* Player() { return GameControllerCommon::Instance()->GetPlayerInfo(); }
    // A note of the scene's script, written as the player reaches it there.
    void AddNote(const std::string& sceneName, const std::string& script)
    {
        mStore->mCurrentName = sceneName;
        QstScene* scene = mStore->GetScene(sceneName);
        ASSERT_NE(scene, nullptr);
        scene->DoCreateAction(scene->FindItem("scripts"), script, true, true);
    }
    // The lines of a section of the profile file as the game wrote it.
    std::vector<std::string> FileSection(const std::string& section) const
    {
        std::ifstream in(mUserDir + "/profiles/profile0.prf", std::ios::binary);
        std::vector<std::string> lines;
        bool inside = false;
        for (std::string line; std::getline(in, line);) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!line.empty() && line[0] == '[')
                inside = line == "[" + section + "]";
            else if (inside && !line.empty())
                lines.push_back(line);
        }
        return lines;
    }
    // The file's [Main] "Notebook" line; "?" without one.
    std::string FileList() const
    {
        for (const std::string& line : FileSection("Main"))
            if (line.rfind("Notebook=", 0) == 0)
                return line.substr(9);
        return "?";
    }
};

} // namespace

// A [Notebook] entry the list names in another case, names twice or leaves out (a hand edit, a cut
// list, with a good checksum) holds the player's notes: it is the diary the hall's cluster asks
// for, the next note joins them, and the game's save writes one entry for it and a list naming it
// as the entry does. An entry left out is logged once.
TEST_F(DiaryProfileFixture, ADiaryIsLoadedWhateverTheListSaysAndSavedUnderOneName)
{
    struct Case
    {
        const char* name;
        // Null: no list at all.
        const char* list;
        // The spelling of the [Notebook] key.
        const char* key;
        bool logged;
        const char* savedList;
        // The other diaries the list makes (empty ones), as the file holds them.
        std::vector<std::string> others;
    };
    // The first row runs on the new profile, which has no list yet.
    const Case cases[] = {
        {"NoList", nullptr, "house", true, "house", {}},
        {"Listed", "house", "house", false, "house", {}},
        {"ListedInOtherCase", "HOUSE", "house", false, "house", {}},
        {"ListedInOtherCaseAmongOthers", "manor,HOUSE", "house", false, "house,manor", {"manor=0,0"}},
        {"LeftOut", "manor", "house", true, "house,manor", {"manor=0,0"}},
        {"EmptyList", "", "house", true, "house", {}},
        {"KeyInOtherCase", "house", "HOUSE", false, "HOUSE", {}},
        {"KeyInOtherCaseUnlisted", "", "House", true, "House", {}},
        {"ListedTwiceInTwoCases", "House,house", "house", false, "house", {}},
    };
    // A row's failed assertion ends that row only.
    auto check = [&](const Case& c) {
        Profiles::Instance()->RemoveSection("Notebook");
        Set("Notebook", c.key, "0,1,5,1");
        if (c.list)
            Set("Main", "Notebook", c.list);
        else
            ASSERT_FALSE(Has("Main", "Notebook"));
        ReloadProfile();
        mLog.clear();

        GameControllerCommon::Instance()->Load();
        const std::string told =
            std::string("Saved diary \"") + c.key +
            "\" is not named in [Main] \"Notebook\"; it is loaded all the same (\"profile0.prf "
            "[Notebook] " +
            c.key + "\")";
        EXPECT_EQ(LogCount(told), c.logged ? 1 : 0) << mLog;
        // The book button's question on the hall's board.
        const DiaryEntry* diary = Player()->FindDiaryEntry(mStore->GetScene("qa_hall")->GetCluster());
        ASSERT_NE(diary, nullptr);
        EXPECT_TRUE(diary->mNewRecord);
        EXPECT_EQ(diary->mRecords, (std::vector<std::pair<std::string, int>>{{"5", 1}}));

        AddNote("qa_hall", "book3");
        GameControllerCommon::Instance()->Save();
        std::vector<std::string> notebook = {std::string(c.key) + "=0,1,5,1,3,1"};
        notebook.insert(notebook.end(), c.others.begin(), c.others.end());
        EXPECT_EQ(FileSection("Notebook"), notebook);
        EXPECT_EQ(FileList(), c.savedList);

        // The next start finds list and entries in step: nothing logged, nothing lost.
        ReloadProfile();
        mLog.clear();
        GameControllerCommon::Instance()->Load();
        EXPECT_EQ(LogCount("is not named in [Main] \"Notebook\""), 0) << mLog;
        diary = Player()->FindDiaryEntry("house");
        ASSERT_NE(diary, nullptr);
        EXPECT_EQ(diary->mRecords, (std::vector<std::pair<std::string, int>>{{"5", 1}, {"3", 1}}));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        check(c);
    }
}

// The scenes outside the clusters share the diary of the empty name, which the list cannot name: it
// is loaded all the same, quietly, and its notes outlive the next start.
TEST_F(DiaryProfileFixture, TheDiaryOutsideTheClustersOutlivesTheNextStart)
{
    AddNote("qa_attic", "book_boat");
    GameControllerCommon::Instance()->Save();
    EXPECT_EQ(FileSection("Notebook"), std::vector<std::string>{"=0,1,1,1"});
    EXPECT_EQ(FileList(), "");

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        ReloadProfile();
        mLog.clear();
        GameControllerCommon::Instance()->Load();
        EXPECT_EQ(LogCount("is not named in [Main]"), 0) << mLog;
        const DiaryEntry* diary = Player()->FindDiaryEntry(mStore->GetScene("qa_attic")->GetCluster());
        ASSERT_NE(diary, nullptr);
        EXPECT_EQ(diary->mRecords, (std::vector<std::pair<std::string, int>>{{"1", 1}}));
        GameControllerCommon::Instance()->Save();
        EXPECT_EQ(FileSection("Notebook"), std::vector<std::string>{"=0,1,1,1"});
    }
}

// A damaged entry the list leaves out is loaded as far as it reads and its text is written back
// byte for byte until the game changes the diary.
TEST_F(DiaryProfileFixture, AnUnlistedDamagedEntryIsKeptUntilTheDiaryChanges)
{
    Set("Main", "Notebook", "manor");
    Set("Notebook", "House", "x,1,5,inf");
    ReloadProfile();
    GameControllerCommon::Instance()->Load();
    GameControllerCommon::Instance()->Save();
    EXPECT_EQ(FileSection("Notebook"), (std::vector<std::string>{"House=x,1,5,inf", "manor=0,0"}));
    EXPECT_EQ(FileList(), "House,manor");

    AddNote("qa_hall", "book3");
    GameControllerCommon::Instance()->Save();
    EXPECT_EQ(FileSection("Notebook"), (std::vector<std::string>{"House=0,1,5,0,3,1", "manor=0,0"}));
}
