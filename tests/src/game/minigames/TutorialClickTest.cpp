// A click on a minigame tutorial's close button belongs to the tutorial: neither its press nor its
// release reaches the close-up beneath, whatever lies under the button, in the sample workshop with
// the game's own close-up layout (whose close button lies over the chain's coil).
#include "MinigameHarness.h"

#include "src/game/minigames/QstFieldChain.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

#include "framework/widgets/ScaleButton.h"

#include <filesystem>
#include <map>

using namespace Pavo;
using namespace MinigameTest;

namespace {

class TutorialClickTest : public MinigameHarness
{
protected:
    void SetUp() override
    {
        MinigameHarness::SetUp();
        namespace fs = std::filesystem;
        // The sample game's own close-up layout, as a player sees it.
        fs::remove_all("data/gui/closeup_trash");
        fs::copy(fs::path(PAVO_GAME_DIR) / "data" / "gui" / "closeup_trash", "data/gui/closeup_trash",
                 fs::copy_options::recursive);
        ASSERT_NE(LoadSampleScene(), nullptr);
        EXPECT_TRUE(Boxes().empty()) << Trace();
    }

    // The centre of the shown tutorial's close button, on screen, once the tutorial has appeared.
    Point CloseButtonCentre()
    {
        QstTutorDialog* dialog = Tutorial();
        EXPECT_NE(dialog, nullptr);
        if (!dialog)
            return Point(0, 0);
        EXPECT_TRUE(StepUntil([&] { return dialog->mAppear == 1.0f; }));
        const Point at = dialog->mCloseButton->GetScreenPosition();
        return Point(at.mX + dialog->mCloseButton->mWidth / 2, at.mY + dialog->mCloseButton->mHeight / 2);
    }

    // Every item's state name: what a click on the close-up beneath would change.
    std::map<std::string, std::string> ItemStates() const
    {
        std::map<std::string, std::string> states;
        for (const auto& [name, item] : mScene->mItems)
            states[name] = item->mCurrentState ? item->mCurrentState->mName : std::string();
        return states;
    }
};

} // namespace

// The chain's cabinet clicked in the room, with a tutorial over the chain's close-up (the chain has
// none of its own: the test gives it one, so that the close button lies over the coil).
TEST_F(TutorialClickTest, ClosingATutorialOverTheCoilLeavesTheChainWhereItLies)
{
    WriteLang(L"[Tutor]\r\nchain=Carry the chain from hook to hook\r\n");
    auto* chain = Field<QstFieldChain>("chain");
    ASSERT_NE(chain, nullptr);
    chain->mHasTutorial = true;
    mScene->FindItem("open_chain")->SetState("normal", true);
    const Point cabinet(632 + 60, 470 + 60);
    Click(cabinet.mX, cabinet.mY);
    ASSERT_TRUE(StepUntil([&] { return chain->mOpenProgress == 1.0f; }));
    ASSERT_EQ(mScene->mFieldStack.back(), chain);
    EXPECT_FALSE(chain->mActive) << "the click that opened the cabinet";

    const Point close = CloseButtonCentre();
    QstFieldLayer* beneath = chain->FindLayerAt(close.mX - chain->mX, close.mY - chain->mY);
    ASSERT_NE(beneath, nullptr);
    auto* coil = dynamic_cast<QstFieldItemLayer*>(beneath);
    ASSERT_NE(coil, nullptr);
    ASSERT_EQ(coil->mState->mItem->mName, "chain_coil") << "the close button lies over the coil";
    NewSounds();

    Move(close.mX, close.mY);
    Press(close.mX, close.mY);
    EXPECT_FALSE(chain->mActive) << "the press on the close button";
    Release(close.mX, close.mY);
    EXPECT_FALSE(chain->mActive) << "the release on the close button";
    ASSERT_EQ(Tutorial(), nullptr) << "the click closes the tutorial";
    ASSERT_TRUE(StepUntil([&] { return TutorialCount() == 0; }));
    Move(close.mX + 1, close.mY);
    Steps(3);
    EXPECT_FALSE(chain->mActive);
    EXPECT_TRUE(NewSounds().empty());

    // With the tutorial gone the same spot is the coil: a click there picks the chain up.
    Click(close.mX, close.mY);
    EXPECT_TRUE(chain->mActive);
    EXPECT_EQ(NewSounds(), std::vector<std::string>{"take_item"});
}

// Every game of the workshop that shows a tutorial: the click that closes it changes nothing in
// the close-up beneath (no sound, no item state): the press goes to the button alone.
TEST_F(TutorialClickTest, EachTutorialsCloseClickStaysInTheTutorial)
{
    for (const char* name : {"safe", "buro", "door_lock", "lock15", "puzzle", "gorelka", "musicbox"}) {
        SCOPED_TRACE(name);
        auto* game = Open(name);
        ASSERT_NE(game, nullptr);
        ASSERT_TRUE(game->mHasTutorial);
        const Point close = CloseButtonCentre();
        const std::map<std::string, std::string> before = ItemStates();
        NewSounds();
        ScaleButton* button = Tutorial()->mCloseButton;
        Move(close.mX, close.mY);
        Press(close.mX, close.mY);
        EXPECT_EQ(mManager->mCaptureWidget, button) << "the press went to the close button alone";
        Release(close.mX, close.mY);
        ASSERT_EQ(Tutorial(), nullptr);
        ASSERT_TRUE(StepUntil([&] { return TutorialCount() == 0; }));
        EXPECT_TRUE(NewSounds().empty());
        EXPECT_EQ(ItemStates(), before);
        game->Close();
        ASSERT_TRUE(StepUntil([&] { return mScene->mFieldStack.size() == 1; }));
    }
}
