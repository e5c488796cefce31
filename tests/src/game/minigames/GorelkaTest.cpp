// The gorelka on the test room: three stages of 200 px on screen at (400, 200), part 1 at (220, 450)
// and part 2 at (300, 450) (60 px, shadows 5 px further), part 2 with a round hit mask. Parts go
// on in their order; a wrong one flies home, a drop during a fade flies home silently, and the
// win comes at the end of the last fade.
#include "Mg3aRoom.h"

#include "src/game/minigames/QstFieldGorelka.h"

#include <algorithm>
#include <cmath>

using namespace Pavo;
using namespace MinigameTest;

namespace {

using Part = QstFieldGorelka::Part;

const Point kPart1(250, 480);
const Point kPart2(330, 480);
const Point kStage(500, 300);

class GorelkaTest : public Mg3aRoom
{
protected:
    QstFieldGorelka* OpenGorelka()
    {
        LoadMg3aRoom();
        auto* gorelka = OpenGameQuietly<QstFieldGorelka>("gor");
        EXPECT_NE(gorelka, nullptr);
        if (gorelka)
            EXPECT_TRUE(gorelka->mPlayable);
        return gorelka;
    }
    static Point HomeOf(const Part* part) { return Point(static_cast<int32_t>(part->mHomeX), static_cast<int32_t>(part->mHomeY)); }
};

} // namespace

TEST_F(GorelkaTest, LayersLieAtTheBoardsCornerAndTheGameHasNoSkip)
{
    QstFieldGorelka* gorelka = OpenGorelka();
    ASSERT_NE(gorelka, nullptr);
    ASSERT_EQ(gorelka->mParts.size(), 2u);
    ASSERT_EQ(gorelka->mStages.size(), 3u);
    // The layer set's positions are relative to the board's corner, which the layout puts at (20,
    // top + 25) of the field.
    const Point field(gorelka->mX, gorelka->mY);
    EXPECT_EQ(field.mX + gorelka->StageRect(0).mX, 400);
    EXPECT_EQ(field.mY + gorelka->StageRect(0).mY, 200);
    EXPECT_EQ(field.mX + gorelka->mParts[0]->mX, 220);
    EXPECT_EQ(field.mY + gorelka->mParts[1]->mY, 450);
    // Main and shadow together.
    EXPECT_EQ(gorelka->mParts[0]->mWidth, 65);
    EXPECT_EQ(gorelka->mParts[1]->mNumber, 2);
    EXPECT_NE(gorelka->mParts[1]->mHit, nullptr);
    EXPECT_FALSE(gorelka->mSkipShown);
    EXPECT_FALSE(gorelka->mButtons[1]->mVisible);
    EXPECT_FALSE(gorelka->IsHintExcluded());
}

TEST_F(GorelkaTest, AWrongPartFliesHomeAndCanBeTakenOnlyAfterArriving)
{
    QstFieldGorelka* gorelka = OpenGorelka();
    ASSERT_NE(gorelka, nullptr);
    Part* two = gorelka->mParts[1];
    const Point home = HomeOf(two);
    DragFromTo(kPart2, kStage);
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_item", "wrong_item"}));
    EXPECT_TRUE(two->mFlying);
    EXPECT_FALSE(two->mDragEnabled);
    EXPECT_EQ(gorelka->mCurrentStage, 0);
    const float distance = std::hypot(static_cast<float>(two->mX - home.mX), static_cast<float>(two->mY - home.mY));
    EXPECT_NEAR(two->mFlightRate, 500.0f / distance, 1e-4f);
    // Half way there it cannot be picked up.
    const int half = static_cast<int>(distance / 500.0f / 0.01f / 2);
    Steps(half);
    ASSERT_TRUE(two->mFlying);
    const Point now(gorelka->mX + two->mX + 30, gorelka->mY + two->mY + 30);
    Move(now.mX, now.mY);
    Press(now.mX, now.mY);
    Release(now.mX, now.mY);
    EXPECT_TRUE(NewSounds().empty());
    int steps = 0;
    ASSERT_TRUE(StepUntil([&] { return ++steps, !two->mFlying; }));
    // 500 px/s: arrival within a step of the distance's time.
    EXPECT_NEAR(static_cast<float>(half + steps), distance / 500.0f / 0.01f, 2.0f);
    EXPECT_EQ(Point(two->mX, two->mY), home);
    EXPECT_TRUE(two->mDragEnabled);
    // Its round hit mask: the corner is not the part, the middle is.
    Move(302, 452);
    Press(302, 452);
    Release(302, 452);
    EXPECT_TRUE(NewSounds().empty());
    DragFromTo(kPart2, Point(700, 500));
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_item", "wrong_item"}));
}

TEST_F(GorelkaTest, PartsInOrderFadeTheStagesAndTheWinComesAtTheEndOfTheLastFade)
{
    QstFieldGorelka* gorelka = OpenGorelka();
    ASSERT_NE(gorelka, nullptr);
    Part* one = gorelka->mParts[0];
    Part* two = gorelka->mParts[1];
    DragFromTo(kPart1, kStage);
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_item", "right_item"}));
    EXPECT_EQ(gorelka->mCurrentStage, 1);
    EXPECT_EQ(gorelka->mStageFade, 0.0f);
    EXPECT_FALSE(gorelka->mWinPending);
    // Placed: it fades out where it was dropped and no longer takes the mouse.
    EXPECT_TRUE(one->mPlaced);
    EXPECT_FALSE(one->mDragEnabled);
    EXPECT_FALSE(one->mMouseVisible);
    EXPECT_FALSE(one->mFlying);
    Steps(50);
    EXPECT_NEAR(gorelka->mStageFade, 0.5f, 0.02f);
    EXPECT_NEAR(one->mMainAlpha, 0.5f, 0.02f);
    // During the fade a drop, even the right one, flies home without a sound.
    DragFromTo(kPart2, kStage);
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_item"}));
    EXPECT_TRUE(two->mFlying);
    EXPECT_EQ(gorelka->mCurrentStage, 1);
    ASSERT_TRUE(StepUntil([&] { return !two->mFlying && gorelka->mStageFade == 1.0f; }));
    DragFromTo(kPart2, kStage);
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_item", "right_item"}));
    EXPECT_EQ(gorelka->mCurrentStage, 2);
    EXPECT_TRUE(gorelka->mWinPending);
    EXPECT_FALSE(gorelka->mWon);
    Steps(98);
    EXPECT_FALSE(gorelka->mWon);
    EXPECT_EQ(ItemState("prize"), "hidden");
    ASSERT_TRUE(StepUntil([&] { return gorelka->mWon; }, 5));
    Steps(2);
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"won_gorelka"}));
    EXPECT_EQ(ItemState("prize"), "gorelka");
}

TEST_F(GorelkaTest, TheFadeDrawsTheNewStageUnderTheOldOneAtComplementaryAlphas)
{
    QstFieldGorelka* gorelka = OpenGorelka();
    ASSERT_NE(gorelka, nullptr);
    MemoryImage screen;
    DrawField(gorelka, screen);
    EXPECT_EQ(screen.GetPixelAt(kStage.mX, kStage.mY), 0xffff0000u);
    DragFromTo(kPart1, kStage);
    gorelka->mStageFade = 0.25f;
    DrawField(gorelka, screen);
    // Green (and its shadow) at a quarter, then red (and its shadow) at three quarters over it.
    const uint32_t mixed = screen.GetPixelAt(kStage.mX, kStage.mY);
    const int red = static_cast<int>((mixed >> 16) & 0xff);
    const int green = static_cast<int>((mixed >> 8) & 0xff);
    EXPECT_NEAR(red, 196, 4);
    EXPECT_NEAR(green, 8, 4);
    gorelka->mStageFade = 1.0f;
    DrawField(gorelka, screen);
    EXPECT_EQ(screen.GetPixelAt(kStage.mX, kStage.mY), 0xff00ff00u);
}

TEST_F(GorelkaTest, ASavedSecondStageReloadsWithItsPartsGoneAndGoesOnToTheWin)
{
    QstFieldGorelka* gorelka = OpenGorelka();
    ASSERT_NE(gorelka, nullptr);
    DragFromTo(kPart1, kStage);
    Steps(30);
    const std::string xml = mScene->SaveStateXml();
    EXPECT_NE(xml.find("cur_ind=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("is_win=\"0\""), std::string::npos) << xml;
    SaveAndReload();
    auto* again = Field<QstFieldGorelka>("gor");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mCurrentStage, 1);
    EXPECT_NEAR(again->mStageFade, 0.3f, 1e-5f);
    EXPECT_TRUE(again->mInProgress);
    Part* one = again->mParts[0];
    EXPECT_TRUE(one->mPlaced);
    EXPECT_EQ(one->mMainAlpha, 0.0f);
    EXPECT_EQ(one->mShadowAlpha, 0.0f);
    EXPECT_FALSE(one->mDragEnabled);
    EXPECT_FALSE(one->mMouseVisible);
    EXPECT_FALSE(again->mParts[1]->mPlaced);
    if (!Tutorial())
        Open("gor");
    if (Tutorial())
        CloseTutorial();
    NewSounds();
    ASSERT_TRUE(StepUntil([&] { return again->mStageFade == 1.0f; }));
    DragFromTo(kPart2, kStage);
    ASSERT_TRUE(StepUntil([&] { return ItemState("prize") == "gorelka"; }));
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_item", "right_item", "won_gorelka"}));
}

TEST_F(GorelkaTest, AWonGameReopenedSavedAndLoadedDoesNotWinAgain)
{
    QstFieldGorelka* gorelka = OpenGorelka();
    ASSERT_NE(gorelka, nullptr);
    DragFromTo(kPart1, kStage);
    ASSERT_TRUE(StepUntil([&] { return gorelka->mStageFade == 1.0f; }));
    DragFromTo(kPart2, kStage);
    ASSERT_TRUE(StepUntil([&] { return ItemState("prize") == "gorelka"; }));
    gorelka->Close();
    ASSERT_TRUE(StepUntil([&] { return gorelka->mClosed; }));
    Open("gor");
    EXPECT_TRUE(gorelka->mInProgress) << "reopened: its state is saved again";
    const std::string xml = mScene->SaveStateXml();
    EXPECT_NE(xml.find("cur_ind=\"2\" cur_part=\"1\" is_win=\"0\""), std::string::npos) << xml;
    // A second run of the group would show here.
    mScene->FindItem("prize")->SetState("hidden", true);
    NewSounds();

    SaveAndReload();
    auto* again = Field<QstFieldGorelka>("gor");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mCurrentStage, 2);
    EXPECT_FALSE(again->mWinPending);
    if (mScene->mFieldStack.empty() || mScene->mFieldStack.back() != again)
        Open("gor");
    Steps(100);
    EXPECT_EQ(ItemState("prize"), "hidden");
    const std::vector<std::string> sounds = NewSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "won_gorelka"), 0);
}

TEST_F(GorelkaTest, DamagedSavedStagesAreDroppedOrBrought)
{
    struct Case
    {
        const char* mIndex;
        const char* mFade;
        const char* mWin;
        int32_t mStage;
        float mFadeAfter;
        bool mPending;
        int32_t mPlaced;
        const char* mLogged;
    };
    const Case cases[] = {
        {"2", "1", "1", 2, 1.0f, true, 2, nullptr},
        {"1", "0.5", "0", 1, 0.5f, false, 1, nullptr},
        {"-1", "1", "0", 0, 1.0f, false, 0, "cur_ind \"-1\""},
        {"3", "1", "0", 0, 1.0f, false, 0, "cur_ind \"3\""},
        {"1x", "1", "0", 0, 1.0f, false, 0, "cur_ind \"1x\""},
        {"99999999999", "1", "0", 0, 1.0f, false, 0, "cur_ind \"99999999999\""},
        {"1", "nan", "0", 1, 1.0f, false, 1, "cur_part \"nan\""},
        {"1", "-inf", "0", 1, 1.0f, false, 1, "cur_part \"-inf\""},
        {"1", "1.5", "0", 1, 1.0f, false, 1, "cur_part \"1.5\""},
        {"1", "-0.25", "0", 1, 1.0f, false, 1, "cur_part \"-0.25\""},
        // The last stage at the end of its fade wins only when the win was saved pending (else it
        // has been won); one still fading always completes its win; no other stage wins.
        {"2", "1", "0", 2, 1.0f, false, 2, nullptr},
        {"2", "0.5", "0", 2, 0.5f, true, 2, "is_win"},
        {"1", "1", "1", 1, 1.0f, false, 1, "is_win"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mIndex) + " / " + c.mFade + " / " + c.mWin);
        LoadMg3aRoom();
        mLog.clear();
        const std::string state = std::string("<Scene><Field name=\"gor\" skip_time=\"0\" tutor=\"1\" cur_ind=\"") +
                                  c.mIndex + "\" cur_part=\"" + c.mFade + "\" is_win=\"" + c.mWin + "\"/></Scene>";
        ASSERT_TRUE(mScene->LoadStateXml(state));
        auto* gorelka = Field<QstFieldGorelka>("gor");
        EXPECT_EQ(gorelka->mCurrentStage, c.mStage);
        EXPECT_EQ(gorelka->mStageFade, c.mFadeAfter);
        EXPECT_EQ(gorelka->mWinPending, c.mPending);
        int32_t placed = 0;
        for (const Part* part : gorelka->mParts)
            placed += part->mPlaced;
        EXPECT_EQ(placed, c.mPlaced);
        EXPECT_EQ(gorelka->mInProgress, c.mStage != 0);
        EXPECT_EQ(LogCount("Gorelka \"gor\": saved"), c.mLogged ? 1 : 0) << mLog;
        if (c.mLogged)
            EXPECT_EQ(LogCount(c.mLogged), 1) << mLog;
        // A pending win is completed once the fade has ended, on screen.
        Open("gor");
        if (Tutorial())
            CloseTutorial();
        Steps(60);
        EXPECT_EQ(ItemState("prize") == "gorelka", c.mPending);
        ReleaseScene();
    }
}

TEST_F(GorelkaTest, ContentWithoutAShadowOrWithoutItsLastStageIsRefused)
{
    std::string xml = RoomXml();
    const std::string extra = "  <Field name=\"gorx\" mask=\"gorx/\" type=\"gorelka\"><OnWin/></Field>\n"
                              "  <Field name=\"gorsh\" mask=\"gorsh/\" type=\"gorelka\"><OnWin/></Field>\n";
    xml.insert(xml.find("</Scene>"), extra);
    LoadScene("mg3a_room", xml, "mg3a_room");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{
                           "gorelka needs one stage more than parts\nScene/Field(\"gorx\")",
                           "Layer \"gorsh/parts/_part_01_sh\" not found\nScene/Field(\"gorsh\")",
                       }));
    for (const char* name : {"gorx", "gorsh"}) {
        auto* field = Field<QstFieldGorelka>(name);
        ASSERT_NE(field, nullptr) << name;
        EXPECT_FALSE(field->mPlayable) << name;
        EXPECT_TRUE(field->mParts.empty()) << name;
        // The layers it refused are the field's own static layers again.
        EXPECT_GT(field->mLayers.size(), 1u) << name;
    }
    EXPECT_TRUE(Field<QstFieldGorelka>("gor")->mPlayable);
}
