// The base every game shares, on the test room's safe, buro and door lock: the OnWin group once and
// in the update after the win, the skip button's lock, the tutorial on every opening, the game's
// state inside the field's saved state, and a game missing a layer staying a plain field.
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldBuro.h"
#include "src/game/minigames/QstFieldDoorLock.h"
#include "src/game/minigames/QstFieldSeif.h"

using namespace Pavo;
using namespace MinigameTest;

namespace {

using MinigameBaseTest = MinigameHarness;

} // namespace

TEST_F(MinigameBaseTest, OpeningShowsTheTutorialAndTheWinRunsOnWinInTheNextUpdateOnce)
{
    LoadRoom();
    EXPECT_TRUE(Boxes().empty()) << Trace();
    auto* buro = Open<QstFieldBuro>("buro");
    ASSERT_NE(buro, nullptr);
    EXPECT_TRUE(buro->mPlayable);
    EXPECT_TRUE(buro->mInProgress);
    EXPECT_TRUE(buro->mTutorSeen);
    ASSERT_NE(Tutorial(), nullptr);
    EXPECT_EQ(Tutorial()->mText, L"Buro rules");
    CloseTutorial();

    // Two calls to Win in one update must still run the OnWin group just once.
    buro->Win();
    buro->Win();
    EXPECT_EQ(ItemState("prize"), "hidden") << "not in the update that won";
    // The group runs on the next update, which also sets mWon and ends mInProgress.
    Step();
    EXPECT_EQ(ItemState("prize"), "buro");
    EXPECT_TRUE(buro->mWon);
    EXPECT_FALSE(buro->mInProgress);
}

namespace {

// The room's text with one replacement made.
std::string RoomWith(const std::string& from, const std::string& to)
{
    // Only the first occurrence of `from` is replaced; a missing text fails the test, and the XML
    // is then returned unchanged.
    std::string xml = ReadMinigameData("scenes/mg_room.xml");
    const size_t at = xml.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        xml.replace(at, from.size(), to);
    return xml;
}

// The screen point at the centre of the field's skip button.
Point SkipButton(QstField* field)
{
    // mButtons[1] is the skip button; its centre on screen is the field's origin plus the button's
    // offset plus half its size.
    const FieldButton* skip = field->mButtons[1];
    return Point(field->mX + skip->mX + skip->mWidth / 2, field->mY + skip->mY + skip->mHeight / 2);
}

} // namespace

TEST_F(MinigameBaseTest, WithoutOnWinTheLoadReportsOnceAndTheWinStartsNothing)
{
    // Deleting buro's OnWin element leaves the field without a group; the game stays playable, and
    // its win changes no item state.
    LoadScene("mg_room", RoomWith("<OnWin><Sound sound_name=\"won_buro\"/><SetState item=\"prize\" new_state=\"buro\"/></OnWin>", ""), "mg_room");
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Tag \"OnWin\" not found\nScene/Field(\"buro\")"})) << Trace();
    auto* buro = Field<QstFieldBuro>("buro");
    ASSERT_NE(buro, nullptr);
    EXPECT_TRUE(buro->mOnWinGroupName.empty());
    EXPECT_TRUE(buro->mPlayable) << "the game still works";
    Open("buro");
    buro->Win();
    Steps(3);
    EXPECT_TRUE(buro->mWon);
    EXPECT_FALSE(buro->mInProgress);
    EXPECT_EQ(ItemState("prize"), "hidden");
    // The other fields registered theirs under the field's name.
    EXPECT_EQ(Field("safe")->mOnWinGroupName, "safe_OnWin");
    EXPECT_NE(mScene->FindActionData("safe_OnWin"), nullptr);
}

TEST_F(MinigameBaseTest, SkipPressedInTheSolvingUpdateRunsOnWinOnce)
{
    // The OnWin group plays a sound: a second run would show.
    LoadScene("mg_room",
              RoomWith("<Field name=\"buro\" mask=\"buro/\" type=\"buro\">",
                       "<Field name=\"buro\" mask=\"buro/\" type=\"buro\" skip_time=\"0.5\">"),
              "mg_room");
    auto* buro = Open<QstFieldBuro>("buro");
    CloseTutorial();
    // With skip_time 0.5 the button becomes usable after half a second of open time; mReady
    // reaching 1.0 marks that.
    ASSERT_TRUE(StepUntil([&] { return buro->mButtons[1]->mReady == 1.0f; }));
    const Point skip = SkipButton(buro);
    Move(skip.mX, skip.mY);
    Press(skip.mX, skip.mY);
    // The game is solved in this update, and the skip's release comes before the update ends.
    buro->Win();
    Release(skip.mX, skip.mY);
    EXPECT_EQ(ItemState("prize"), "hidden");
    Step();
    EXPECT_EQ(ItemState("prize"), "buro");
    Steps(5);
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"won_buro"})) << "the group ran once";
}

TEST_F(MinigameBaseTest, SkipLocksForTheIniDelayOfVisibleTimeAndAZeroDelayNeverUnlocks)
{
    struct Case
    {
        const char* mIni;
        const char* mAttribute;
        float mDelay;
    };
    // Without any setting the delay is 120 s; the ini's MinigameSkipTime sets it to 30, and a
    // field's skip_time attribute overrides the ini value, giving 4.
    const Case cases[] = {
        {"", "", 120.0f},
        {"[Game]\r\nMinigameSkipTime=30\r\n", "", 30.0f},
        {"[Game]\r\nMinigameSkipTime=30\r\n", " skip_time=\"4\"", 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mIni) + c.mAttribute);
        SetGameIni(c.mIni);
        LoadScene("mg_room",
                  RoomWith("<Field name=\"door_lock\" mask=\"lock/\" type=\"door_lock\">",
                           std::string("<Field name=\"door_lock\" mask=\"lock/\" type=\"door_lock\"") + c.mAttribute + ">"),
                  "mg_room");
        auto* lock = Field("door_lock");
        FieldButton* skip = lock->mButtons[1];
        ASSERT_NE(skip, nullptr);
        EXPECT_EQ(skip->mLockDuration, c.mDelay);
        EXPECT_EQ(skip->mReady, 0.0f);
        // Time with the field closed does not count.
        Steps(50, 0.1f);
        EXPECT_EQ(skip->mLockElapsed, 0.0f);
        Open("door_lock");
        CloseTutorial();
        const Point at = SkipButton(lock);
        // The delay in tenths of a second, for example 4 s gives 40 steps; the loop first brings
        // the elapsed time to half a second short of the delay.
        const int tenths = static_cast<int>(std::lround(c.mDelay * 10));
        while (lock->mButtons[1]->mLockElapsed < c.mDelay - 0.5f)
            Step(0.1f);
        Click(at.mX, at.mY);
        Step();
        EXPECT_FALSE(lock->mWon) << "pressed before the delay";
        // The added tenths take the elapsed time past the delay, so the second click wins and the
        // prize takes the lock's state.
        Steps(tenths, 0.1f);
        EXPECT_EQ(skip->mReady, 1.0f);
        Click(at.mX, at.mY);
        Step();
        EXPECT_TRUE(lock->mWon);
        EXPECT_EQ(ItemState("prize"), "lock");
        // Each case releases its scene so the next load starts from the new ini.
        ReleaseScene();
    }
}

TEST_F(MinigameBaseTest, AZeroSkipTimeNeverMakesSkipUsable)
{
    LoadScene("mg_room",
              RoomWith("<Field name=\"buro\" mask=\"buro/\" type=\"buro\">",
                       "<Field name=\"buro\" mask=\"buro/\" type=\"buro\" skip_time=\"0\">"),
              "mg_room");
    auto* buro = Open<QstFieldBuro>("buro");
    CloseTutorial();
    // Three hundred steps of 0.1 s is 30 s of open time, and the button still reports no
    // readiness.
    Steps(300, 0.1f);
    EXPECT_EQ(buro->mButtons[1]->mReady, 0.0f);
    const Point at = SkipButton(buro);
    Click(at.mX, at.mY);
    Step();
    EXPECT_FALSE(buro->mWon);
}

TEST_F(MinigameBaseTest, ElapsedSkipTimeIsKeptAcrossCloseReopenAndASaveAndReload)
{
    LoadRoom();
    auto* buro = Open<QstFieldBuro>("buro");
    CloseTutorial();
    // One hundred steps of 0.1 s gives more than 10 s of elapsed time.
    Steps(100, 0.1f);
    EXPECT_GT(buro->mButtons[1]->mLockElapsed, 10.0f);
    buro->Close();
    ASSERT_TRUE(StepUntil([&] { return buro->mClosed; }));
    const float elapsed = buro->mButtons[1]->mLockElapsed;
    // While the field is closed, the elapsed time stays frozen.
    Steps(100, 0.1f);
    EXPECT_EQ(buro->mButtons[1]->mLockElapsed, elapsed);
    Open("buro");
    // Only the fade-in's updates came on top.
    EXPECT_GE(buro->mButtons[1]->mLockElapsed, elapsed);
    EXPECT_LT(buro->mButtons[1]->mLockElapsed, elapsed + 0.5f);

    const float saved = buro->mButtons[1]->mLockElapsed;
    SaveAndReload();
    auto* again = Field<QstFieldBuro>("buro");
    ASSERT_NE(again, nullptr);
    EXPECT_NEAR(again->mButtons[1]->mLockElapsed, saved, 1e-4f);
    // After the reload, readiness is recomputed as the elapsed time over the default 120 s delay.
    EXPECT_NEAR(again->mButtons[1]->mReady, saved / 120.0f, 1e-5f);
    EXPECT_TRUE(again->mTutorSeen);
}

TEST_F(MinigameBaseTest, NoGameStateIsSavedForAFieldNeverOpenedOrWon)
{
    LoadRoom();
    mScene->FindItem("prize")->SetState("safe", true);
    auto* buro = Open<QstFieldBuro>("buro");
    CloseTutorial();
    std::string xml = mScene->SaveStateXml();
    // The saved Field element begins with a skip time below one second, and the tutor flag is
    // written just before the field's name.
    EXPECT_NE(xml.find("<Field skip_time=\"0."), std::string::npos) << xml;
    EXPECT_NE(xml.find("tutor=\"1\" name=\"buro\""), std::string::npos) << xml;
    // Once won, the field saves neither the skip time nor the tutor flag.
    buro->Win();
    Step();
    xml = mScene->SaveStateXml();
    EXPECT_EQ(xml.find("skip_time"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("tutor"), std::string::npos) << xml;
}

TEST_F(MinigameBaseTest, TheTutorialShowsOnEveryOpening)
{
    LoadRoom();
    auto* safe = Open<QstFieldSeif>("safe");
    ASSERT_NE(Tutorial(), nullptr);
    EXPECT_EQ(Tutorial()->mText, L"Safe rules");
    CloseTutorial();
    safe->Close();
    ASSERT_TRUE(StepUntil([&] { return safe->mClosed; }));
    Open("safe");
    ASSERT_NE(Tutorial(), nullptr) << "a second time";
    CloseTutorial();
}

TEST_F(MinigameBaseTest, AGameMissingALayerIsAPlainField)
{
    LoadScene("mg_room",
              RoomWith("</Scene>", "  <Field name=\"bare\" mask=\"bare/\" type=\"safe\" combination=\"12\">\n"
                                   "    <OnWin><SetState item=\"prize\" new_state=\"safe\"/></OnWin>\n  </Field>\n</Scene>"),
              "mg_room");
    // Missing the layer bare/r turns the field into a plain field, and a box with the field's path
    // reports it.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Layer \"bare/r\" not found\nScene/Field(\"bare\")"})) << Trace();
    auto* bare = Field<QstFieldSeif>("bare");
    ASSERT_NE(bare, nullptr);
    EXPECT_FALSE(bare->mPlayable);
    // Its layers, the digit it took too, are drawn as a plain field's.
    EXPECT_EQ(bare->mLayers.size(), 2u);
    // A plain field shows no tutorial and no skip button; clicks, time and Win change nothing, no
    // sound plays, it still draws, and it saves no skip time.
    Open("bare");
    EXPECT_EQ(Tutorial(), nullptr);
    EXPECT_FALSE(bare->mInProgress);
    EXPECT_FALSE(bare->mButtons[1]->mVisible);
    Click(500, 170);
    Steps(100);
    bare->Win();
    Step();
    EXPECT_FALSE(bare->mWon);
    EXPECT_EQ(ItemState("prize"), "hidden");
    EXPECT_TRUE(Sounds().empty());
    MemoryImage screen;
    DrawField(bare, screen);
    EXPECT_EQ(mScene->SaveStateXml().find("skip_time"), std::string::npos);
}

TEST_F(MinigameBaseTest, DamagedSavedSkipTimesReadAsNoTimeOrTheDelay)
{
    struct Case
    {
        const char* mText;
        float mElapsed;
    };
    // A saved skip time is read as 0 when it is not finite, is negative or cannot be parsed, and
    // is capped at the 120 s delay when it is larger; readiness must stay finite and at most 1.
    const Case cases[] = {{"7.5", 7.5f}, {"nan", 0}, {"inf", 0}, {"-3", 0}, {"1e30", 120.0f}, {"abc", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mText);
        LoadRoom();
        const std::string state = std::string("<Scene><Field name=\"buro\" skip_time=\"") + c.mText + "\" tutor=\"1\"/></Scene>";
        ASSERT_TRUE(mScene->LoadStateXml(state));
        auto* buro = Field<QstFieldBuro>("buro");
        EXPECT_EQ(buro->mButtons[1]->mLockElapsed, c.mElapsed);
        EXPECT_TRUE(std::isfinite(buro->mButtons[1]->mReady));
        EXPECT_LE(buro->mButtons[1]->mReady, 1.0f);
        ReleaseScene();
    }
}

TEST_F(MinigameBaseTest, AFieldGoneBeforeTheSweepLeavesItsWinActorRunningNothing)
{
    LoadRoom();
    auto* buro = Open<QstFieldBuro>("buro");
    // The win is pending for the next update when the scene is released in the same update.
    buro->Win();
    // The scene is released in the same update: its fields go before the deferred sweep.
    ReleaseScene();
    // The sweep runs after the fields are gone; the run has to end without touching freed memory.
    mApp->SweepDeferredDeletes();
    SUCCEED() << "no use after free (ASan)";
}

TEST_F(MinigameBaseTest, ALayerWithoutItsImageDrawsNothingAndIsNeverHit)
{
    LoadRoom();
    auto* safe = Open<QstFieldSeif>("safe");
    CloseTutorial();
    MinigameLayer* three = safe->mDigitButtons[3].mLayer;
    const Point at = Centre(three);
    // The image failed to load (or was lost): no size, no pixels.
    delete three->mImage;
    three->mImage = nullptr;
    // A layer without an image reports a size of 0 × 0.
    EXPECT_EQ(three->Width(), 0);
    EXPECT_EQ(three->Height(), 0);
    // A click there enters no digit, and IsOnLayer is false both for that layer and for a null
    // layer.
    Click(at.mX, at.mY);
    EXPECT_TRUE(safe->mEntered.empty());
    EXPECT_FALSE(safe->IsOnLayer(three, at.mX - safe->mX, at.mY - safe->mY));
    EXPECT_FALSE(safe->IsOnLayer(nullptr, 0, 0));
    // Drawing a glowing digit with no image, and a dial whose image is removed, followed by more
    // updates, must go through without touching the missing images.
    safe->mDigitButtons[3].mGlow = 1;
    delete safe->mDial->mImage;
    safe->mDial->mImage = nullptr;
    MemoryImage screen;
    DrawField(safe, screen);
    Steps(10);
}
