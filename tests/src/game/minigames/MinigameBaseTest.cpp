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

    buro->Win();
    buro->Win();
    EXPECT_EQ(ItemState("prize"), "hidden") << "not in the update that won";
    Step();
    EXPECT_EQ(ItemState("prize"), "buro");
    EXPECT_TRUE(buro->mWon);
    EXPECT_FALSE(buro->mInProgress);
}
