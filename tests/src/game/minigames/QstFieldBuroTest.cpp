// The buro on the test room: the order 4 2 1 3 with its sounds, the plate's turn and hold, wrong
// presses undone on release (also off the button), and no presses taken once four are in.
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldBuro.h"
#include "framework/widgets/StepTowards.h"

using namespace Pavo;
using namespace MinigameTest;

namespace {

class BuroTest : public MinigameHarness
{
protected:
    // An empty string loads the stock test room; any other text is loaded as the room's scene
    // instead. The helper uses EXPECT rather than ASSERT because gtest's ASSERT macros only work
    // in functions returning void, so it can hand back null and each test asserts on it.
    QstFieldBuro* OpenBuro(const std::string& xml = "")
    {
        if (xml.empty())
            LoadRoom();
        else
            LoadScene("mg_room", xml, "mg_room");
        QstFieldBuro* buro = Open<QstFieldBuro>("buro");
        EXPECT_NE(buro, nullptr);
        if (buro) {
            EXPECT_TRUE(buro->mPlayable);
            CloseTutorial();
        }
        // Drains the sounds of loading and the tutorial, so a test's first NewSounds holds only
        // its own presses.
        NewSounds();
        return buro;
    }
    // Buttons are numbered 1 to 4 as the player sees them, so number 1 is index 0; the click lands
    // on the centre of the lit picture.
    Point ButtonAt(QstFieldBuro* buro, int number) { return Centre(buro->mBuroButtons[number - 1].mLit); }
    void PressButton(QstFieldBuro* buro, int number)
    {
        const Point at = ButtonAt(buro, number);
        Click(at.mX, at.mY);
    }
};

} // namespace

TEST_F(BuroTest, TheRightOrderTurnsThePlateAndWinsAfterTheHold)
{
    QstFieldBuro* buro = OpenBuro();
    ASSERT_NE(buro, nullptr);
    for (int number : {4, 2, 1, 3})
        PressButton(buro, number);
    // Each button plays its own press sound, listed here in pressing order.
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"press_05", "press_03", "press_02", "press_04"}));
    EXPECT_EQ(buro->mEntered, "4213");
    // The plate shows once every press glow has arrived at 1 (1 / 7 s).
    Step();
    // One step is too short for every glow to reach 1, so the plate is still hidden.
    EXPECT_FALSE(buro->mPlateShown);
    ASSERT_TRUE(StepUntil([&] { return buro->mPlateShown; }));
    int turning = 0;
    // The loop needs the angle to land exactly on 2 pi; the 1000-step cap ends it if it never
    // does.
    while (buro->mPlateAngle != TWO_PI_F && turning < 1000) {
        EXPECT_FALSE(buro->mWon);
        Step();
        ++turning;
    }
    // 2 pi at 3 rad/s.
    EXPECT_NEAR(turning * 0.01f, TWO_PI_F / 3, 0.02f);
    int holding = 0;
    while (!buro->mWon && holding < 1000) {
        Step();
        ++holding;
    }
    // 0.5 s at 0.01 s a step is about 50 steps.
    EXPECT_NEAR(holding * 0.01f, 0.5f, 0.015f) << "the first success holds 0.5 s";
    // Won and reset at once; the OnWin group ran after the update.
    EXPECT_FALSE(buro->mPlateShown);
    EXPECT_EQ(buro->mPlateAngle, 0.0f);
    for (const QstFieldBuro::Button& button : buro->mBuroButtons) {
        EXPECT_EQ(button.mPressGlow, 0.0f);
        EXPECT_EQ(button.mHoverGlow, 0.0f);
    }
    EXPECT_EQ(ItemState("prize"), "buro");
    EXPECT_EQ(buro->mHoldTime, 1.0f);
}

TEST_F(BuroTest, AWrongPressIsUndoneOnReleaseAndTheNextPressStartsAgain)
{
    QstFieldBuro* buro = OpenBuro();
    ASSERT_NE(buro, nullptr);
    for (int number : {4, 2})
        PressButton(buro, number);
    // 20 steps are 0.2 s, enough at 7 per second to bring the glows of 4 and 2 to 1, which the
    // check below relies on.
    Steps(20);
    const Point three = ButtonAt(buro, 3);
    Move(three.mX, three.mY);
    // Press without release, so the wrong press can be checked before the release undoes it.
    Press(three.mX, three.mY);
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"press_05", "press_03", "wrong_press"}));
    EXPECT_EQ(buro->mEntered, "423");
    // Index 2 is button 3.
    EXPECT_TRUE(buro->mBuroButtons[2].mPressed);
    Release(three.mX, three.mY);
    EXPECT_TRUE(buro->mEntered.empty());
    for (const QstFieldBuro::Button& button : buro->mBuroButtons)
        EXPECT_FALSE(button.mPressed);
    // The glows fade at 7 per second from where they stood.
    const float before = buro->mBuroButtons[3].mPressGlow;
    EXPECT_EQ(before, 1.0f);
    Step();
    // 7 per second over one 0.01 s step takes 0.07 off.
    EXPECT_NEAR(buro->mBuroButtons[3].mPressGlow, 1.0f - 0.07f, 1e-5f);
    EXPECT_EQ(buro->mHoldTime, 1.0f) << "any reset makes the hold 1 s";
    // A new attempt.
    PressButton(buro, 4);
    EXPECT_EQ(buro->mEntered, "4");
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"press_05"}));
}

TEST_F(BuroTest, AWrongFourthPressAndAReleaseOffTheButtonReset)
{
    QstFieldBuro* buro = OpenBuro();
    ASSERT_NE(buro, nullptr);
    for (int number : {4, 2, 1})
        PressButton(buro, number);
    const Point one = ButtonAt(buro, 1);
    Move(one.mX, one.mY);
    // Button 1 again as the fourth press does not match the order.
    Press(one.mX, one.mY);
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"press_05", "press_03", "press_02", "wrong_press"}));
    EXPECT_EQ(buro->mEntered, "4211");
    // Released far from any button: the held button is remembered from the press.
    Move(250, 550);
    Release(250, 550);
    EXPECT_TRUE(buro->mEntered.empty());
    // One second of updates with no plate and no win.
    Steps(100);
    EXPECT_FALSE(buro->mPlateShown);
    EXPECT_FALSE(buro->mWon);
}

TEST_F(BuroTest, NoPressIsTakenWhileFourAreInButSkipStillWorks)
{
    std::string xml = ReadMinigameData("scenes/mg_room.xml");
    const std::string from = "type=\"buro\">";
    // Adds skip_time 0.2 to the buro's opening tag, so the skip button is ready soon after
    // opening.
    xml.replace(xml.find(from), from.size(), "type=\"buro\" skip_time=\"0.2\">");
    QstFieldBuro* buro = OpenBuro(xml);
    ASSERT_NE(buro, nullptr);
    for (int number : {4, 2, 1, 3})
        PressButton(buro, number);
    NewSounds();
    // Waits until the plate is turning and already past 1 rad.
    ASSERT_TRUE(StepUntil([&] { return buro->mPlateShown && buro->mPlateAngle > 1.0f; }));
    // A fifth press while four are entered.
    PressButton(buro, 1);
    EXPECT_TRUE(NewSounds().empty());
    EXPECT_EQ(buro->mEntered, "4213");
    const FieldButton* skip = buro->mButtons[1];
    ASSERT_EQ(skip->mReady, 1.0f);
    // The button's centre on screen: the field's origin plus the button's offset plus half its
    // size.
    Click(buro->mX + skip->mX + skip->mWidth / 2, buro->mY + skip->mY + skip->mHeight / 2);
    // The click wins at once; the prize item changes only after the next update.
    EXPECT_TRUE(buro->mWon);
    Step();
    EXPECT_EQ(ItemState("prize"), "buro");
}
