// The player's progress record, the level records and the controller's load, save and close, all
// through a real profile file read back as a new run would.
#include "GameFlowTestSupport.h"

#include "src/game/ground/LevelBase.h"
#include "src/game/ground/PlayerInfo.h"
#include "src/game/shell/GameFlow.h"

using namespace Pavo;
using GameFlowTest::FlowFixture;
using GameFlowTest::UseGameIni;

namespace {

// "%g" of a float, as the profile holds progress.
std::string FormatFloatForTest(float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

class PlayerProgress : public FlowFixture
{
protected:
    PlayerInfo* Player() { return GameControllerCommon::Instance()->GetPlayerInfo(); }
    // The profile as its file holds it, without writing it first.
    static void ReadBackFile()
    {
        Profiles* profiles = Profiles::Instance();
        profiles->PreloadProfiles();
        profiles->SelectProfile(L"Tester");
        ASSERT_TRUE(profiles->LoadCurrentProfile());
    }
};

class ProgressRecorder
{
public:
    void Release() { mCalls.push_back("release"); }
    void ClearA() { mCalls.push_back("a"); }
    void ClearB() { mCalls.push_back("b"); }
    std::vector<std::string> mCalls;
};

class PlainLevel : public LevelBase
{
public:
    using LevelBase::LevelBase;
    void SaveState() override {}
    void LoadState() override {}
};

} // namespace

TEST_F(PlayerProgress, NewProfileSavesEveryKeyWithItsDefault)
{
    Player()->Load();
    Player()->Save();
    ReloadProfile();
    EXPECT_EQ(Value("Levels", "TimePlayed"), "0");
    EXPECT_EQ(Value("Main", "Progress"), "0");
    EXPECT_TRUE(Has("Main", "Notebook"));
    EXPECT_EQ(Value("Main", "Notebook"), "");
    EXPECT_EQ(Value("Main", "IsGameComplete"), "0");
}

TEST_F(PlayerProgress, DiaryProgressAndCompletionRoundTrip)
{
    DiaryEntry& a = Player()->GetDiaryEntry("A");
    a.mPage = 2;
    a.mNewRecord = true;
    a.mRecords = {{"12", 3}, {"7", 1}};
    Player()->GetDiaryEntry("B").mRecords = {{"4", 2}};
    Player()->mProgress = 0.375f;
    Player()->mTimePlayed = 12.5f;
    Player()->mGameComplete = true;
    Player()->Save();
    ReloadProfile();
    EXPECT_EQ(Value("Notebook", "A"), "2,1,12,3,7,1");
    EXPECT_EQ(Value("Notebook", "B"), "0,0,4,2");
    EXPECT_EQ(Value("Main", "Notebook"), "A,B");
    EXPECT_EQ(Value("Main", "Progress"), "0.375");
    EXPECT_EQ(Value("Levels", "TimePlayed"), "12.5");
    EXPECT_EQ(Value("Main", "IsGameComplete"), "1");

    ResetGame();
    Player()->Load();
    ASSERT_EQ(Player()->mDiary.size(), 2u);
    EXPECT_EQ(Player()->mDiary["A"].mPage, 2u);
    EXPECT_TRUE(Player()->mDiary["A"].mNewRecord);
    EXPECT_EQ(Player()->mDiary["A"].mRecords, (std::vector<std::pair<std::string, int>>{{"12", 3}, {"7", 1}}));
    EXPECT_FLOAT_EQ(Player()->mProgress, 0.375f);
    EXPECT_FLOAT_EQ(Player()->mTimePlayed, 12.5f);
    EXPECT_TRUE(Player()->mGameComplete);
}

TEST_F(PlayerProgress, DiaryNamesWithIniSyntaxKeepTheProfile)
{
    // Diary names are key names in the profile: one holding "=" or opening with "[" must neither
    // split its line nor open a section, or the next start finds the checksum wrong and sets the
    // whole profile aside.
    const std::vector<std::string> names = {"manor", "a=b", "[x]", "c;d", "="};
    for (size_t i = 0; i < names.size(); ++i) {
        DiaryEntry& entry = Player()->GetDiaryEntry(names[i]);
        entry.mPage = static_cast<unsigned>(i);
        entry.mRecords = {{"r" + std::to_string(i), 1}};
    }
    Player()->Save();
    ReloadProfile();
    EXPECT_EQ(mLog.find("Bad CRC"), std::string::npos) << mLog;
    EXPECT_TRUE(std::filesystem::exists("profiles/" + Profiles::Instance()->GetCurrentProfileFile()));
    EXPECT_EQ(Value("Main", "Notebook"), "=,[x],a=b,c;d,manor");
    EXPECT_EQ(Value("Notebook", "a=b"), "1,0,r1,1");

    ResetGame();
    Player()->Load();
    ASSERT_EQ(Player()->mDiary.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        ASSERT_NE(Player()->FindDiaryEntry(names[i]), nullptr);
        EXPECT_EQ(Player()->FindDiaryEntry(names[i])->mPage, i);
        EXPECT_EQ(Player()->FindDiaryEntry(names[i])->mRecords,
                  (std::vector<std::pair<std::string, int>>{{"r" + std::to_string(i), 1}}));
    }
}

TEST_F(PlayerProgress, EverySavePointWritesTheTimePlayedToTheHundredthOfASecond)
{
    Player()->mTimePlayed = 3725.37f;
    SaveAllProgress();
    ReadBackFile();
    EXPECT_EQ(Value("Levels", "TimePlayed"), "3725.37");
    // Hundreds of hours still to the hundredth, never rounded to six digits.
    Player()->mTimePlayed = 1234567.875;
    SaveAllProgress();
    ReadBackFile();
    EXPECT_EQ(Value("Levels", "TimePlayed"), "1234567.88");
    ResetGame();
    Player()->Load();
    EXPECT_NEAR(Player()->mTimePlayed, 1234567.88, 0.1);
}

TEST_F(PlayerProgress, DamagedValuesLoadWhatTheyCan)
{
    // An empty cluster name between two and an empty record name are skipped; only "1" completes.
    Set("Main", "Notebook", "A,,B");
    Set("Notebook", "A", "1,0,,5,9,2");
    Set("Notebook", "B", "3");
    Set("Main", "IsGameComplete", "yes");
    Set("Main", "Progress", "junk");
    Player()->mGameComplete = true;
    Player()->Load();
    ASSERT_EQ(Player()->mDiary.size(), 2u);
    EXPECT_EQ(Player()->mDiary["A"].mRecords, (std::vector<std::pair<std::string, int>>{{"9", 2}}));
    EXPECT_EQ(Player()->mDiary["B"].mPage, 3u);
    EXPECT_TRUE(Player()->mDiary["B"].mRecords.empty());
    EXPECT_FALSE(Player()->mGameComplete);
    EXPECT_FLOAT_EQ(Player()->mProgress, 0.0f);
}

// Numbers the game cannot use as they stand are bounded as scene files' numbers are, and their
// text is saved back as it was until the game has a value of its own to write.
TEST_F(PlayerProgress, StoredTextsThatDoNotReadAsTheyStandAreKeptUntilTheValueChanges)
{
    struct Case
    {
        const char* text;
        float progress;
    };
    const Case cases[] = {
        {"inf", 0.0f},      {"-inf", 0.0f},  {"nan", 0.0f},    {"junk", 0.0f}, {"1e39", 1.0e6f},
        {"-1e39", -1.0e6f}, {"3e9", 1.0e6f}, {"0.5abc", 0.5f}, {"0.50", 0.5f}, {" 0.25 ,x", 0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Set("Main", "Progress", c.text);
        Set("Levels", "TimePlayed", "-12");
        Set("Main", "IsGameComplete", "yes");
        Set("Main", "Notebook", "A");
        Set("Notebook", "A", "x,1,rec,inf");
        ReloadProfile();
        Player()->Load();
        EXPECT_EQ(Player()->mProgress, c.progress);
        EXPECT_EQ(Player()->mTimePlayed, 0.0);
        EXPECT_FALSE(Player()->mGameComplete);
        EXPECT_EQ(Player()->mDiary["A"].mPage, 0u);
        Player()->Save();
        ReloadProfile();
        EXPECT_EQ(Value("Main", "Progress"), c.text);
        EXPECT_EQ(Value("Levels", "TimePlayed"), "-12");
        EXPECT_EQ(Value("Main", "IsGameComplete"), "yes");
        EXPECT_EQ(Value("Notebook", "A"), "x,1,rec,inf");

        // Play changes them: the game's own numbers are written.
        Player()->AddProgress();
        Player()->mTimePlayed += 1.5;
        Player()->mGameComplete = true;
        Player()->mDiary["A"].mPage = 1;
        Player()->Save();
        ReloadProfile();
        EXPECT_EQ(Value("Main", "Progress"), FormatFloatForTest(c.progress + 1.0f / 22.0f));
        EXPECT_EQ(Value("Levels", "TimePlayed"), "1.5");
        EXPECT_EQ(Value("Main", "IsGameComplete"), "1");
        EXPECT_EQ(Value("Notebook", "A"), "1,1,rec,0");
    }
}

TEST_F(PlayerProgress, AddProgressIsNotCapped)
{
    for (int i = 0; i < 22; ++i)
        Player()->AddProgress();
    // The save point of the step writes it, not the part itself.
    ReadBackFile();
    EXPECT_NE(Value("Main", "Progress"), "1");
    Player()->Save();
    Profiles::Instance()->SaveCurrentProfile();
    ReadBackFile();
    EXPECT_EQ(Value("Main", "Progress"), "1");
    Player()->AddProgress();
    Player()->Save();
    Profiles::Instance()->SaveCurrentProfile();
    ReadBackFile();
    Player()->Load();
    EXPECT_GT(Player()->mProgress, 1.0f);
    EXPECT_EQ(Value("Main", "Progress"), "1.04545");
}

TEST_F(PlayerProgress, ProgressPartsBelowOneCountAsTheDefault)
{
    struct Case
    {
        const char* ini;
        int parts;
        int logged;
    };
    const Case cases[] = {
        {"", 22, 0},
        {"[Game]\nProgressParts=4\n", 4, 0},
        {"[Game]\nProgressParts=0\n", 22, 1},
        {"[Game]\nProgressParts=-3\n", 22, 1},
    };
    for (const Case& c : cases) {
        UseGameIni(c.ini);
        mLog.clear();
        EXPECT_EQ(PlayerInfo::ReadProgressParts(), c.parts) << c.ini;
        EXPECT_EQ(LogCount("is below 1"), c.logged) << c.ini;
    }
}

TEST_F(PlayerProgress, LevelRecordsComeFromTheProfileAndCompletionIsWrittenAtOnce)
{
    Set("Levels", "hall", "1,0.250");
    Scenario* scenario = Scenario::Instance();
    LevelInfo* hall = scenario->GetLevelInfo("hall");
    EXPECT_TRUE(hall->mCompleted);
    EXPECT_FLOAT_EQ(hall->mValue, 0.25f);
    EXPECT_EQ(scenario->GetLevelInfo("hall"), hall);
    EXPECT_EQ(scenario->FindLevelInfo("hall"), hall);
    EXPECT_EQ(scenario->FindLevelInfo("pic"), nullptr);

    // Never entered (a hidden-object level): the record is made, so the completion is kept.
    scenario->LevelCompleted("pic");
    ReadBackFile();
    EXPECT_EQ(Value("Levels", "pic"), "1,0.000");
    ASSERT_NE(scenario->FindLevelInfo("pic"), nullptr);
    EXPECT_TRUE(scenario->FindLevelInfo("pic")->mRevisit);
    EXPECT_EQ(scenario->mLevels.size(), 2u);

    // A new game drops the records; they come back from the profile.
    scenario->NewGame();
    EXPECT_TRUE(scenario->mLevels.empty());
    EXPECT_TRUE(scenario->GetLevelInfo("pic")->mCompleted);
    EXPECT_FALSE(scenario->GetLevelInfo("pic")->mRevisit);
}

TEST_F(PlayerProgress, SaveWritesRecordsAndProgressToTheFile)
{
    Scenario::Instance()->GetLevelInfo("hall");
    Player()->mProgress = 0.5f;
    GameControllerCommon::Instance()->Save();
    ReadBackFile();
    EXPECT_EQ(Value("Levels", "hall"), "0,0.000");
    EXPECT_EQ(Value("Main", "Progress"), "0.5");

    // Load: a new scenario, then the progress.
    Set("Main", "Progress", "0.75");
    Scenario::Instance()->GetLevelInfo("stale");
    GameControllerCommon::Instance()->Load();
    EXPECT_EQ(Scenario::Instance()->FindLevelInfo("stale"), nullptr);
    EXPECT_FLOAT_EQ(Player()->mProgress, 0.75f);
}

TEST_F(PlayerProgress, CloseProfileReleasesClearsInOrderThenSaves)
{
    GameControllerCommon* controller = GameControllerCommon::Instance();
    ProgressRecorder recorder;
    PlainLevel level("hall");
    const Delegate<void()> clearA(&recorder, &ProgressRecorder::ClearA);
    const Delegate<void()> clearB(&recorder, &ProgressRecorder::ClearB);
    controller->RegisterStore(clearA);
    controller->RegisterStore(clearB);
    controller->SetCurrentLevel(&level, Delegate<void()>(&recorder, &ProgressRecorder::Release));
    Player()->mProgress = 0.5f;

    controller->CloseProfile();
    EXPECT_EQ(recorder.mCalls, (std::vector<std::string>{"release", "a", "b"}));
    EXPECT_EQ(controller->mCurrentLevel, nullptr);
    ReadBackFile();
    EXPECT_EQ(Value("Main", "Progress"), "0.5");

    // A profile that does not load (its checksum fails) is not written over; the stores still go.
    recorder.mCalls.clear();
    Set("Main", "Progress", "0.25");
    Profiles::Instance()->SaveCurrentProfile();
    std::filesystem::path file = std::filesystem::directory_iterator("profiles")->path();
    std::string bytes = ProfileFile();
    const size_t at = bytes.find("0.25");
    ASSERT_NE(at, std::string::npos);
    bytes[at + 3] = '6';
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    Profiles::Instance()->PreloadProfiles();
    Profiles::Instance()->SelectProfile(L"Tester");
    Player()->mProgress = 0.9f;
    controller->CloseProfile();
    EXPECT_EQ(recorder.mCalls, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(ProfileFile(), bytes);

    controller->UnregisterStore(clearA);
    controller->UnregisterStore(clearB);
}
