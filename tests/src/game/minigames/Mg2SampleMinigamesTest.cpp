// The sample content's lock15, spy glass and puzzle: they load as playable games from the
// generated workshop, every layer is there and opaque where a player (and the demos) press, and
// each is won through the player's hand into its cabinet's solved state.
#include "Mg2Room.h"

#include "src/game/minigames/QstFieldLock15.h"
#include "src/game/minigames/QstFieldPuzzle.h"
#include "src/game/minigames/QstFieldSpyGlass.h"

using namespace Pavo;
using namespace MinigameTest;

namespace {

using Mg2SampleTest = MinigameHarness;

// Returns the top byte of the pixel, its alpha, when the image is a MemoryImage; any other image
// or no image reads as alpha 0.
uint32_t AlphaAt(const MinigameLayer* layer, int32_t x, int32_t y)
{
    auto* image = dynamic_cast<MemoryImage*>(layer->mImage);
    return image ? image->GetPixelAt(x, y) >> 24 : 0;
}

bool OpaqueAtCentre(const MinigameLayer* layer)
{
    // Samples the layer's own centre, and only full opacity 0xff passes.
    return AlphaAt(layer, layer->Width() / 2, layer->Height() / 2) == 0xff;
}

} // namespace

TEST_F(Mg2SampleTest, TheGamesLoadWithEveryLayerOpaqueWherePressed)
{
    ASSERT_NE(LoadSampleScene(), nullptr);
    // An empty Boxes() means that loading the sample scene raised no message box.
    EXPECT_TRUE(Boxes().empty()) << Trace();
    for (const char* type : {"lock15", "spy_glass", "puzzle"}) {
        SCOPED_TRACE(type);
        QstFieldMinigame* game = Field(type);
        ASSERT_NE(game, nullptr);
        EXPECT_TRUE(game->mPlayable);
        // Each game's win group is registered under its field name with _OnWin appended.
        EXPECT_EQ(game->mOnWinGroupName, std::string(type) + "_OnWin");
        for (const MinigameLayer& layer : game->mLayerRecords)
            EXPECT_NE(layer.mImage, nullptr) << layer.mLayerName;
    }
    auto* lock = Field<QstFieldLock15>("lock15");
    for (const std::string& key : lock->mKeyNames)
        EXPECT_EQ(key, "workshop:lock15_key");
    // Both the round and the key of every knob must be opaque at the centre, where the player's
    // clicks and the demos land.
    for (const QstFieldLock15::Knob& knob : lock->mKnobs) {
        EXPECT_TRUE(OpaqueAtCentre(knob.mRound)) << knob.mRound->mLayerName;
        EXPECT_TRUE(OpaqueAtCentre(knob.mKey)) << knob.mKey->mLayerName;
    }
    for (MinigameLayer* tile : lock->mPlaces)
        EXPECT_TRUE(OpaqueAtCentre(tile)) << tile->mLayerName;
    auto* puzzle = Field<QstFieldPuzzle>("puzzle");
    ASSERT_EQ(puzzle->mParts.size(), 6u);
    for (MinigameLayer* part : puzzle->mPartLayers) {
        EXPECT_TRUE(OpaqueAtCentre(part)) << part->mLayerName;
        // Jigsaw edges: the corners of the margin are see-through.
        EXPECT_EQ(AlphaAt(part, 1, 1), 0u) << part->mLayerName;
    }
    // Symmetric neighbours.
    for (const auto& [name, list] : puzzle->mNeighbours)
        for (const std::string& other : list) {
            const std::vector<std::string>& back = puzzle->mNeighbours[other];
            EXPECT_NE(std::find(back.begin(), back.end(), name), back.end()) << name << " " << other;
        }
    EXPECT_GT(Field<QstFieldSpyGlass>("spy_glass")->mTimeLeft, 0.0f);
}

TEST_F(Mg2SampleTest, EachGameIsWonIntoItsCabinetsSolvedState)
{
    ASSERT_NE(LoadSampleScene(), nullptr);

    // The key on the shelf goes into the pool.
    QstItem* key = mScene->FindItem("lock15_key");
    ASSERT_NE(key, nullptr);
    auto* lock = Open<QstFieldLock15>("lock15");
    ASSERT_NE(lock, nullptr);
    CloseTutorial();
    // The shelf key is used at the centre of each knob's round, in field-local coordinates, which
    // fills all four knobs.
    for (const QstFieldLock15::Knob& knob : lock->mKnobs) {
        const Point at = Centre(knob.mRound);
        std::string target;
        std::string state;
        lock->UseItemAt(at.mX - lock->mX, at.mY - lock->mY, key->mFullName, "pool", target, state);
    }
    ASSERT_TRUE(lock->AllKeysIn());
    ASSERT_TRUE(StepUntil([&] { return !lock->mAnimating; }));
    // One turn of the last block from solved; the player turns it back.
    OneTurnFromSolved(lock, 3, true);
    const Point knob = Centre(lock->mKnobs[3].mRound);
    Move(knob.mX, knob.mY);
    mManager->OnMouseDown(knob.mX, knob.mY, CLICK_RIGHT);
    mManager->OnMouseUp(knob.mX, knob.mY, CLICK_RIGHT);
    ASSERT_TRUE(StepUntil([&] { return ItemState("open_lock15") == "solved"; }));
    // A field stack of size 1 means the won close-up was closed.
    ASSERT_TRUE(StepUntil([&] { return mScene->mFieldStack.size() == 1; })) << "the win closes the close-up";

    Open<QstFieldSpyGlass>("spy_glass");
    // Moving the pointer to (500, 350) with no click is enough to win the spy glass.
    Move(500, 350);
    ASSERT_TRUE(StepUntil([&] { return ItemState("open_spy_glass") == "solved"; }));
    ASSERT_TRUE(StepUntil([&] { return mScene->mFieldStack.size() == 1; }));

    auto* puzzle = Open<QstFieldPuzzle>("puzzle");
    CloseTutorial();
    // Parts 2 to 6 are found by their single piece's layer; part n holds layer n − 1.
    for (int32_t n = 2; n <= 6; ++n) {
        SCOPED_TRACE(n);
        QstFieldPuzzle::Part* part = nullptr;
        for (QstFieldPuzzle::Part* p : puzzle->mParts)
            if (p->mPieces.size() == 1 && p->mPieces[0].mLayer == puzzle->mPartLayers[n - 1])
                part = p;
        ASSERT_NE(part, nullptr);
        // The player takes the part that lies on top where it is pressed.
        puzzle->PlaceChildInFront(part, nullptr);
        // The part is gripped 77 px into its area and dropped with the same offset from its
        // piece's start position, so the piece lands on its start spot.
        const Point from(puzzle->mX + part->mX + 77, puzzle->mY + part->mY + 77);
        const Point to(static_cast<int32_t>(part->mPieces[0].mStartX) + 77,
                       static_cast<int32_t>(part->mPieces[0].mStartY) + 77);
        Move(from.mX, from.mY);
        Press(from.mX, from.mY);
        Drag(to.mX, to.mY);
        Release(to.mX, to.mY);
        Step();
    }
    ASSERT_TRUE(StepUntil([&] { return ItemState("open_puzzle") == "solved"; }));
    ASSERT_TRUE(StepUntil([&] { return mScene->mFieldStack.size() == 1; }));
}
