// The music box on its test room (data/mb_room.layers): the pins laid out from the layers, the
// melodies drawn from the seeded generator, pin hover and selection, the lever's playback with its
// timings for right, wrong and missing pins, the strip's turn to the next melody, the win after the
// third, what is drawn where, missing layers refused, and nothing of the game saved.
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldMusicBox.h"

#include "framework/widgets/TGameButton.h"

#include <filesystem>

using namespace Pavo;
using namespace MinigameTest;

namespace {

// A sound and the time since the lever, in seconds.
struct Heard
{
    std::string mTag;
    float mAt;
};

class MusicBoxTest : public MinigameHarness
{
protected:
    void SetUp() override
    {
        MinigameHarness::SetUp();
        WriteLang(L"[Tutor]\r\nmusicbox=Set the pins and pull the lever\r\n");
    }

    QstFieldMusicBox* OpenBox()
    {
        LoadScene("mb_room", ReadMinigameData("scenes/mb_room.xml"), "mb_room");
        auto* box = Open<QstFieldMusicBox>("box");
        EXPECT_NE(box, nullptr);
        if (box) {
            EXPECT_TRUE(box->mPlayable);
            CloseTutorial();
        }
        NewSounds();
        return box;
    }
    // Pins are laid out in scene coordinates, which are the screen's here.
    void ClickPin(QstFieldMusicBox* box, int32_t note, int32_t position)
    {
        const MusicPin& pin = box->mSections[0][note][position];
        Click(pin.mX, pin.mY);
    }
    void SetMelodyPins(QstFieldMusicBox* box, int32_t stage)
    {
        for (int32_t p = 0; p < QstFieldMusicBox::kPositions; ++p)
            ClickPin(box, box->mMelodies[stage][p], p);
    }
    static Point LeverCentre(QstFieldMusicBox* box)
    {
        const TGameButton* lever = box->mLever;
        return Point(box->mX + lever->mX + lever->mWidth / 2, box->mY + lever->mY + lever->mHeight / 2);
    }
    void PullLever(QstFieldMusicBox* box)
    {
        const Point at = LeverCentre(box);
        Click(at.mX, at.mY);
        // Away from the lever again, so its hover does not linger.
        Move(5, 5);
    }
    // The sounds of the playback started by the lever, each with its time, until the box is idle;
    // `idleAt` is when it was.
    std::vector<Heard> PlayThrough(QstFieldMusicBox* box, float& idleAt)
    {
        NewSounds();
        std::vector<Heard> heard;
        idleAt = -1;
        for (int i = 1; i <= 1000 && box->mPlaying; ++i) {
            Step();
            for (const std::string& tag : NewSounds())
                heard.push_back({tag, static_cast<float>(i) * kStep});
            if (!box->mPlaying)
                idleAt = static_cast<float>(i) * kStep;
        }
        return heard;
    }
    static std::vector<std::vector<bool>> Selected(const QstFieldMusicBox* box)
    {
        std::vector<std::vector<bool>> grid(QstFieldMusicBox::kNotes, std::vector<bool>(QstFieldMusicBox::kPositions));
        for (int32_t n = 0; n < QstFieldMusicBox::kNotes; ++n)
            for (int32_t p = 0; p < QstFieldMusicBox::kPositions; ++p)
                grid[n][p] = box->mSections[0][n][p].mSelected;
        return grid;
    }
    static int32_t SelectedCount(const QstFieldMusicBox* box)
    {
        int32_t count = 0;
        for (const auto& column : Selected(box))
            for (bool selected : column)
                count += selected;
        return count;
    }
};

// Each leg of the playback (a half or a whole row, a way back, the strip's turn) lands on its
// target a step early or late by float rounding, and the next leg starts in the update after: a
// step's slack and a few hundredths a second on top.
float Slack(float at)
{
    return 0.015f + 0.025f * at;
}

} // namespace

TEST_F(MusicBoxTest, PinsAndLeverAreLaidOutFromTheLayersAndTheMelodiesComeFromTheSeededGenerator)
{
    QstFieldMusicBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->mFirstPinX, 215);
    EXPECT_EQ(box->mFirstPinY, 275);
    EXPECT_EQ(box->mColumnStep, 70);
    EXPECT_EQ(box->mRowStep, 50);
    for (int s = 0; s < 2; ++s) {
        // Notes run left to right, position 0 is the lowest row.
        EXPECT_EQ(box->mSections[s][0][4].mX, 215);
        EXPECT_EQ(box->mSections[s][0][4].mY, 275);
        EXPECT_EQ(box->mSections[s][6][0].mX, 215 + 6 * 70);
        EXPECT_EQ(box->mSections[s][6][0].mY, 275 + 4 * 50);
        EXPECT_EQ(box->mSections[s][3][2].mY, 275 + 2 * 50);
    }

    // The lever: both pictures at their places in the field, its look as the box sets it.
    TGameButton* lever = box->mLever;
    ASSERT_NE(lever, nullptr);
    EXPECT_EQ(lever->mParent, box);
    EXPECT_EQ(lever->mX, 720 - box->mX);
    EXPECT_EQ(lever->mY, 300 - box->mY);
    EXPECT_EQ(lever->mWidth, 60);
    EXPECT_EQ(lever->mHeight, 120);
    EXPECT_EQ(lever->mNormalImage, box->mLeverNormal->mImage);
    EXPECT_EQ(lever->mOverImage, box->mLeverOver->mImage);
    // The over picture's fade starts at half on every show.
    lever->mOverAlpha = 0;
    box->SetupLever();
    EXPECT_EQ(lever->mOverAlpha, 0.5);
    EXPECT_EQ(lever->mOverFadeInSpeed, 0.05);
    EXPECT_EQ(lever->mOverFadeOutSpeed, 0.05);

    // Three melodies of five, each note the generator's next value mod 7, melody by melody; the
    // strip shows the first and, above it, the second.
    MersenneRandom expected(1234);
    for (int m = 0; m < 3; ++m)
        for (int p = 0; p < 5; ++p)
            EXPECT_EQ(box->mMelodies[m][p], static_cast<int32_t>(expected.Next() % 7)) << m << "," << p;
    for (int p = 0; p < 5; ++p) {
        EXPECT_EQ(box->mStrips[0][p].mNote, box->mNotes[box->mMelodies[0][p]]);
        EXPECT_EQ(box->mStrips[1][p].mNote, box->mNotes[box->mMelodies[1][p]]);
    }
}

TEST_F(MusicBoxTest, APinIsHitOnItsPictureAndOnePinPerRowIsSet)
{
    QstFieldMusicBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    const MusicPin& pin = box->mSections[0][2][1];
    // The round pin's corner is see-through: no hover, no pin.
    Click(pin.mX - 14, pin.mY - 14);
    EXPECT_FALSE(pin.mHovered);
    EXPECT_EQ(SelectedCount(box), 0);
    Move(pin.mX, pin.mY);
    EXPECT_TRUE(pin.mHovered);
    EXPECT_TRUE(box->mSections[1][2][1].mHovered) << "the empty section shares the centres";
    Press(pin.mX, pin.mY);
    Release(pin.mX, pin.mY);
    EXPECT_TRUE(pin.mSelected);
    EXPECT_FALSE(box->mSections[1][2][1].mSelected);
    // A second click keeps it; another pin of the same row takes over; other rows keep theirs.
    ClickPin(box, 2, 1);
    EXPECT_TRUE(pin.mSelected);
    ClickPin(box, 0, 3);
    ClickPin(box, 5, 1);
    EXPECT_FALSE(pin.mSelected);
    EXPECT_TRUE(box->mSections[0][5][1].mSelected);
    EXPECT_TRUE(box->mSections[0][0][3].mSelected);
    EXPECT_EQ(SelectedCount(box), 2);
    // Any button sets a pin.
    const MusicPin& other = box->mSections[0][6][4];
    Move(other.mX, other.mY);
    mManager->OnMouseDown(other.mX, other.mY, 2);
    mManager->OnMouseUp(other.mX, other.mY, 2);
    EXPECT_TRUE(other.mSelected);
    // The glow and the pin ease in; leaving the field drops the hover.
    Steps(40);
    EXPECT_EQ(box->mSections[0][5][1].mPin, 1.0f);
    EXPECT_GT(other.mHoverGlow, 0.9f);
    box->OnMouseLeave();
    EXPECT_FALSE(other.mHovered);
    Steps(30);
    EXPECT_EQ(other.mHoverGlow, 0.0f);
}

TEST_F(MusicBoxTest, PlaybackTimingsForMissingWrongAndRightPins)
{
    struct Case
    {
        const char* mName;
        // The pins by position, -1 for none, or -2 for the melody's note, -3 for a wrong one.
        std::vector<int32_t> mPins;
        std::vector<Heard> mHeard;
        float mIdleAt;
        int32_t mStageAfter;
    };
    const std::vector<Case> cases = {
        {"no pins", {-1, -1, -1, -1, -1}, {{"wrong_note", 0.25f}}, 0.5f, 0},
        {"wrong fourth pin",
         {-2, -2, -2, -3, -2},
         {{"note_01", 0.25f}, {"note_02", 0.75f}, {"note_03", 1.25f}, {"wrong_note", 1.75f}},
         3.5f,
         0},
        {"missing last pin",
         {-2, -2, -2, -2, -1},
         {{"note_01", 0.25f}, {"note_02", 0.75f}, {"note_03", 1.25f}, {"note_04", 1.75f}, {"wrong_note", 2.25f}},
         4.5f,
         0},
        {"right melody",
         {-2, -2, -2, -2, -2},
         {{"note_01", 0.25f}, {"note_02", 0.75f}, {"note_03", 1.25f}, {"note_04", 1.75f}, {"note_05", 2.25f}},
         3.0f,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mName);
        QstFieldMusicBox* box = OpenBox();
        ASSERT_NE(box, nullptr);
        for (int32_t p = 0; p < 5; ++p) {
            const int32_t right = box->mMelodies[0][p];
            if (c.mPins[p] == -2)
                ClickPin(box, right, p);
            else if (c.mPins[p] == -3)
                ClickPin(box, (right + 1) % 7, p);
        }
        const auto pinsBefore = Selected(box);
        PullLever(box);
        ASSERT_TRUE(box->mPlaying);
        float idleAt = 0;
        const std::vector<Heard> heard = PlayThrough(box, idleAt);
        ASSERT_EQ(heard.size(), c.mHeard.size());
        for (size_t i = 0; i < heard.size(); ++i) {
            EXPECT_EQ(heard[i].mTag, c.mHeard[i].mTag) << i;
            EXPECT_NEAR(heard[i].mAt, c.mHeard[i].mAt, Slack(c.mHeard[i].mAt)) << heard[i].mTag;
        }
        EXPECT_NEAR(idleAt, c.mIdleAt, Slack(c.mIdleAt));
        EXPECT_EQ(box->mStage, c.mStageAfter);
        EXPECT_EQ(box->mPlayPosition, 0);
        EXPECT_EQ(box->CylinderTurn(), 0);
        EXPECT_FALSE(box->mRewinding);
        EXPECT_FALSE(box->mAdvancing);
        if (c.mStageAfter == 0) {
            // A failed melody keeps the pins to be corrected; the strip stays.
            EXPECT_EQ(Selected(box), pinsBefore);
            EXPECT_FALSE(box->mStrips[0][heard.size() - 1].mRight);
            EXPECT_EQ(box->mStripTurns, 0.0f);
        } else {
            // A right one clears them and turns the strip to the next melody.
            EXPECT_EQ(SelectedCount(box), 0);
            EXPECT_EQ(box->mSections[0][box->mMelodies[0][0]][0].mPin, 0.0f);
            EXPECT_EQ(box->mStripTurns, 1.0f);
            for (int p = 0; p < 5; ++p) {
                EXPECT_EQ(box->mStrips[0][p].mNote, box->mNotes[box->mMelodies[1][p]]);
                EXPECT_EQ(box->mStrips[1][p].mNote, box->mNotes[box->mMelodies[2][p]]);
            }
        }
        EXPECT_FALSE(box->mWon);
        ReleaseScene();
    }
}

TEST_F(MusicBoxTest, AWrongPinFlashesRedAndTheCylinderTurnsBackTheWayItCame)
{
    QstFieldMusicBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    const int32_t right = box->mMelodies[0][0];
    const int32_t wrong = (right + 3) % 7;
    ClickPin(box, right, 0);
    ClickPin(box, wrong, 1);
    PullLever(box);
    // Forward: the turn grows a fifth of the window per half second after the first row.
    std::vector<int32_t> turns;
    while (!box->mRewinding) {
        Step();
        turns.push_back(box->CylinderTurn());
        ASSERT_LT(turns.size(), 200u);
    }
    EXPECT_TRUE(std::is_sorted(turns.begin(), turns.end()));
    EXPECT_EQ(box->mPlayPosition, 1);
    EXPECT_NEAR(turns.back(), 250 * 1.5f / 5, 1.0f);
    const MusicPin& wrongPin = box->mSections[0][wrong][1];
    EXPECT_FALSE(wrongPin.mRight);
    EXPECT_EQ(wrongPin.mFlash, 1.0f);
    EXPECT_TRUE(box->mSections[0][right][0].mRight);
    EXPECT_FALSE(box->mStrips[0][1].mRight);
    EXPECT_TRUE(box->mStrips[0][0].mRight);
    // Back: the turn shrinks to 0 in as long as it took.
    std::vector<int32_t> back;
    while (box->mPlaying) {
        Step();
        back.push_back(box->CylinderTurn());
        ASSERT_LT(back.size(), 200u);
    }
    EXPECT_TRUE(std::is_sorted(back.rbegin(), back.rend()));
    EXPECT_EQ(back.back(), 0);
    EXPECT_NEAR(static_cast<float>(back.size()), static_cast<float>(turns.size()), 2.0f);
    EXPECT_EQ(wrongPin.mFlash, 0.0f) << "the flash has faded within the half second";
    // The player corrects the pin and plays the melody on.
    ClickPin(box, box->mMelodies[0][1], 1);
    EXPECT_FALSE(wrongPin.mSelected);
    EXPECT_TRUE(box->mSections[0][right][0].mSelected);
}

TEST_F(MusicBoxTest, WhilePlayingTheLeverAndThePinsAreIgnored)
{
    QstFieldMusicBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    SetMelodyPins(box, 0);
    PullLever(box);
    Steps(30);
    ASSERT_EQ(NewSounds(), (std::vector<std::string>{"note_01"}));
    // A second pull in the middle restarts nothing; a click on a pin changes nothing.
    PullLever(box);
    const int32_t other = (box->mMelodies[0][3] + 1) % 7;
    ClickPin(box, other, 3);
    EXPECT_FALSE(box->mSections[0][other][3].mSelected);
    EXPECT_EQ(box->mPlayPosition, 1);
    float idleAt = 0;
    const std::vector<Heard> heard = PlayThrough(box, idleAt);
    ASSERT_EQ(heard.size(), 4u);
    EXPECT_EQ(heard[0].mTag, "note_02");
    EXPECT_NEAR(heard[0].mAt, 0.45f, Slack(0.45f));
    EXPECT_EQ(box->mStage, 1);
}

TEST_F(MusicBoxTest, ThreeRightMelodiesWinOnceAndAMelodyMayRepeatANote)
{
    QstFieldMusicBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    // The second melody made of one note five times.
    box->mMelodies[1] = {4, 4, 4, 4, 4};
    box->SetStripNotes(1, 1);
    std::vector<Heard> heard;
    for (int stage = 0; stage < 3; ++stage) {
        SCOPED_TRACE(stage);
        ASSERT_EQ(box->mStage, stage);
        SetMelodyPins(box, stage);
        EXPECT_EQ(SelectedCount(box), 5);
        PullLever(box);
        float idleAt = 0;
        heard = PlayThrough(box, idleAt);
        // The last melody wins as it ends, without a strip turn; the win actions run after that
        // update, once.
        ASSERT_EQ(heard.size(), stage < 2 ? 5u : 6u);
        EXPECT_EQ(heard[4].mTag, "note_05");
        EXPECT_NEAR(idleAt, stage < 2 ? 3.0f : 2.5f, Slack(3.0f));
        EXPECT_EQ(box->mWon, stage == 2);
    }
    EXPECT_EQ(heard.back().mTag, "won_musicbox");
    EXPECT_EQ(box->mStage, 2);
    EXPECT_EQ(box->mStripTurns, 2.0f);
    EXPECT_EQ(ItemState("prize"), "musicbox");
    Steps(50);
    EXPECT_TRUE(NewSounds().empty());
}

TEST_F(MusicBoxTest, DrawsTheTurnedCylinderTheStripKeysPinsAndOverlays)
{
    QstFieldMusicBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    box->mMelodies[0] = {0, 6, 2, 3, 1};
    box->mMelodies[1] = {5, 5, 5, 5, 5};
    box->SetStripNotes(0, 0);
    box->SetStripNotes(1, 1);
    ClickPin(box, 0, 0);
    ClickPin(box, 3, 2);
    Steps(50);
    MemoryImage screen;
    DrawField(box, screen);
    auto at = [&](int32_t x, int32_t y) { return screen.GetPixelAt(x, y) | 0xff000000u; };
    // Keys: note n's colour at its slot and its own height.
    EXPECT_EQ(at(210, 180), 0xffff0000u) << "note 0 in slot 0";
    EXPECT_EQ(at(270, 120), 0xffff00ffu) << "note 6 in slot 1";
    EXPECT_EQ(at(330, 160), 0xffffff00u) << "note 2 in slot 2";
    // The strip's halves under them, the cylinder between the pins, the overlays.
    EXPECT_EQ(at(200, 105), 0xff806040u);
    EXPECT_EQ(at(560, 105), 0xff705030u);
    EXPECT_EQ(at(250, 300), 0xff604020u);
    EXPECT_EQ(at(705, 65), 0xff102030u);
    EXPECT_EQ(at(785, 65), 0xff506070u);
    // A set pin's light round it (note 3, the middle row), an unset pin without.
    EXPECT_EQ(at(407, 357), 0xff808040u);
    EXPECT_EQ(at(285 - 18, 475 - 18), 0xff604020u);
    // In the middle of its flash the light (0x808040) is laid over in red at 0.6 when wrong, and
    // brightened by 0.6 of itself when right.
    MusicPin& flashing = box->mSections[0][3][2];
    flashing.mFlash = 0.5f;
    flashing.mRight = false;
    DrawField(box, screen);
    const uint32_t wrong = at(407, 357);
    EXPECT_NEAR(static_cast<int>(wrong >> 16 & 0xff), 0x80, 3);
    EXPECT_NEAR(static_cast<int>(wrong >> 8 & 0xff), 0x80 * 4 / 10, 3);
    EXPECT_NEAR(static_cast<int>(wrong & 0xff), 0x40 * 4 / 10, 3);
    flashing.mRight = true;
    DrawField(box, screen);
    const uint32_t right = at(407, 357);
    EXPECT_NEAR(static_cast<int>(right >> 16 & 0xff), 0x80 * 16 / 10, 3);
    EXPECT_NEAR(static_cast<int>(right & 0xff), 0x40 * 16 / 10, 3);
    flashing.mFlash = 0;

    // Mid-way through the second row the cylinder has turned by one fifth of its window; the light
    // went down with its pin, and pins are not drawn outside the window.
    PullLever(box);
    while (box->mPlayPosition < 1 || box->mPlayTime < 0.5f)
        Step();
    const int32_t turn = box->CylinderTurn();
    EXPECT_EQ(turn, 50);
    DrawField(box, screen);
    EXPECT_EQ(at(407, 357 + turn), 0xff808040u);
    EXPECT_EQ(at(407, 357), 0xff604020u);
    EXPECT_EQ(at(215, 475 + turn - 10), at(150, 515)) << "the lowest pin turned out of the window";

    // The strip turning to the next melody: strip 1's keys slide down from one window above.
    box->mAdvancing = true;
    box->mPlayPosition = 0;
    box->mPlayTime = 0;
    box->mTurnProgress = 0.8f;
    DrawField(box, screen);
    EXPECT_EQ(at(270, 195), 0xffff00ffu) << "the current key (note 6) slid 80 px down";
    EXPECT_EQ(at(210, 110), 0xff0000ffu) << "the next melody's key (note 5) came in from above";
}

// A wrong note's red flash, on its key and on the pin that played it, is the close-up's like every
// picture of it: it fades with the close-up's colour. The flash lays red over the picture with a
// strength s, which the green channel shows (red has none): green = under * (1 - s). In a colour of
// half alpha the strength is half that at full colour; in a colour of no alpha nothing shows.
TEST_F(MusicBoxTest, AWrongNotesFlashFadesWithTheCloseUp)
{
    QstFieldMusicBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    // The second key is note 2, yellow: the red over it shows in green.
    box->mMelodies[0] = {0, 2, 3, 4, 1};
    box->SetStripNotes(0, 0);
    const int32_t wrong = (box->mMelodies[0][1] + 3) % 7;
    ClickPin(box, box->mMelodies[0][0], 0);
    ClickPin(box, wrong, 1);
    Steps(40); // the pins fully set
    PullLever(box);
    ASSERT_TRUE(StepUntil([&] { return box->mRewinding; }, 200));
    MusicPin& pin = box->mSections[0][wrong][1];
    MusicKey& key = box->mStrips[0][1];
    ASSERT_FALSE(pin.mRight);
    ASSERT_FALSE(key.mRight);
    // The middle of the flash, where it is strongest.
    ASSERT_TRUE(StepUntil([&] { return pin.mFlash <= 0.5f; }, 200));
    ASSERT_GT(pin.mFlash, 0.4f);

    const Color sceneColor = mScene->mColor;
    // The box drawn in the scene's colour of that alpha, with its flash and without.
    auto draw = [&](int alpha, bool flash) {
        mScene->mColor = Color(255, 255, 255, alpha);
        const float pinFlash = pin.mFlash, keyFlash = key.mFlash;
        if (!flash)
            pin.mFlash = key.mFlash = 0;
        MemoryImage screen;
        DrawField(box, screen);
        pin.mFlash = pinFlash;
        key.mFlash = keyFlash;
        mScene->mColor = sceneColor;
        return QuestTest::Pixels(screen);
    };
    auto green = [](uint32_t p) { return static_cast<int>(p >> 8 & 0xff); };
    const std::vector<uint32_t> full = draw(255, true), fullPlain = draw(255, false);
    const std::vector<uint32_t> half = draw(128, true), halfPlain = draw(128, false);
    int measured = 0, off = 0;
    std::string where;
    for (size_t i = 0; i < full.size(); ++i) {
        const int under = green(fullPlain[i]), underHalf = green(halfPlain[i]);
        if (full[i] == fullPlain[i] || under < 64 || underHalf < 32)
            continue;
        const float strength = 1.0f - static_cast<float>(green(full[i])) / static_cast<float>(under);
        const float strengthHalf = 1.0f - static_cast<float>(green(half[i])) / static_cast<float>(underHalf);
        // A step of rounding in each blend, seen through the green below.
        const float slack = 0.03f + 1.5f / static_cast<float>(under) + 1.5f / static_cast<float>(underHalf);
        ++measured;
        if (std::abs(strengthHalf - strength * 128 / 255) > slack && ++off <= 5)
            where += "(" + std::to_string(i % 1024) + "," + std::to_string(i / 1024) + ") " +
                     std::to_string(strengthHalf) + " for " + std::to_string(strength * 128 / 255) + "; ";
    }
    EXPECT_GT(measured, 200) << "pixels of the flash over the key and the pin's light";
    EXPECT_EQ(off, 0) << where;
    const std::vector<uint32_t> none = draw(0, true);
    EXPECT_EQ(std::count(none.begin(), none.end(), 0xff000000u), static_cast<long>(none.size()))
        << "pixels of the box in a colour of no alpha";
}

TEST_F(MusicBoxTest, EveryMissingLayerIsReportedAndTheFieldStaysPlain)
{
    const char* const names[] = {
        "notes/1", "notes/7", "baraban/_base", "baraban_small/_base_small", "buttons/button", "_button_light",
        "buttons/button_right", "buttons/button_bottom", "baraban_small/_lines2", "baraban/_lines", "_volume",
        "_kolki", "_volume2", "_mask_small", "_mask_big", "lock_button/lock_in", "lock_button/lock_ac",
    };
    namespace fs = std::filesystem;
    for (const char* name : names) {
        SCOPED_TRACE(name);
        WriteScene("mb_room", ReadMinigameData("scenes/mb_room.xml"), "mb_room");
        // The layer set without that layer.
        const fs::path ini = fs::path(ScratchDir()) / "data" / "scenes" / "mb_room" / "layers.ini";
        std::ifstream in(ini, std::ios::binary);
        std::string text, line, kept;
        while (std::getline(in, line))
            if (line.rfind(std::string("mb/") + name + "=", 0) != 0)
                kept += line + "\n";
        in.close();
        ASSERT_LT(kept.size() + 10, fs::file_size(ini));
        std::ofstream(ini, std::ios::binary) << kept;
        const size_t before = Boxes().size();
        ShowScene("mb_room");
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back(), std::string("Layer \"mb/") + name + "\" not found\nScene/Field(\"box\")");
        auto* box = Field<QstFieldMusicBox>("box");
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->mPlayable);
        EXPECT_EQ(box->mLever, nullptr);
        Open("box");
        EXPECT_EQ(Tutorial(), nullptr);
        box->StartPlayback();
        Steps(60);
        MemoryImage screen;
        DrawField(box, screen);
        EXPECT_TRUE(NewSounds().empty());
        ReleaseScene();
    }
}

TEST_F(MusicBoxTest, AFieldNeverShownIsDeletedCleanly)
{
    WriteScene("mb_room", ReadMinigameData("scenes/mb_room.xml"), "mb_room");
    auto scene = std::make_unique<QstScene>("mb_room");
    scene->Init();
    auto* box = dynamic_cast<QstFieldMusicBox*>(scene->FindField("box"));
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->mPlayable);
    EXPECT_EQ(box->mLever, nullptr);
    scene.reset();
    SUCCEED() << "no lever to remove (ASan)";
}

TEST_F(MusicBoxTest, NothingOfTheGameIsSavedAReloadStartsAgain)
{
    QstFieldMusicBox* box = OpenBox();
    ASSERT_NE(box, nullptr);
    SetMelodyPins(box, 0);
    PullLever(box);
    float idleAt = 0;
    PlayThrough(box, idleAt);
    ASSERT_EQ(box->mStage, 1);
    ClickPin(box, 3, 3);
    Steps(100);
    const std::string xml = mScene->SaveStateXml();
    const size_t field = xml.find("name=\"box\"");
    ASSERT_NE(field, std::string::npos) << xml;
    const std::string element = xml.substr(xml.rfind('<', field), xml.find('>', field) - xml.rfind('<', field));
    EXPECT_NE(element.find("skip_time=\""), std::string::npos) << element;
    EXPECT_NE(element.find("tutor=\"1\""), std::string::npos) << element;
    const float elapsed = box->mButtons[1]->mLockElapsed;
    ASSERT_GT(elapsed, 1.0f);

    SaveAndReload();
    auto* again = Field<QstFieldMusicBox>("box");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->mStage, 0);
    EXPECT_EQ(again->mStripTurns, 0.0f);
    EXPECT_EQ(SelectedCount(again), 0);
    EXPECT_FALSE(again->mPlaying);
    EXPECT_NEAR(again->mButtons[1]->mLockElapsed, elapsed, 1e-3f);
    // New melodies: drawn on from where the generator stood.
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(again->mStrips[0][p].mNote, again->mNotes[again->mMelodies[0][p]]);
    // The reloaded box plays as the first did.
    if (!Tutorial())
        Open("box");
    CloseTutorial();
    SetMelodyPins(again, 0);
    PullLever(again);
    PlayThrough(again, idleAt);
    EXPECT_EQ(again->mStage, 1);
}

TEST_F(MusicBoxTest, TheSampleBoxIsReadableAndIsWonIntoItsCabinet)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    EXPECT_TRUE(Boxes().empty()) << Trace();
    auto* box = Open<QstFieldMusicBox>("musicbox");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->mPlayable);
    EXPECT_EQ(box->mOnWinGroupName, "musicbox_OnWin");
    for (const MinigameLayer& layer : box->mLayerRecords)
        EXPECT_NE(layer.mImage, nullptr) << layer.mLayerName;
    ASSERT_NE(Tutorial(), nullptr);
    CloseTutorial();

    // Each note reads as its column: the peg over column n is nearest in colour to note n's head.
    auto* pegs = dynamic_cast<MemoryImage*>(box->mOverlays[3]->mImage);
    ASSERT_NE(pegs, nullptr);
    auto channels = [](uint32_t p) { return std::array<int, 3>{int(p >> 16 & 0xff), int(p >> 8 & 0xff), int(p & 0xff)}; };
    auto distance = [&](uint32_t a, uint32_t b) {
        int d = 0;
        for (int c = 0; c < 3; ++c)
            d += std::abs(channels(a)[c] - channels(b)[c]);
        return d;
    };
    std::vector<uint32_t> heads;
    for (MinigameLayer* note : box->mNotes) {
        auto* image = dynamic_cast<MemoryImage*>(note->mImage);
        ASSERT_NE(image, nullptr);
        heads.push_back(image->GetPixelAt(18, image->mHeight - 11));
        EXPECT_EQ(heads.back() >> 24, 0xffu) << note->mLayerName;
    }
    for (int n = 0; n < 7; ++n) {
        const int32_t pegX = box->mSections[0][n][0].mX - static_cast<int32_t>(box->mOverlays[3]->mX);
        const uint32_t peg = pegs->GetPixelAt(pegX + 3, pegs->mHeight / 2 + 3);
        for (int m = 0; m < 7; ++m) {
            if (m != n) {
                EXPECT_LT(distance(peg, heads[n]), distance(peg, heads[m])) << n << " vs " << m;
                EXPECT_GT(distance(heads[n], heads[m]), 90) << "hues " << n << " and " << m << " look alike";
            }
        }
    }
    // The pins lie inside the cylinder's window, opaque at their centres.
    const MinigameLayer* window = box->mCylinderWindow;
    for (const auto& column : box->mSections[0])
        for (const MusicPin& pin : column) {
            EXPECT_GE(pin.mY - box->mRowStep / 2, static_cast<int32_t>(window->mY));
            EXPECT_LE(pin.mY + box->mRowStep / 2, static_cast<int32_t>(window->mY) + window->Height());
        }

    // Played through by the player's hand.
    for (int stage = 0; stage < 3; ++stage) {
        SetMelodyPins(box, stage);
        PullLever(box);
        ASSERT_TRUE(box->mPlaying);
        ASSERT_TRUE(StepUntil([&] { return !box->mPlaying; }));
    }
    EXPECT_TRUE(box->mWon);
    Steps(5);
    const std::vector<std::string> sounds = Sounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "note_05"), 3);
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "wrong_note"), 0);
    EXPECT_EQ(sounds.back(), "won_musicbox");
    EXPECT_EQ(ItemState("open_musicbox"), "solved");
}
