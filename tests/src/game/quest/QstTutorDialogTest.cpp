// The tutorial dialog: the [Tutor] text over the close-up layout without the item, appearing,
// and going away as soon as its closing ends, by button or backdrop.
#include "PoolTestSupport.h"

#include "src/game/ground/PopInAnimation.h"
#include "src/game/quest/QstTutorDialog.h"

#include "framework/widgets/ScaleButton.h"

using namespace Pavo;
using namespace QuestTest;

namespace {

// The dialog is given no closed delegate. Tests watch the board instead to see it go.
class TutorDialogTest : public DialogFixture
{
protected:
    QstTutorDialog* Open(const std::string& key)
    {
        auto* dialog = new QstTutorDialog(mBackdrop, key);
        mBoard->AddChild(dialog);
        mBackdrop->mCloseCallback.Bind(dialog, &QstTutorDialog::ClosePressed);
        return dialog;
    }
};

} // namespace

TEST_F(TutorDialogTest, ShowsTheGamesRulesWithoutTheItemPlace)
{
    WriteLang(L"[Tutor]\r\nsafe=Turn the dial to open the safe.\r\n");
    QstTutorDialog* dialog = Open("safe");
    EXPECT_EQ(dialog->mText, L"Turn the dial to open the safe.");
    EXPECT_EQ(dialog->GetBounds(), Rect(200, 100, 400, 320));
    EXPECT_EQ(dialog->mTextRect, Rect(20, 20, 360, 60));
    EXPECT_FALSE(dialog->mLayout->FindLayer("placeholders/item")->mVisible);
    EXPECT_FALSE(dialog->mLayout->FindLayer("dark")->mVisible);
    EXPECT_EQ(dialog->mCloseButton->mId, 0);
    EXPECT_EQ(dialog->mCloseButton->mLabelFont, mFont.get());
    EXPECT_EQ(Open("unknown")->mText, L"???");
}

// The same 0.03 step applies, so 34 frames reach 1 (0.03 × 34 = 1.02, capped). After the close
// there is no flight to wait for, so removal must come within 36 updates: 34 to fade back to 0,
// plus slack.
TEST_F(TutorDialogTest, AppearsAndGoesAsSoonAsItsClosingEnds)
{
    QstTutorDialog* dialog = Open("safe");
    for (int i = 1; i <= 34; ++i) {
        Frame();
        ASSERT_NEAR(dialog->mAppear, std::min(1.0f, 0.03f * i), 1e-5f) << i;
        EXPECT_EQ(dialog->mCloseButton->mScale, PopInScale(dialog->mAppear));
    }
    EXPECT_EQ(dialog->mAppear, 1.0f);
    dialog->ClosePressed();
    int updates = 0;
    ASSERT_TRUE(FrameUntil([&] {
        ++updates;
        return !OnBoard(dialog);
    }));
    EXPECT_LE(updates, 36) << "no waiting beyond its own closing";
}

// The button and the backdrop must both fade the backdrop, mark it for removal and empty the
// board, taking dialog and backdrop away together.
TEST_F(TutorDialogTest, BackdropClickClosesLikeTheCloseButton)
{
    for (const bool onButton : {false, true}) {
        SCOPED_TRACE(onButton ? "close button" : "backdrop");
        EnsureBackdrop();
        QstTutorDialog* dialog = Open("safe");
        ClickClose(dialog, onButton);
        EXPECT_EQ(dialog->mAppearTarget, 0.0f);
        EXPECT_EQ(mBackdrop->mTargetFraction, 0.0f);
        EXPECT_TRUE(mBackdrop->mRemoveWhenHidden);
        ASSERT_TRUE(FrameUntil([&] { return mBoard->mChildren.empty(); }));
    }
}
