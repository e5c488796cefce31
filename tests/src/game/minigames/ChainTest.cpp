// The chain: its rope step on its own (point counts for hand distances, growth at the anchor end,
// shrinking, the pinned hand, the bounded count, the zero-length link), and the field on the test
// room: the coil at (400, 480) picks the chain up, hook 1 at (300, 200) and hook 2 at (640, 200)
// carry it on, empty space drops it and runs the win actions at once.
#include "Mg3aRoom.h"

#include "src/game/ground/SLoadLayerDataCont.h"
#include "src/game/minigames/QstFieldChain.h"
#include "src/game/quest/Layer/QstChainLayerData.h"
#include "src/game/quest/QstFieldItemLayer.h"
#include "src/game/quest/QstItem.h"
#include "src/game/quest/QstItemState.h"

#include <algorithm>
#include <cmath>
#include <memory>

using namespace Pavo;
using namespace MinigameTest;

namespace {

struct Rope
{
    std::unique_ptr<ChainLayer> mLayer;
    Rope() : mLayer(std::make_unique<ChainLayer>(new QstChainLayerData(0), 10, 55, 20)) {}
    ChainLayer& operator*() { return *mLayer; }
    ChainLayer* operator->() { return mLayer.get(); }
};

float Length(const ChainPoint& p)
{
    return std::hypot(p.mX, p.mY);
}

const Point kCoil(440, 510);
const Point kHook1(320, 220);
const Point kHook2(660, 220);
const Point kBench(270, 560);
const Point kEmpty(700, 450);

class ChainTest : public Mg3aRoom
{
protected:
    QstFieldChain* OpenChain(const std::string& from = "", const std::string& to = "")
    {
        LoadMg3aRoom(from, to);
        auto* chain = OpenGameQuietly<QstFieldChain>("ch");
        EXPECT_NE(chain, nullptr);
        if (chain)
            EXPECT_TRUE(chain->mPlayable);
        return chain;
    }
    static bool Shown(const ChainTarget& target) { return target.mChain->GetTarget() == 1.0f; }
};

} // namespace

TEST(ChainStep, PointsFollowTheHandsDistanceFromTheAnchor)
{
    struct Case
    {
        float mHandY;
        size_t mPoints;
        float mLink0Target;
    };
    // Closer than a link counts as one link away; a remainder takes a point of its own.
    const Case cases[] = {
        {0, 1, 0}, {30, 1, 0}, {55, 1, 0}, {100, 2, 45}, {110, 2, 0}, {300, 6, 25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mHandY);
        Rope rope;
        StepChain(*rope, 0, c.mHandY);
        ASSERT_EQ(rope->mPoints.size(), c.mPoints);
        ASSERT_EQ(rope->mLinks.size(), c.mPoints);
        EXPECT_EQ(rope->mLinks[0].mTargetLength, c.mLink0Target);
        // The hand end is pinned where the hand is, at least one link out.
        const ChainPoint& last = rope->mPoints.back();
        EXPECT_NEAR(last.mX, 0.0f, 1e-4f);
        EXPECT_NEAR(last.mY, std::max(c.mHandY, 55.0f), 1e-3f);
        EXPECT_EQ(last.mInvMass, 0.0f);
        // Laid one link apart on the line toward the anchor.
        for (size_t i = 1; i < rope->mPoints.size(); ++i)
            EXPECT_NEAR(rope->mPoints[i].mY - rope->mPoints[i - 1].mY, 55.0f, 1e-3f) << i;
    }
    // Sideways: pushed out along its own direction.
    Rope side;
    StepChain(*side, 30, 0);
    EXPECT_NEAR(side->mPoints.back().mX, 55.0f, 1e-3f);
    EXPECT_NEAR(side->mPoints.back().mY, 0.0f, 1e-3f);
}

TEST(ChainStep, AFartherHandInsertsPointsAtTheAnchorEndThatGrowToFullLinks)
{
    Rope rope;
    StepChain(*rope, 0, 100);
    ASSERT_EQ(rope->mPoints.size(), 2u);
    const ChainPoint first = rope->mPoints[0];
    StepChain(*rope, 0, 300);
    ASSERT_EQ(rope->mPoints.size(), 6u);
    EXPECT_EQ(rope->mLinks[0].mTargetLength, 25.0f);
    // The old first point's segment is shared out: the four new points from it toward the anchor.
    const float q = Length(first);
    const float s = q / (4 * 55.0f + 25.0f);
    // Gravity moved the old first point a little in this step; the inserted ones start from there.
    EXPECT_NEAR(rope->mPoints[3].mY, first.mY, 1.0f);
    EXPECT_NEAR(rope->mPoints[3].mY - rope->mPoints[2].mY, 55.0f * s, 1.0f);
    EXPECT_NEAR(rope->mLinks[0].mLength, s * 25.0f, 1e-3f);
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_NEAR(rope->mLinks[i].mLength, 55.0f * s, 1e-3f) << i;
        EXPECT_EQ(rope->mLinks[i].mTargetLength, 55.0f) << i;
    }
    // Then they grow by 10 a step up to 55.
    const float before = rope->mLinks[1].mLength;
    StepChain(*rope, 0, 300);
    EXPECT_NEAR(rope->mLinks[1].mLength, std::min(before + 10.0f, 55.0f), 1e-4f);
    for (int i = 0; i < 10; ++i)
        StepChain(*rope, 0, 300);
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(rope->mLinks[i].mLength, 55.0f) << i;
    EXPECT_EQ(rope->mLinks[0].mLength, 25.0f);
    // Back closer: points leave at the anchor end.
    StepChain(*rope, 0, 100);
    EXPECT_EQ(rope->mPoints.size(), 2u);
    EXPECT_EQ(rope->mLinks.size(), 2u);
    EXPECT_NEAR(rope->mPoints.back().mY, 100.0f, 1e-3f);
}

TEST(ChainStep, AFarHandIsBoundedAndCoincidentPointsAreLeftAlone)
{
    Rope rope;
    StepChain(*rope, 0, 1e9f);
    EXPECT_EQ(static_cast<int32_t>(rope->mPoints.size()), MaxChainPoints(55));
    EXPECT_EQ(MaxChainPoints(55), 1280 / 55 + 2);
    for (const ChainPoint& p : rope->mPoints)
        EXPECT_TRUE(std::isfinite(p.mX) && std::isfinite(p.mY));

    ChainPoint a;
    a.mX = a.mY = 5;
    ChainPoint b = a;
    SatisfyLink(a, 1, b, 1, 55);
    EXPECT_EQ(a.mX, 5.0f);
    EXPECT_EQ(b.mY, 5.0f);
    // Apart, both move half the error along the line.
    b.mY = 105;
    SatisfyLink(a, 1, b, 1, 50);
    EXPECT_NEAR(a.mY, 30.0f, 1e-4f);
    EXPECT_NEAR(b.mY, 80.0f, 1e-4f);
    // A held point does not move.
    b.mY = 105;
    a.mY = 5;
    SatisfyLink(a, 0, b, 1, 50);
    EXPECT_EQ(a.mY, 5.0f);
    EXPECT_NEAR(b.mY, 55.0f, 1e-4f);
}

TEST_F(ChainTest, TheCoilStartsTheChainAndOnlyTheCurrentHookCanBeHovered)
{
    QstFieldChain* chain = OpenChain();
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(Tutorial(), nullptr);
    EXPECT_FALSE(chain->IsHintExcluded());
    ASSERT_EQ(chain->mTargets.size(), 2u);
    // Drawn above the beam.
    EXPECT_EQ(chain->mTargets[0].mChain->mData->mDepth, mScene->mLayerSet.FindLayer("ch/beam")->mDepth + 10);
    Move(kBench.mX, kBench.mY);
    EXPECT_NE(chain->mCursorType, 0);
    EXPECT_FALSE(Shown(chain->mTargets[0]));
    Click(kCoil.mX, kCoil.mY);
    EXPECT_TRUE(chain->mActive);
    EXPECT_EQ(chain->mCurrentTarget, 0);
    EXPECT_TRUE(Shown(chain->mTargets[0]));
    EXPECT_FALSE(Shown(chain->mTargets[1]));
    // The item's own click still runs.
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"take_item"}));
    for (Point other : {kBench, kHook2, kCoil}) {
        Move(other.mX, other.mY);
        EXPECT_EQ(chain->mCursorType, 0) << other.mX;
        EXPECT_EQ(chain->mHoveredLayer, nullptr) << other.mX;
    }
    // The coil again counts for nothing while the chain is held (a click on it, unhoverable as it
    // is, would be one on empty space).
    for (QstFieldLayer* layer : chain->mLayers)
        if (auto* item = dynamic_cast<QstFieldItemLayer*>(layer); item && item->mState->mItem->mName == "coil")
            EXPECT_FALSE(chain->OnFieldClick(kCoil.mX - chain->mX, kCoil.mY - chain->mY, layer));
    EXPECT_TRUE(chain->mActive);
    EXPECT_EQ(chain->mCurrentTarget, 0);
    NewSounds();
    Move(kHook1.mX, kHook1.mY);
    EXPECT_NE(chain->mCursorType, 0);
    Click(kHook1.mX, kHook1.mY);
    EXPECT_EQ(chain->mCurrentTarget, 1);
    EXPECT_FALSE(Shown(chain->mTargets[0]));
    EXPECT_TRUE(Shown(chain->mTargets[1]));
    Click(kHook2.mX, kHook2.mY);
    EXPECT_FALSE(chain->mActive);
    EXPECT_FALSE(Shown(chain->mTargets[1]));
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"chain_hook", "chain_hook"}));
    // Past the last hook nothing is filtered and empty space is only empty space.
    Click(kEmpty.mX, kEmpty.mY);
    Step();
    EXPECT_EQ(ItemState("prize"), "hidden");
}

TEST_F(ChainTest, AClickOnEmptySpaceDropsTheChainAndRunsTheWinAtOnce)
{
    QstFieldChain* chain = OpenChain();
    ASSERT_NE(chain, nullptr);
    Click(kCoil.mX, kCoil.mY);
    Click(kHook1.mX, kHook1.mY);
    NewSounds();
    Click(kEmpty.mX, kEmpty.mY);
    EXPECT_FALSE(chain->mActive);
    for (const ChainTarget& target : chain->mTargets)
        EXPECT_FALSE(Shown(target));
    // Not through the deferred win: the group ran in the click.
    EXPECT_EQ(ItemState("prize"), "chain");
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"won_chain"}));
    EXPECT_TRUE(chain->mWon);
    EXPECT_FALSE(chain->mInProgress);
}

// The game's own win closes the close-up, as the sample's does; in that fade the player presses
// the skip (usable before the win) and picks the chain up and drops it again: the group ran once.
TEST_F(ChainTest, NothingClickedInTheWinsClosingFadeRunsTheWinAgain)
{
    std::string xml = RoomXml("type=\"chain\"", "type=\"chain\" skip_time=\"0.5\"");
    const std::string group = "<OnWin><Sound sound_name=\"won_chain\"/>";
    ASSERT_NE(xml.find(group), std::string::npos);
    xml.replace(xml.find(group), group.size(), group + "<RemovePopupField/>");
    LoadScene("mg3a_room", xml, "mg3a_room");
    auto* chain = OpenGameQuietly<QstFieldChain>("ch");
    ASSERT_NE(chain, nullptr);
    FieldButton* skip = chain->mButtons[1];
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(StepUntil([&] { return skip->mReady == 1.0f; }));
    const Point skipAt(chain->mX + skip->mX + skip->mWidth / 2, chain->mY + skip->mY + skip->mHeight / 2);

    Click(kCoil.mX, kCoil.mY);
    Click(kEmpty.mX, kEmpty.mY);
    EXPECT_TRUE(chain->mWon);
    EXPECT_FALSE(skip->mVisible) << "a won game has no skip";
    Step();
    ASSERT_EQ(chain->mOpenTarget, 0.0f) << "the group closes the field";
    Click(skipAt.mX, skipAt.mY);
    Step();
    Click(kCoil.mX, kCoil.mY);
    Click(kEmpty.mX, kEmpty.mY);
    EXPECT_FALSE(chain->mClosed) << "all inside the fade";
    ASSERT_TRUE(StepUntil([&] { return chain->mClosed; }));
    Steps(5);
    const std::vector<std::string> sounds = NewSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "won_chain"), 1);
    // Opened again, the won game shows no skip either.
    Open("ch");
    EXPECT_FALSE(skip->mVisible);
}

// The other order: the skip's win is still on its way (it runs after the update) when the player
// picks the chain up and drops it in the same update. The drop finds the game won: the group runs
// once, through the skip.
TEST_F(ChainTest, ADropInTheUpdateOfASkipDoesNotRunTheWinAgain)
{
    QstFieldChain* chain = OpenChain("type=\"chain\"", "type=\"chain\" skip_time=\"0.5\"");
    ASSERT_NE(chain, nullptr);
    FieldButton* skip = chain->mButtons[1];
    ASSERT_NE(skip, nullptr);
    ASSERT_TRUE(StepUntil([&] { return skip->mReady == 1.0f; }));
    NewSounds();
    Click(chain->mX + skip->mX + skip->mWidth / 2, chain->mY + skip->mY + skip->mHeight / 2);
    ASSERT_TRUE(chain->mWon);
    Click(kCoil.mX, kCoil.mY);
    ASSERT_TRUE(chain->mActive) << "the chain is picked up in the skip's update";
    Click(kEmpty.mX, kEmpty.mY);
    EXPECT_FALSE(chain->mActive);
    std::vector<std::string> sounds = NewSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "won_chain"), 0) << "the drop ran the win";
    Steps(5);
    EXPECT_EQ(ItemState("prize"), "chain");
    sounds = NewSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "won_chain"), 1);
}

TEST_F(ChainTest, TheHandSnapsOnOpeningThenFollowsAtTenThousandPixelsASecond)
{
    QstFieldChain* chain = OpenChain();
    ASSERT_NE(chain, nullptr);
    // Open: the first update put the hand on the pointer; every opening does so again.
    EXPECT_FALSE(chain->mSnapHand);
    Move(300, 300);
    chain->OnOpen();
    EXPECT_TRUE(chain->mSnapHand);
    Step();
    EXPECT_EQ(chain->mHandX, 300.0f);
    EXPECT_EQ(chain->mHandY, 300.0f);
    Move(600, 700);
    Step();
    // 100 px of the 500 in one 10 ms step, along the line.
    EXPECT_NEAR(chain->mHandX, 360.0f, 1e-3f);
    EXPECT_NEAR(chain->mHandY, 380.0f, 1e-3f);
    Steps(4);
    EXPECT_EQ(chain->mHandX, 600.0f);
    EXPECT_EQ(chain->mHandY, 700.0f);
    // Every chain steps with the hand relative to its own anchor, shown or not.
    for (const ChainTarget& target : chain->mTargets) {
        ASSERT_FALSE(target.mChain->mPoints.empty());
        EXPECT_NEAR(target.mChain->mPoints.back().mX, 600.0f - target.mChain->mDesc->mAnchorX, 1e-3f);
        EXPECT_NEAR(target.mChain->mPoints.back().mY, 700.0f - target.mChain->mDesc->mAnchorY, 1e-3f);
    }
}

TEST_F(ChainTest, AnActiveChainIsSavedAndComesBackAtItsTarget)
{
    QstFieldChain* chain = OpenChain();
    ASSERT_NE(chain, nullptr);
    std::string xml = mScene->SaveStateXml();
    EXPECT_EQ(xml.find("is_chain_active"), std::string::npos) << xml;
    EXPECT_EQ(xml.find("cur_target"), std::string::npos) << xml;
    Click(kCoil.mX, kCoil.mY);
    Click(kHook1.mX, kHook1.mY);
    xml = mScene->SaveStateXml();
    EXPECT_NE(xml.find("is_chain_active=\"1\""), std::string::npos) << xml;
    EXPECT_NE(xml.find("cur_target=\"1\""), std::string::npos) << xml;
    SaveAndReload();
    auto* again = Field<QstFieldChain>("ch");
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->mActive);
    EXPECT_EQ(again->mCurrentTarget, 1);
    EXPECT_TRUE(again->mInProgress);
    EXPECT_FALSE(Shown(again->mTargets[0]));
    EXPECT_TRUE(Shown(again->mTargets[1]));
    if (!again->mParent)
        Open("ch");
    NewSounds();
    Click(kHook2.mX, kHook2.mY);
    EXPECT_FALSE(again->mActive);
    EXPECT_EQ(NewSounds(), (std::vector<std::string>{"chain_hook"}));
}

TEST_F(ChainTest, DamagedSavedTargetsLeaveTheChainInactive)
{
    struct Case
    {
        const char* mAttributes;
        bool mActive;
        int32_t mTarget;
        bool mLogged;
    };
    const Case cases[] = {
        {"is_chain_active=\"1\"", true, 0, false},
        {"is_chain_active=\"1\" cur_target=\"1\"", true, 1, false},
        {"cur_target=\"1\"", false, 0, false},
        {"is_chain_active=\"1\" cur_target=\"2\"", false, 0, true},
        {"is_chain_active=\"1\" cur_target=\"-1\"", false, 0, true},
        {"is_chain_active=\"1\" cur_target=\"one\"", false, 0, true},
        {"is_chain_active=\"1\" cur_target=\"\"", false, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mAttributes);
        LoadMg3aRoom();
        mLog.clear();
        ASSERT_TRUE(mScene->LoadStateXml(std::string("<Scene><Field name=\"ch\" skip_time=\"0\" tutor=\"0\" ") +
                                         c.mAttributes + "/></Scene>"));
        auto* chain = Field<QstFieldChain>("ch");
        EXPECT_EQ(chain->mActive, c.mActive);
        EXPECT_EQ(chain->mCurrentTarget, c.mTarget);
        int shown = 0;
        for (const ChainTarget& target : chain->mTargets)
            shown += Shown(target);
        EXPECT_EQ(shown, c.mActive ? 1 : 0);
        EXPECT_EQ(LogCount("Chain \"ch\": saved cur_target"), c.mLogged ? 1 : 0) << mLog;
        Steps(3);
        ReleaseScene();
    }
}

TEST_F(ChainTest, BadFieldAttributesAreReportedWithTheirTexts)
{
    struct Case
    {
        const char* mFrom;
        const char* mTo;
        const char* mBox;
    };
    const Case cases[] = {
        {"insert_chain_after=\"ch/beam\"", "insert_chain_after=\"ch/roof\"",
         "Layer \"ch/roof\" not found (attribute \"insert_chain_after\""},
        {"chain_pos2=\"660,220\"", "chain_pos2=\" \"", "Attribute \"chain_pos\" can't be empty"},
        {"chain_pos2=\"660,220\"", "chain_pos2=\"1e99,220\"", "Attribute \"chain_pos\" can't be empty"},
        {"chain_pos2=\"660,220\"", "chain_pos2=\"660,nan\"", "Attribute \"chain_pos\" can't be empty"},
        {"target_item1=\"hook1\"", "target_item1=\"\"",
         "No one target item declared (attribute \"target_item1\", \"target_item2\", ..."},
        {"chain_pos1=\"320,220\"", "", "Attribute \"chain_pos1\" not found"},
        {"chain_item_state=\"coil\"", "", "Attribute \"chain_item_state\" not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mBox);
        const size_t before = Boxes().size();
        LoadMg3aRoom(c.mFrom, c.mTo);
        ASSERT_EQ(Boxes().size(), before + 1);
        EXPECT_EQ(Boxes().back(), std::string(c.mBox) + "\nScene/Field(\"ch\")");
        auto* chain = Field<QstFieldChain>("ch");
        ASSERT_NE(chain, nullptr);
        EXPECT_FALSE(chain->mPlayable);
        EXPECT_TRUE(chain->mTargets.empty());
        ReleaseScene();
    }
    // Missing numbers take 500 and 300.
    const size_t before = Boxes().size();
    LoadMg3aRoom("chain_pos2=\"660,220\"", "chain_pos2=\"640\"");
    EXPECT_EQ(Boxes().size(), before);
    auto* chain = Field<QstFieldChain>("ch");
    EXPECT_EQ(chain->mTargets[1].mChain->mDesc->mAnchorX, 640.0f);
    EXPECT_EQ(chain->mTargets[1].mChain->mDesc->mAnchorY, 300.0f);
}
