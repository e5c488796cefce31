// The safe on the test room (combination "3107", digit d's button at d * 36 degrees clockwise from
// the top of the dial): the dial visiting the digits in order, the check at the last one, a wrong
// and a right code, a complete code ignored, the saved attempt, and damaged saved values.
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldSeif.h"
#include "framework/base/FileNumber.h"
#include "framework/widgets/StepTowards.h"

using namespace Pavo;
using namespace MinigameTest;

namespace {

class SeifTest : public MinigameHarness
{
protected:
    QstFieldSeif* OpenSafe()
    {
        LoadRoom();
        QstFieldSeif* safe = Open<QstFieldSeif>("safe");
        EXPECT_NE(safe, nullptr);
        if (safe) {
            EXPECT_TRUE(safe->mPlayable);
            CloseTutorial();
        }
        NewSounds();
        return safe;
    }
    void ClickDigit(QstFieldSeif* safe, int digit) { ClickLayer(safe->mDigitButtons[digit].mLayer); }
    // The button's angle as the room places it: d * 36 degrees clockwise, which is negative.
    static float RoomAngle(int digit)
    {
        float a = -static_cast<float>(digit) * PI_F / 5;
        if (a <= -PI_F)
            a += TWO_PI_F;
        return a;
    }
    static float Wrapped(float a)
    {
        NormalizeAngle(a);
        return a;
    }
};

} // namespace

TEST_F(SeifTest, ButtonsLieAtTheirAnglesAndTheSafeHasNoSkip)
{
    QstFieldSeif* safe = OpenSafe();
    ASSERT_NE(safe, nullptr);
    // The room's positions are whole pixels.
    for (int d = 0; d < 10; ++d)
        EXPECT_NEAR(safe->ButtonAngle(d), RoomAngle(d), 0.01f) << d;
    EXPECT_FALSE(safe->mSkipShown);
    EXPECT_FALSE(safe->mButtons[1]->mVisible);
}

TEST_F(SeifTest, FourQuickClicksVisitTheAnglesInOrderAndTheRightCodeOpens)
{
    QstFieldSeif* safe = OpenSafe();
    ASSERT_NE(safe, nullptr);
    for (int digit : {3, 1, 0, 7})
        ClickDigit(safe, digit);
    EXPECT_EQ(safe->mEntered, "3107");
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"safe_turn", "safe_turn", "safe_turn", "safe_turn"}));
    ASSERT_EQ(safe->mTargets.size(), 4u);

    // Each target is reached before the dial heads for the next; nothing is checked on the way.
    std::vector<float> visited;
    bool opened = false;
    for (int i = 0; i < 2000 && !opened; ++i) {
        const size_t before = safe->mTargets.size();
        const float target = safe->mTargets.empty() ? -1.0f : safe->mTargets.front();
        Step();
        if (safe->mTargets.size() < before && safe->mTargets.size() > 0) {
            visited.push_back(safe->mAngle);
            EXPECT_NEAR(safe->mAngle, Wrapped(target), 1e-5f);
            EXPECT_TRUE(NewSounds().empty()) << "checked before the last digit";
        }
        opened = safe->mWon;
        if (opened) {
            // The lights go off and the dial is at 0 in the same update.
            EXPECT_EQ(safe->mAngle, 0.0f);
            for (const QstFieldSeif::Button& button : safe->mDigitButtons) {
                EXPECT_EQ(button.mGlow, 0.0f);
                EXPECT_FALSE(button.mPressed);
            }
            EXPECT_TRUE(safe->mEntered.empty());
        }
    }
    ASSERT_TRUE(opened);
    ASSERT_EQ(visited.size(), 3u);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(visited[k], Wrapped(safe->ButtonAngle((int[]){3, 1, 0}[k])), 1e-5f);
    // The OnWin group runs once, by the sweep after the solving update.
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"safe_open", "won_safe"}));
    EXPECT_EQ(ItemState("prize"), "safe");
    Steps(10);
    EXPECT_TRUE(NewSounds().empty());
}

TEST_F(SeifTest, AWrongCodeFadesTheLightsAndTurnsTheDialBackTheShortWay)
{
    QstFieldSeif* safe = OpenSafe();
    ASSERT_NE(safe, nullptr);
    // The last digit, 1, lies 36 degrees to the right (angle 2 pi - 0.63): the short way back to 0
    // goes on up through 2 pi, not back round.
    for (int digit : {3, 7, 9, 1})
        ClickDigit(safe, digit);
    NewSounds();
    ASSERT_TRUE(StepUntil([&] { return safe->mTargets.empty(); }));
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"wrong_turn"}));
    EXPECT_FALSE(safe->mWon);
    EXPECT_TRUE(safe->mEntered.empty());
    const float last = Wrapped(safe->ButtonAngle(1));
    EXPECT_NEAR(safe->mAngle, last, 1e-5f) << "the dial stays where it stood";
    EXPECT_EQ(safe->mDigitButtons[3].mGlow, 1.0f) << "the glows fade from where they were";
    Step();
    EXPECT_NEAR(safe->mDigitButtons[3].mGlow, 1.0f - 3 * 0.01f, 1e-5f);
    EXPECT_NEAR(safe->mAngle, last + 5 * 0.01f, 1e-5f) << "towards 2 pi, the short way";
    ASSERT_TRUE(StepUntil([&] { return safe->mAngle == 0.0f; }));
    EXPECT_LT(safe->mDigitButtons[3].mGlow, 0.9f);
    ASSERT_TRUE(StepUntil([&] { return safe->mDigitButtons[3].mGlow == 0.0f; }));
    // The buttons take presses again.
    ClickDigit(safe, 3);
    EXPECT_EQ(safe->mEntered, "3");
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"safe_turn"}));
}

TEST_F(SeifTest, ADigitTakesOnePressPerAttemptAndACompleteCodeTakesNone)
{
    QstFieldSeif* safe = OpenSafe();
    ASSERT_NE(safe, nullptr);
    ClickDigit(safe, 3);
    ClickDigit(safe, 3);
    EXPECT_EQ(safe->mEntered, "3");
    for (int digit : {1, 0, 7})
        ClickDigit(safe, digit);
    NewSounds();
    ClickDigit(safe, 5);
    EXPECT_EQ(safe->mEntered, "3107");
    EXPECT_FALSE(safe->mDigitButtons[5].mPressed);
    EXPECT_TRUE(NewSounds().empty());
    // A press with no move before it finds no button under a stale hover.
    Move(5, 5);
    Press(500, 170);
    Release(500, 170);
    EXPECT_EQ(safe->mTargets.size(), 4u);
}

TEST_F(SeifTest, ASaveWhileTurningReloadsStandingAtTheLastTarget)
{
    QstFieldSeif* safe = OpenSafe();
    ASSERT_NE(safe, nullptr);
    ClickDigit(safe, 3);
    ClickDigit(safe, 1);
    Steps(5);
    const std::string xml = mScene->SaveStateXml();
    EXPECT_NE(xml.find("cur_combination=\"31\""), std::string::npos) << xml;
    QstFieldSeif* again = nullptr;
    SaveAndReload();
    again = Field<QstFieldSeif>("safe");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mEntered, "31");
    EXPECT_TRUE(again->mInProgress);
    EXPECT_NEAR(again->mAngle, Wrapped(again->ButtonAngle(1)), 1e-5f);
    EXPECT_EQ(again->mTargets.size(), 1u);
    EXPECT_TRUE(again->mDigitButtons[3].mPressed);
    EXPECT_EQ(again->mDigitButtons[1].mGlow, 1.0f);
    // The reopened field (on the saved stack) goes on from there.
    if (!Tutorial())
        Open("safe");
    CloseTutorial();
    NewSounds();
    ClickDigit(again, 0);
    ClickDigit(again, 7);
    ASSERT_TRUE(StepUntil([&] { return again->mWon; }));
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"safe_turn", "safe_turn", "safe_open", "won_safe"}));
}

TEST_F(SeifTest, DamagedSavedAttemptsAreDroppedOrBrought)
{
    struct Case
    {
        const char* mCode;
        const char* mAngle;
        const char* mEntered;
        float mStanding;
        bool mLogged;
    };
    const Case cases[] = {
        {"31", "1.5", "31", 1.5f, false},
        {"", "0", "", 0.0f, false},
        {"31705", "1", "", 1.0f, true},
        {"3a", "1", "", 1.0f, true},
        {"3:", "1", "", 1.0f, true},
        {"33", "1", "", 1.0f, true},
        {"-1", "1", "", 1.0f, true},
        {"31", "nan", "31", 0.0f, false},
        {"31", "-inf", "31", 0.0f, false},
        // Bounded as every number read from a file, then wrapped.
        {"31", "1e30", "31", Wrapped(std::fmod(kFileNumberLimit, TWO_PI_F)), false},
        {"31", "-7", "31", Wrapped(std::fmod(-7.0f, TWO_PI_F)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mCode) + " / " + c.mAngle);
        LoadRoom();
        mLog.clear();
        const std::string state = std::string("<Scene><Field name=\"safe\" skip_time=\"0\" tutor=\"1\" cur_combination=\"") +
                                  c.mCode + "\" ang=\"" + c.mAngle + "\"/></Scene>";
        ASSERT_TRUE(mScene->LoadStateXml(state));
        auto* safe = Field<QstFieldSeif>("safe");
        EXPECT_EQ(safe->mEntered, c.mEntered);
        EXPECT_NEAR(safe->mAngle, c.mStanding, 1e-4f);
        EXPECT_GE(safe->mAngle, 0.0f);
        EXPECT_LT(safe->mAngle, TWO_PI_F);
        EXPECT_EQ(LogCount("saved code"), c.mLogged ? 1 : 0) << mLog;
        int pressed = 0;
        for (const QstFieldSeif::Button& button : safe->mDigitButtons)
            pressed += button.mPressed;
        EXPECT_EQ(pressed, static_cast<int>(safe->mEntered.size()));
        Steps(3);
        ReleaseScene();
    }
    // A code without its angle is reported and read no further.
    LoadRoom();
    EXPECT_TRUE(mScene->LoadStateXml("<Scene><Field name=\"safe\" cur_combination=\"31\"/></Scene>"));
    EXPECT_EQ(Boxes().back(), "Attribute \"ang\" not found\nScene/Field(\"safe\")");
    EXPECT_TRUE(Field<QstFieldSeif>("safe")->mEntered.empty());
}

TEST_F(SeifTest, AMissingCombinationIsReportedAndAnUnopenableOneLogged)
{
    std::string xml = ReadMinigameData("scenes/mg_room.xml");
    const std::string from = " combination=\"3107\"";
    xml.replace(xml.find(from), from.size(), "");
    LoadScene("mg_room", xml, "mg_room");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Attribute \"combination\" not found\nScene/Field(\"safe\")"}));
    EXPECT_FALSE(Field<QstFieldSeif>("safe")->mPlayable);
    ReleaseScene();

    xml = ReadMinigameData("scenes/mg_room.xml");
    xml.replace(xml.find(from), from.size(), " combination=\"3173\"");
    mLog.clear();
    LoadScene("mg_room", xml, "mg_room");
    EXPECT_EQ(LogCount("Safe field \"safe\": combination \"3173\" cannot be opened"), 1) << mLog;
}
