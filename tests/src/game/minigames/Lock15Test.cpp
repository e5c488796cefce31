// The lock15: keys from the inventory go into the knobs, knob clicks turn 2 x 2 blocks of tiles,
// the solved grid opens the lock. The room's tiles are 100 px at (350, 200); knob rounds sit at
// the inner corners, the first two overlapping at (505, 300).
#include "Mg2Room.h"

#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/quest/Layer/QstLayer.h"
#include "src/game/quest/QstField.h"
#include "src/game/quest/QstFieldLayer.h"

#include "framework/widgets/StepTowards.h"

using namespace Pavo;
using namespace MinigameTest;

namespace {

using Homes = std::array<int32_t, QstFieldLock15::kPlaces>;

// Screen points on each knob's round only.
const Point kKnobPoints[QstFieldLock15::kKnobs] = {{470, 300}, {540, 300}, {450, 400}, {550, 400}};

// Fixture helpers over the mg2 room: loading the lock, reading its tile permutation, using a held
// item at a screen point, and pressing any mouse button on a point.
class Lock15Test : public Mg2Room
{
protected:
    // Loads the whole room first, then looks the field up by name; the first test checks the
    // result against nullptr before using it.
    QstFieldLock15* LoadLock()
    {
        LoadMg2Room();
        return Field<QstFieldLock15>("lock15");
    }
    // Entry p is the home of the tile now standing at place p, so the grid that OneTurnFromSolved
    // sets up before its turn reads 0 to 8 in order.
    static Homes HomesOf(const QstFieldLock15* lock)
    {
        Homes homes{};
        for (int32_t p = 0; p < QstFieldLock15::kPlaces; ++p)
            homes[p] = lock->mTiles[p].mHome;
        return homes;
    }
    // The held key used at a screen point: the field's answer.
    bool UseKey(QstFieldLock15* lock, Point at, const std::string& item = kKey)
    {
        std::string target;
        std::string state;
        // UseItemAt takes field-local coordinates, so the field's origin is subtracted from the
        // screen point; the target and state it fills are thrown away and only its bool answer is
        // returned.
        return lock->UseItemAt(at.mX - lock->mX, at.mY - lock->mY, item, "pool", target, state);
    }
    void InsertAllKeys(QstFieldLock15* lock)
    {
        // Each point lies on a single knob's round, so the four uses fill the four knobs one by
        // one.
        for (const Point& at : kKnobPoints)
            UseKey(lock, at);
    }
    void ButtonClick(Point at, int32_t code)
    {
        // Unlike Click, this sends the given button code, which lets the tests send middle and
        // right clicks; the pointer is moved there first, then down and up follow at the same
        // point.
        Move(at.mX, at.mY);
        mManager->OnMouseDown(at.mX, at.mY, code);
        mManager->OnMouseUp(at.mX, at.mY, code);
    }
};

} // namespace

TEST_F(Lock15Test, BuildsFromItsTwentyLayersShuffledAndLocked)
{
    QstFieldLock15* lock = LoadLock();
    ASSERT_NE(lock, nullptr);
    EXPECT_TRUE(lock->mPlayable);
    EXPECT_FALSE(lock->mSkipShown);
    EXPECT_FALSE(lock->IsSolved());
    // The key names and key layers are read from the room's attributes, which is why knob 3's key
    // layer carries the room's own path.
    EXPECT_TRUE(lock->mAnimating) << "the shuffle leaves a turn pending";
    EXPECT_EQ(lock->mKeyNames[2], kKey);
    EXPECT_EQ(lock->mKnobs[3].mKey->mLayerName, "l15/zamok_04/key_04");
    // Every tile must show the picture of its home place and stand exactly on place p, its start Y
    // included, so the shuffle's pending turn starts from snapped tiles.
    for (int32_t p = 0; p < QstFieldLock15::kPlaces; ++p) {
        const QstFieldLock15::Tile& tile = lock->mTiles[p];
        EXPECT_EQ(tile.mPart, lock->mPlaces[tile.mHome]) << p;
        EXPECT_EQ(tile.mX, lock->mPlaces[p]->mX) << "snapped to its place " << p;
        EXPECT_EQ(tile.mFromY, lock->mPlaces[p]->mY) << p;
    }
    // back_clear is also an inactive layer of the field.
    int32_t inactive = 0;
    // Counts the field's layers whose target is hidden; exactly one is expected.
    for (QstFieldLayer* layer : lock->mLayers)
        inactive += !layer->mLayer->IsTargetVisible();
    EXPECT_EQ(inactive, 1);
}

TEST_F(Lock15Test, MissingKeyOrLayerLeavesAPlainField)
{
    // Removing the key3 attribute, leading space included, makes the field fall back to a plain
    // field and log the missing attribute once.
    LoadMg2Room(" key3=\"mg2_room:l15key\"", "");
    EXPECT_FALSE(Field<QstFieldLock15>("lock15")->mPlayable);
    EXPECT_EQ(LogCount("Attribute \"key3\" not found"), 1) << mLog;
    // The first scene is detached and the store and log emptied, so the second load starts fresh
    // and LogCount sees only that load's message.
    mScene->mParent->RemoveChild(mScene);
    mStore->ClearStore();
    mLog.clear();

    // Changing the mask prefix makes every layer lookup miss, and only the first missing layer,
    // back_clear, is reported.
    LoadMg2Room("mask=\"l15/\"", "mask=\"l15bare/\"");
    EXPECT_FALSE(Field<QstFieldLock15>("lock15")->mPlayable);
    EXPECT_EQ(LogCount("Layer \"l15bare/back_clear\" not found"), 1) << mLog;
}

TEST_F(Lock15Test, KeyNamesWithoutASceneAreLoggedOnce)
{
    // A key name without the scene prefix is logged once, but it still counts as a key, so the
    // lock stays playable.
    LoadMg2Room("key4=\"mg2_room:l15key\"", "key4=\"l15key\"");
    EXPECT_TRUE(Field<QstFieldLock15>("lock15")->mPlayable);
    EXPECT_EQ(LogCount("key \"l15key\" is no full item name"), 1) << mLog;
}

TEST_F(Lock15Test, EachBlockTurnsBothWays)
{
    QstFieldLock15* lock = LoadLock();
    struct Case
    {
        int32_t block;
        bool clockwise;
        Homes homes; // the home of the tile at each place after one turn from solved
    };
    // Worked case: block 0 covers places 0, 1, 3 and 4; clockwise, the tile from 0 goes to 1, from
    // 1 to 4, from 4 to 3 and from 3 to 0, which gives {3, 0, 2, 4, 1, …}. Counterclockwise is the
    // same cycle reversed, and the five places outside the block keep their tiles.
    const Case cases[] = {
        {0, true, {3, 0, 2, 4, 1, 5, 6, 7, 8}},  {0, false, {1, 4, 2, 0, 3, 5, 6, 7, 8}},
        {1, true, {0, 4, 1, 3, 5, 2, 6, 7, 8}},  {1, false, {0, 2, 5, 3, 1, 4, 6, 7, 8}},
        {2, true, {0, 1, 2, 6, 3, 5, 7, 4, 8}},  {2, false, {0, 1, 2, 4, 7, 5, 3, 6, 8}},
        {3, true, {0, 1, 2, 3, 7, 4, 6, 8, 5}},  {3, false, {0, 1, 2, 3, 5, 8, 6, 4, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.block) + (c.clockwise ? " cw" : " ccw"));
        OneTurnFromSolved(lock, c.block, c.clockwise);
        EXPECT_EQ(HomesOf(lock), c.homes);
        for (int32_t p = 0; p < QstFieldLock15::kPlaces; ++p)
            EXPECT_EQ(lock->mTiles[p].mPart, lock->mPlaces[c.homes[p]]) << p;
        // Unsnapped, a turn sends the moved tiles toward their new places.
        lock->Turn(c.block, !c.clockwise);
        EXPECT_TRUE(lock->IsSolved());
        EXPECT_TRUE(lock->mAnimating);
        // kBlocks[block][0] is the first place of the block, and its tile's target X must be that
        // place's X.
        const int32_t first = QstFieldLock15::kBlocks[c.block][0];
        EXPECT_EQ(lock->mTiles[first].mToX, lock->mPlaces[first]->mX);
    }
}

TEST_F(Lock15Test, ShuffleIsNeverSolved)
{
    QstFieldLock15* lock = LoadLock();
    // Each seed restarts from a solved grid (one turn and the turn back), so Shuffle always begins
    // from solved; it must never return to solved and must keep the nine homes a permutation.
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        gMersenneRandom.Seed(seed);
        OneTurnFromSolved(lock, 0, true);
        lock->Turn(0, false);
        lock->Shuffle();
        Homes homes = HomesOf(lock);
        ASSERT_FALSE(lock->IsSolved()) << seed;
        std::sort(homes.begin(), homes.end());
        ASSERT_EQ(homes, (Homes{0, 1, 2, 3, 4, 5, 6, 7, 8})) << seed;
    }
}

TEST_F(Lock15Test, KeysGoIntoEveryKnobUnderThePoint)
{
    // The field is looked up only when the room loaded, and Open then shows it as a close-up.
    QstFieldLock15* lock = LoadMg2Room() ? Field<QstFieldLock15>("lock15") : nullptr;
    Open<QstFieldLock15>("lock15");
    // On no knob: nothing goes in, and the field's answer is the base's (no layer takes the use).
    EXPECT_FALSE(UseKey(lock, Point(360, 210)));
    for (const QstFieldLock15::Knob& knob : lock->mKnobs)
        EXPECT_FALSE(knob.mKeyIn);
    // Another item never opens a knob.
    UseKey(lock, kKnobPoints[2], "mg2_room:prize");
    EXPECT_FALSE(lock->mKnobs[2].mKeyIn);
    // Where the first two knobs overlap both get the key.
    UseKey(lock, Point(505, 300));
    EXPECT_TRUE(lock->mKnobs[0].mKeyIn);
    EXPECT_TRUE(lock->mKnobs[1].mKeyIn);
    EXPECT_FALSE(lock->mKnobs[2].mKeyIn);
    UseKey(lock, kKnobPoints[2]);
    // Three knobs are filled here, and the skip button stays hidden until the fourth.
    EXPECT_FALSE(lock->mSkipShown);
    EXPECT_FALSE(lock->mButtons[1]->mVisible);
    UseKey(lock, kKnobPoints[3]);
    EXPECT_TRUE(lock->mSkipShown);
    // The skip button fades in; the cover over the tiles fades out at 1 per second.
    ASSERT_NE(lock->mButtons[1], nullptr);
    EXPECT_TRUE(lock->mButtons[1]->mVisible);
    EXPECT_LT(lock->mButtons[1]->mShowFraction, 1.0f);
    EXPECT_EQ(lock->mReadyAlpha, 1.0f);
    // Fifty default steps take the cover from 1 to 0.5 at 1 per second, so each default step
    // advances 0.01 s.
    Steps(50);
    EXPECT_NEAR(lock->mReadyAlpha, 0.5f, 1e-4);
    EXPECT_TRUE(StepUntil([&] { return lock->mButtons[1]->mShowFraction == 1.0f; }));
    EXPECT_TRUE(StepUntil([&] { return lock->mReadyAlpha == 0.0f; }));
}

TEST_F(Lock15Test, ClicksTurnTheKnobsBlockOnlyWhenReady)
{
    LoadMg2Room();
    auto* lock = OpenGame<QstFieldLock15>("lock15");
    ASSERT_NE(lock, nullptr);
    // Clicks are ignored while a turn is pending, so the shuffle's turn has to settle first;
    // NewSounds then clears the sounds heard so far.
    ASSERT_TRUE(StepUntil([&] { return !lock->mAnimating; }));
    NewSounds();
    const Homes before = HomesOf(lock);

    // Before the fourth key.
    UseKey(lock, Point(505, 300));
    UseKey(lock, kKnobPoints[2]);
    // With only three keys in, a click on a filled knob still turns nothing.
    Click(kKnobPoints[0].mX, kKnobPoints[0].mY);
    EXPECT_EQ(HomesOf(lock), before);
    UseKey(lock, kKnobPoints[3]);

    // The middle button, and a point on no knob.
    ButtonClick(kKnobPoints[0], CLICK_MIDDLE);
    Click(360, 210);
    EXPECT_EQ(HomesOf(lock), before);
    EXPECT_TRUE(NewSounds().empty());

    // A left click on knob 2 turns block 2 clockwise; the knob heads half a turn back.
    Click(kKnobPoints[2].mX, kKnobPoints[2].mY);
    EXPECT_EQ(NewSounds(), std::vector<std::string>{"key_03"});
    Homes expected = before;
    expected[4] = before[3];
    expected[7] = before[4];
    expected[6] = before[7];
    expected[3] = before[6];
    EXPECT_EQ(HomesOf(lock), expected);
    EXPECT_FLOAT_EQ(lock->mKnobs[2].mTargetAngle, -PI_F);
    // While it turns, clicks are ignored.
    ButtonClick(kKnobPoints[3], CLICK_RIGHT);
    EXPECT_TRUE(NewSounds().empty());
    Steps(50);
    // After 50 steps both the knob and the moving tile are halfway: the angle is at −π/2 of −π,
    // and tile 4 is at the midpoint between its start and target X.
    EXPECT_NEAR(lock->mKnobs[2].mAngle, -PI_F / 2, 1e-3);
    const QstFieldLock15::Tile& moving = lock->mTiles[4];
    EXPECT_NEAR(moving.mX, (moving.mFromX + moving.mToX) / 2, 1e-3);
    ASSERT_TRUE(StepUntil([&] { return !lock->mAnimating; }));
    EXPECT_EQ(lock->mTiles[4].mX, lock->mPlaces[4]->mX);
    // When the turn settles, the start angle is set to the target, so the next turn starts from
    // −π.
    EXPECT_EQ(lock->mKnobs[2].mStartAngle, lock->mKnobs[2].mTargetAngle);

    // A right click turns the block back: counterclockwise, half a turn forward.
    ButtonClick(kKnobPoints[2], CLICK_RIGHT);
    EXPECT_EQ(NewSounds(), std::vector<std::string>{"key_03"});
    EXPECT_EQ(HomesOf(lock), before);
    EXPECT_FLOAT_EQ(lock->mKnobs[2].mTargetAngle, 0.0f);
}

TEST_F(Lock15Test, SolvingOpensTheDoorWinsAndKeepsThePictureWhole)
{
    LoadMg2Room();
    auto* lock = OpenGame<QstFieldLock15>("lock15");
    InsertAllKeys(lock);
    ASSERT_TRUE(StepUntil([&] { return !lock->mAnimating; }));
    // Block 3 is turned counterclockwise, so a single left click, which turns clockwise, solves
    // it.
    OneTurnFromSolved(lock, 3, false);
    NewSounds();
    Click(kKnobPoints[3].mX, kKnobPoints[3].mY);
    EXPECT_EQ(NewSounds(), std::vector<std::string>{"key_04"});
    // The door sound and the win come only after the turn's animation ends.
    ASSERT_TRUE(StepUntil([&] { return lock->mWon; }));
    EXPECT_EQ(NewSounds(), std::vector<std::string>{"open_door"});
    // The solved picture stays at rest: every tile at its home's place, the knob at the end of its turn.
    EXPECT_TRUE(lock->IsSolved()) << "no new shuffle replaces the solved grid";
    EXPECT_FALSE(lock->mAnimating);
    for (int32_t p = 0; p < QstFieldLock15::kPlaces; ++p) {
        EXPECT_EQ(lock->mTiles[p].mX, lock->mPlaces[p]->mX) << p;
        EXPECT_EQ(lock->mTiles[p].mY, lock->mPlaces[p]->mY) << p;
    }
    EXPECT_EQ(lock->mKnobs[3].mAngle, lock->mKnobs[3].mTargetAngle);
    // Won, its knobs turn no more.
    Click(kKnobPoints[0].mX, kKnobPoints[0].mY);
    Steps(5);
    EXPECT_TRUE(NewSounds().empty());
    EXPECT_TRUE(lock->IsSolved());
    // The prize state is set by the OnWin group, which runs in a later update.
    EXPECT_TRUE(StepUntil([&] { return ItemState("prize") == "lock15"; }));
}

TEST_F(Lock15Test, SaveAndReloadKeepTilesAndKnobs)
{
    LoadMg2Room();
    auto* lock = OpenGame<QstFieldLock15>("lock15");
    InsertAllKeys(lock);
    ASSERT_TRUE(StepUntil([&] { return !lock->mAnimating; }));
    // The left click turns block 1 clockwise and sends knob 1's target to −π, which the saved
    // state writes as -3.14159.
    Click(kKnobPoints[1].mX, kKnobPoints[1].mY);
    ASSERT_TRUE(StepUntil([&] { return !lock->mAnimating; }));
    const Homes saved = HomesOf(lock);
    const std::string xml = mScene->SaveStateXml();
    // The four knob angles (lock0 to lock3) come before the tile list in the field's saved
    // attributes.
    EXPECT_NE(xml.find("lock0=\"0\" lock1=\"-3.14159\" lock2=\"0\" lock3=\"0\" parts=\""), std::string::npos) << xml;

    lock = dynamic_cast<QstFieldLock15*>(SaveAndReload()->FindField("lock15"));
    ASSERT_NE(lock, nullptr);
    EXPECT_EQ(HomesOf(lock), saved);
    EXPECT_TRUE(lock->AllKeysIn());
    // Every knob with a saved angle is read back as keyed, so the skip button shows and the cover
    // is gone at once, with every tile snapped.
    EXPECT_FLOAT_EQ(lock->mKnobs[1].mAngle, -3.14159f);
    EXPECT_TRUE(lock->mSkipShown);
    EXPECT_EQ(lock->mReadyAlpha, 0.0f);
    for (int32_t p = 0; p < QstFieldLock15::kPlaces; ++p)
        EXPECT_EQ(lock->mTiles[p].mX, lock->mPlaces[p]->mX) << p;
}

TEST_F(Lock15Test, WithoutKeysAReloadShowsANewShuffle)
{
    LoadMg2Room();
    auto* lock = OpenGame<QstFieldLock15>("lock15");
    const Homes saved = HomesOf(lock);
    const std::string xml = mScene->SaveStateXml();
    // With no key in, no lockN attribute is written, but the tiles still are; after the reload a
    // new shuffle replaces them and the cover is back at 1.
    EXPECT_EQ(xml.find("lock0"), std::string::npos) << xml;
    EXPECT_NE(xml.find("parts=\""), std::string::npos) << xml;
    lock = dynamic_cast<QstFieldLock15*>(SaveAndReload()->FindField("lock15"));
    EXPECT_NE(HomesOf(lock), saved);
    EXPECT_FALSE(lock->mKnobs[0].mKeyIn);
    EXPECT_EQ(lock->mReadyAlpha, 1.0f);
}

TEST_F(Lock15Test, DamagedSavedStatesKeepTheKeysAndAFreshShuffle)
{
    struct Case
    {
        std::string attributes;
        bool restored; // the saved tiles are used
        int32_t keys;
        float angle0;
    };
    // A present lockN attribute puts that knob's key in; a non-finite angle such as nan or inf
    // reads as 0. The tiles are restored only from a permutation of exactly nine places 0 to 8;
    // any other list is logged and gets a new shuffle.
    const Case cases[] = {
        {"lock0=\"3.5\" parts=\"8,7,6,5,4,3,2,1,0\"", true, 1, 3.5f},
        {"lock0=\"nan\" lock2=\"1\" parts=\"8,7,6,5,4,3,2,1,0\"", true, 2, 0.0f},
        {"lock0=\"inf\" lock1=\"1\" lock2=\"1\" lock3=\"1\"", false, 4, 0.0f},
        {"lock0=\"1\" parts=\"1,2,3\"", false, 1, 1.0f},
        {"lock0=\"1\" parts=\"0,1,2,3,4,5,6,7,8,0\"", false, 1, 1.0f},
        {"lock0=\"1\" parts=\"0,0,1,2,3,4,5,6,7\"", false, 1, 1.0f},
        {"lock0=\"1\" parts=\"0,1,2,3,4,5,6,7,9\"", false, 1, 1.0f},
        {"lock0=\"1\" parts=\"-1,1,2,3,4,5,6,7,8\"", false, 1, 1.0f},
        {"lock0=\"1\" parts=\"x,y\"", false, 1, 1.0f},
    };
    LoadMg2Room();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attributes);
        mLog.clear();
        auto* lock = dynamic_cast<QstFieldLock15*>(
            ReloadWithState(StateXml("lock15", "skip_time=\"0\" tutor=\"1\" " + c.attributes))->FindField("lock15"));
        ASSERT_NE(lock, nullptr);
        int32_t keys = 0;
        for (const QstFieldLock15::Knob& knob : lock->mKnobs)
            keys += knob.mKeyIn;
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(lock->mKnobs[0].mAngle, c.angle0);
        // Whatever the case, the tiles must end up as a permutation of the nine places.
        Homes sorted = HomesOf(lock);
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (Homes{0, 1, 2, 3, 4, 5, 6, 7, 8}));
        if (c.restored) {
            EXPECT_EQ(HomesOf(lock), (Homes{8, 7, 6, 5, 4, 3, 2, 1, 0}));
        }
        // A message is expected only when a parts list was given and rejected; a missing list gets
        // a new shuffle without any message.
        const bool damaged = !c.restored && c.attributes.find("parts") != std::string::npos;
        EXPECT_EQ(LogCount("are not the nine places"), damaged ? 1 : 0) << mLog;
    }
}

TEST_F(Lock15Test, DrawsTilesUnderTheCoverAndKnobsOnlyWithKeys)
{
    LoadMg2Room();
    auto* lock = OpenGame<QstFieldLock15>("lock15");
    // Drawn after the shuffle has settled and before any key is in.
    ASSERT_TRUE(StepUntil([&] { return !lock->mAnimating; }));
    MemoryImage screen;
    DrawField(lock, screen);
    // The cover (grey) over the tiles; no knob drawn.
    EXPECT_EQ(screen.GetPixelAt(360, 210), 0xFF808080u);
    EXPECT_EQ(screen.GetPixelAt(kKnobPoints[3].mX, kKnobPoints[3].mY), 0xFF808080u);

    InsertAllKeys(lock);
    // The tiles show only once the cover has faded fully out.
    ASSERT_TRUE(StepUntil([&] { return lock->mReadyAlpha == 0.0f; }));
    DrawField(lock, screen);
    const uint32_t colours[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFF00u, 0xFF00FFFFu,
                                0xFFFF00FFu, 0xFF800000u, 0xFF008000u, 0xFF000080u};
    for (int32_t p = 0; p < QstFieldLock15::kPlaces; ++p) {
        // Each place shows the colour of the tile that stands there (away from the knobs).
        const int32_t x = 400 + 100 * (p % 3);
        const int32_t y = 260 + 100 * (p / 3);
        EXPECT_EQ(screen.GetPixelAt(x, y), colours[lock->mTiles[p].mHome]) << p << " home " << lock->mTiles[p].mHome;
    }
    // Knobs go through the rotation path, which may lose a step or two of each channel.
    const uint32_t head = screen.GetPixelAt(kKnobPoints[3].mX, kKnobPoints[3].mY);
    EXPECT_GT((head >> 16) & 0xFF, 0xD0u) << std::hex << head << " the key head";
    EXPECT_LT(head & 0xFF, 0x50u) << std::hex << head;
    const uint32_t round = screen.GetPixelAt(533, 383);
    EXPECT_NEAR(double(round & 0xFF), 0xC0, 4) << std::hex << round << " the knob's round";
    EXPECT_NEAR(double((round >> 16) & 0xFF), 0xC0, 4) << std::hex << round;
}
